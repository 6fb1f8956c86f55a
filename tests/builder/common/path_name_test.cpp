#include "builder/common/path_name.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(LexicallyNormalPathTest, ResolvesDotsAndSlashesAsCdDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/c", "/a/b/c"},
        {"/a//b/", "/a/b"},
        {"/a/./b/..", "/a"},
        {"/../a", "/a"},
        {"a/../..", ".."},
        {"../a/.", "../a"},
        {"./", ""},
        {"/", "/"},
        // Without a start folder to join, a relative path keeps every step above it.
        {"..", ".."},
        {"../..", "../.."},
        {"../../a/..", "../.."},
        {"a/b/../../..", ".."},
    };
    for (const auto& [path, normal] : cases)
        EXPECT_EQ(LexicallyNormalPath(path), normal) << path;
}

// A listed entry or a file given on the command line keeps its name as it stands; only a
// normal path's "." and ".." name no folder.
TEST(LastPathNameTest, TheComponentAfterTheLastSlash) {
    const struct {
        const char* path;
        const char* component;  // LastPathComponent
        const char* name;       // LastPathName
    } cases[] = {
        {"/quiz/set1/a.sqa", "a.sqa", "a.sqa"},
        {"a.sqa", "a.sqa", "a.sqa"},
        {"/a.sqa", "a.sqa", "a.sqa"},
        {"/quiz/a b\\c.sqa", "a b\\c.sqa", "a b\\c.sqa"},
        {"/quiz/..", "..", ""},
        {"..", "..", ""},
        {"/quiz/.", ".", ""},
        {"/", "", ""},
        {"", "", ""},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(LastPathComponent(row.path), row.component) << row.path;
        EXPECT_EQ(LastPathName(row.path), row.name) << row.path;
    }
}

}  // namespace
