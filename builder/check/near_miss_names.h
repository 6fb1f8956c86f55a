// Names that an author meant as quiz files but that the listing passes over, such as
// "europe.sqa.txt" from an editor that adds its own extension.
#pragma once

#include <string>
#include <string_view>

// The quiz file name that `name` most likely stands for ("europe.sqa" for "europe.sqa.txt",
// "europe.SAQ" or "europe_sqa"); empty when `name` is a quiz file name already or is not
// close to one.
std::string QuizFileNameMeant(std::string_view name);
