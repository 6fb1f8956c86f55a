// A source folder at the card limit, as the builder's benchmarks read it: six quiz files
// of 6001 cards in all, legacy and UTF-8 files taking turns.
#pragma once

#include <string>

// Makes the folder, named "limit", in a fresh temporary folder and returns its path. The
// caller removes the temporary folder (the path's parent) when done.
std::string MakeLimitFolder();
