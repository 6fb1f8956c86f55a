// Helpers of the builder's tests: the test data folder and quiz texts as authors write them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/cards.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

std::string TestDataPath(std::string_view relative);

// The text of a quiz file as an author writes it: header, password line, then each
// card's two lines in the order the header names, every line ended by "\n".
std::string QuizText(std::string_view header, std::string_view password,
                     const std::vector<std::string>& lines);
