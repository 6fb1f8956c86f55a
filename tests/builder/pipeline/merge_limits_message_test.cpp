/*
 * Pins the exact sentences that CreatedMessage and NotFoundMessage build from a MergeLimits. The
 * tests fill the struct by hand, so no file is read. Both messages start with their own word and
 * share the "Limits reached:" part, which is missing when no limit was hit. The counts and the
 * list filesLeftOut are separate fields, so a test that expects names in brackets has to set both.
 */
#include "builder/pipeline/merge_limits_message.h"

#include <gtest/gtest.h>

namespace {

TEST(CreatedMessageTest, EveryLimitReachedStandsInOneSentenceAfterCreated) {
    MergeLimits none;
    EXPECT_EQ(CreatedMessage(none), "Created.");

    MergeLimits cards;
    cards.cardLimitReached = true;
    EXPECT_EQ(CreatedMessage(cards),
              "Created. Limits reached: the cards stop at 6001, the rest were left out.");

    MergeLimits all;
    all.entriesBeyondTable = 2;
    all.pathsTooLong = 1;
    all.filesTooLarge = 1;
    all.filesUnreadable = 3;
    all.linksOutOfFolder = 2;
    // The reasons are mixed here on purpose: the message groups the names by reason and keeps the
    // list's order within a group, so u1, u2 and u3 come out side by side. The entries agree with
    // the counts above (1 too long, 1 too large, 3 unreadable, 2 links). The escape byte in a name
    // has to come out as the visible text \x1B.
    all.filesLeftOut = {{LeftOutReason::kUnreadable, "u1.sqa"},
                        {LeftOutReason::kLinkOutOfFolder, "key.sqa"},
                        {LeftOutReason::kPathTooLong, "long\x1B[31m.sqa"},
                        {LeftOutReason::kUnreadable, "u2.sqa"},
                        {LeftOutReason::kTooLarge, "big.sqa"},
                        {LeftOutReason::kLinkOutOfFolder, "passwd.sqa"},
                        {LeftOutReason::kUnreadable, "u3.sqa"}};
    all.cardLimitReached = true;
    all.textsShortened = 1;
    all.linesSplit = 2;
    EXPECT_EQ(CreatedMessage(all),
              "Created. Limits reached: only the first 1000 quiz files were read (2 files left "
              "out); 1 file with a path over 1023 bytes left out (long\\x1B[31m.sqa); 1 file over "
              "1536254 bytes left out (big.sqa); 3 files that could not be read left out (u1.sqa, "
              "u2.sqa, u3.sqa); 2 links to files outside the folder left out (key.sqa, "
              "passwd.sqa); the cards stop at 6001, the rest "
              "were left out; 1 card text cut to 255 bytes; 2 lines longer than 255 bytes were "
              "split.");

    MergeLimits oneLine;
    // A count of one changes noun and verb: "1 line ... was split" against "2 lines ... were
    // split" above.
    oneLine.linesSplit = 1;
    EXPECT_TRUE(oneLine.any());
    EXPECT_EQ(CreatedMessage(oneLine),
              "Created. Limits reached: 1 line longer than 255 bytes was split.");
}

// A folder whose every quiz file was left out is told why, not only "Not found.".
TEST(NotFoundMessageTest, NamesTheFilesLeftOutBeyondTheFirstThreeByCount) {
    EXPECT_EQ(NotFoundMessage({}), "Not found.");
    MergeLimits unreadable;
    // Five files with five names: three are shown, and 5 - 3 = 2 are only counted.
    unreadable.filesUnreadable = 5;
    for (const char* name : {"a.sqa", "b.sqa", "c.sqa", "d.sqa", "e.sqa"})
        unreadable.filesLeftOut.push_back({LeftOutReason::kUnreadable, name});
    EXPECT_EQ(NotFoundMessage(unreadable),
              "Not found. Limits reached: 5 files that could not be read left out (a.sqa, "
              "b.sqa, c.sqa and 2 more).");
    MergeLimits link;
    link.linksOutOfFolder = 1;
    link.filesLeftOut = {{LeftOutReason::kLinkOutOfFolder, "p.sqa"}};
    EXPECT_TRUE(link.any());
    EXPECT_EQ(NotFoundMessage(link),
              "Not found. Limits reached: 1 link to a file outside the folder left out (p.sqa).");
}

}  // namespace
