/*
 * Builds paths below the test data folder, and quiz texts in which an empty password still takes
 * up a line of its own.
 */
#include "tests/builder/builder_test_support.h"

std::string TestDataPath(std::string_view relative) {
    return std::string(SQA_BUILDER_TEST_DATA) + "/" + std::string(relative);
}

std::string QuizText(std::string_view header, std::string_view password,
                     const std::vector<std::string>& lines) {
    std::string text(header);
    text += '\n';
    text += password;
    text += '\n';
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}
