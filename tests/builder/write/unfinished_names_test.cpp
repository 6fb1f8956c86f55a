/*
 * Checks that OwnerOfUnfinished reads kind and writer back out of a file name and gives nothing
 * for names of another shape, and that a name made by UnfinishedName carries this process's id.
 */
#include "builder/write/unfinished_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(UnfinishedNamesTest, TellTheirWriterAndKind) {
    const struct {
        const char* name;
        bool ours;
        UnfinishedKind kind;
        pid_t writer;
    } rows[] = {
        {".zandel-unfinished-42-0.tmp", true, UnfinishedKind::kFile, 42},
        {".zandel-unfinished-42-17.tree", true, UnfinishedKind::kTree, 42},
        {".zandel-earlier-7-1.tree", true, UnfinishedKind::kEarlierTree, 7},
        {".zandel-unfinished-notes.tmp", false, {}, 0},
        {".zandel-unfinished-12-x.tmp", false, {}, 0},
        {".zandel-unfinished--1.tmp", false, {}, 0},
        {".zandel-unfinished-1-.tmp", false, {}, 0},
        {".zandel-unfinished-1234567890-0.tmp", false, {}, 0},
        {".zandel-earlier-7-1.tmp", false, {}, 0},
        {".zandel-unfinished-.tmp", false, {}, 0},
        {"set.html.tmp", false, {}, 0},
    };
    for (const auto& row : rows) {
        const auto owner = OwnerOfUnfinished(row.name);
        ASSERT_EQ(owner.has_value(), row.ours) << row.name;
        // Refused rows hold {} and 0 just to fill the struct; without an owner there is nothing to
        // compare.
        if (owner) {
            EXPECT_EQ(owner->kind, row.kind) << row.name;
            EXPECT_EQ(owner->writer, row.writer) << row.name;
        }
    }
    // Making a name and reading it back ties both functions to one format.
    const auto own = OwnerOfUnfinished(UnfinishedName(UnfinishedKind::kTree, 5));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->writer, getpid());
}

}  // namespace
