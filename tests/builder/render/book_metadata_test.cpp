/*
 * Checks the values that describe a book: its language, its identifier and its time. The language
 * comes from the locale variables, the identifier from a hash over the title and the cards, and
 * the time from SOURCE_DATE_EPOCH or else from the newest source file. Two of the tests change
 * variables of the whole process, so each puts the old values back before it ends.
 */
#include "builder/render/book_metadata.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "builder/archive/zip_writer.h"
#include "core/card_store.h"
#include "tests/builder/builder_test_support.h"

namespace {

TEST(BookMetadataTest, LanguageOfALocaleName) {
    // The language is what stands before "_", "." or "@", in lower case, and it has to be two or
    // three letters: "ast" passes, while "x", "abcd" and "1a" do not. Everything else, C and POSIX
    // included, gives "und", the code for an undetermined language.
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {
        {"ja_JP.UTF-8", "ja"},   {"de_DE@euro", "de"}, {"fr", "fr"},   {"FR_ca", "fr"},
        {"ast_ES.UTF-8", "ast"}, {"en.UTF-8", "en"},   {"C", "und"},   {"C.UTF-8", "und"},
        {"POSIX", "und"},        {"", "und"},          {"x_Y", "und"}, {"abcd_EF", "und"},
        {"1a_B", "und"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(LanguageOfLocale(row.locale), row.language) << row.locale;
}

// Restores the locale variables a test changes.
class LocaleVariables {
  public:
    LocaleVariables() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The byte 0x01 stands for a variable that was not set. An empty string could not,
            // because a variable can be set and empty, and the destructor has to tell the two
            // apart.
            saved_.push_back(value != nullptr ? value : "\x01");
        }
    }
    ~LocaleVariables() {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            Set(kNames[i], saved_[i] == "\x01" ? nullptr : saved_[i].c_str());
    }
    static void Set(const char* name, const char* value) {
        if (value == nullptr)
            unsetenv(name);
        else
            setenv(name, value, 1);
    }
    // The constructor saves the values in this order, and the destructor pairs them with the names
    // by index.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

  private:
    std::vector<std::string> saved_;
};

TEST(BookMetadataTest, LanguageFromTheFirstLocaleVariableThatIsSet) {
    // Its destructor puts the variables back when the test ends, however it ends.
    const LocaleVariables restore;
    // The search goes LC_ALL, LC_MESSAGES, LANG and stops at the first that is not empty, even if
    // that one names no language: LC_ALL=C gives "und" although LANG says fr_FR.
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
    } cases[] = {
        {"ja_JP.UTF-8", "de_DE", "fr_FR", "ja"},
        {"", "de_DE", "fr_FR", "de"},  // an empty variable counts as not set
        {nullptr, nullptr, "fr_FR.UTF-8", "fr"},
        {nullptr, nullptr, nullptr, "und"},
        {"C", nullptr, "fr_FR", "und"},
    };
    for (const auto& row : cases) {
        LocaleVariables::Set("LC_ALL", row.lcAll);
        LocaleVariables::Set("LC_MESSAGES", row.lcMessages);
        LocaleVariables::Set("LANG", row.lang);
        EXPECT_EQ(LanguageFromEnvironment(), row.language) << row.language;
    }
}

// The answers come from another implementation of name-based UUIDs (Python's uuid5) in
// the same namespace.
TEST(BookMetadataTest, NameBasedUuidsMatchAnIndependentImplementation) {
    EXPECT_EQ(NameBasedUuid("vocab"), "c945a0da-87b7-5834-9b5a-e6b9406b8ebc");
    // The length is given because the text holds NUL bytes and would otherwise end after "set": 3
    // + 1 + 2 + 1 + 2 = 9.
    EXPECT_EQ(NameBasedUuid(std::string("set\0q1\0a1", 9)), "5d76dff6-7cdd-584f-b889-93f27a3c0dc9");
}

TEST(BookMetadataTest, TheIdentifierFollowsTheTitleAndEveryCard) {
    // The title and the card "q1", "a1" joined by NUL bytes are the nine bytes hashed in the test
    // above, so the same UUID is expected here.
    const auto store = StoreOf({{"q1", "a1"}});
    EXPECT_EQ(BookIdentifierFromCards(*store, "set"),
              "urn:uuid:5d76dff6-7cdd-584f-b889-93f27a3c0dc9");
    const std::string base = BookIdentifierFromCards(*store, "set");
    // Without a separator, "q1a" with "1" would give the same bytes as "q1" with "a1". An added
    // empty card has to change the identifier too.
    const std::vector<std::vector<Card>> others = {
        {{"q1", "a2"}}, {{"q2", "a1"}}, {{"q1a", "1"}}, {{"q1", "a1"}, {"", ""}}, {}};
    for (const auto& cards : others)
        EXPECT_NE(BookIdentifierFromCards(*StoreOf(cards), "set"), base) << cards.size();
    EXPECT_NE(BookIdentifierFromCards(*store, "set2"), base);
    // Another store with equal cards gives the same identifier: it depends on the content alone.
    EXPECT_EQ(BookIdentifierFromCards(*StoreOf({{"q1", "a1"}}), "set"), base);
}

TEST(BookMetadataTest, TimeFromTheNewestSourceOrSourceDateEpoch) {
    ScratchFolder folder;
    const std::string older = folder / "a.sqa", newer = folder / "b.sqa";
    WriteBytes(older, "x");
    WriteBytes(newer, "x");
    const auto setTime = [](const std::string& path, long seconds) {
        const utimbuf times{seconds, seconds};
        utime(path.c_str(), &times);
    };
    const char* saved = std::getenv("SOURCE_DATE_EPOCH");
    // A copy, because the setenv and unsetenv calls below may invalidate the text that getenv
    // points to. Afterwards the pointer itself is only compared with nullptr.
    const std::string savedValue = saved != nullptr ? saved : "";
    // An empty SOURCE_DATE_EPOCH is an error here, while an empty locale variable counts as not
    // set. Times outside the years that ZIP can hold pass through unchanged.
    const struct {
        const char* name;
        long olderTime;
        long newerTime;
        const char* epoch;  // SOURCE_DATE_EPOCH, nullptr: not set
        bool ok;
        std::int64_t seconds;
    } cases[] = {
        {"newest source", 1600000000, 1700000000, nullptr, true, 1700000000},
        {"order does not matter", 1700000001, 1600000000, nullptr, true, 1700000001},
        {"before 1980 as it is", 1000, 2000, nullptr, true, 2000},
        {"the variable wins", 1600000000, 1700000000, "1234567890", true, 1234567890},
        {"past 2107 as it is", 1, 2, "9999999999", true, 9999999999},
        {"the last second of 9999", 1, 2, "253402300799", true, kLatestBookTime},
        {"not a number", 1, 2, "yesterday", false, 0},
        {"a number and more", 1, 2, "12x", false, 0},
        {"negative", 1, 2, "-5", false, 0},
        {"empty", 1, 2, "", false, 0},
    };
    for (const auto& row : cases) {
        setTime(older, row.olderTime);
        setTime(newer, row.newerTime);
        if (row.epoch != nullptr)
            setenv("SOURCE_DATE_EPOCH", row.epoch, 1);
        else
            unsetenv("SOURCE_DATE_EPOCH");
        const Result<std::int64_t> seconds = BookTime({older, newer});
        EXPECT_EQ(seconds.made(), row.ok) << row.name;
        // Each failing row sets epoch, so the expected reason can quote it.
        if (row.ok)
            EXPECT_EQ(seconds.value(), row.seconds) << row.name;
        else
            EXPECT_EQ(seconds.reason(),
                      std::string("SOURCE_DATE_EPOCH is not a number of seconds: \"") + row.epoch +
                          "\".");
    }
    // The package document's form has four digits of year.
    setenv("SOURCE_DATE_EPOCH", "253402300800", 1);
    // One second after kLatestBookTime, the last value accepted in the rows above.
    const Result<std::int64_t> late = BookTime({older, newer});
    EXPECT_FALSE(late);
    EXPECT_EQ(late.reason(), "SOURCE_DATE_EPOCH is after the year 9999: \"253402300800\".");
    if (saved != nullptr)
        setenv("SOURCE_DATE_EPOCH", savedValue.c_str(), 1);
    else
        unsetenv("SOURCE_DATE_EPOCH");
    // With no source to take a time from, the result is still a success and holds a fixed time,
    // the start of 1980.
    const Result<std::int64_t> none = BookTime({});
    ASSERT_TRUE(none);
    EXPECT_EQ(none.value(), kBookTimeWithoutSources);
}

TEST(BookMetadataTest, W3cDateTimeInUtc) {
    EXPECT_EQ(W3cDateTime(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(W3cDateTime(kBookTimeWithoutSources), "1980-01-01T00:00:00Z");
    EXPECT_EQ(W3cDateTime(1700000000), "2023-11-14T22:13:20Z");
    // Ends in 58 and not 59 because ZIP times count in steps of two seconds.
    EXPECT_EQ(W3cDateTime(kLatestZipTime), "2107-12-31T23:59:58Z");
    EXPECT_EQ(W3cDateTime(kLatestBookTime), "9999-12-31T23:59:59Z");
}

}  // namespace
