/*
 * Checks the password gate and its digest helper against scratch folders, with the dialog and the
 * refusal notice replaced by counters. A gate test sets what the user will type, calls Gate with a
 * quiz's password line, and then looks at the result, the counters and the user's remembered file.
 * That file is five header bytes followed by one SHA-256 hex digest per line, so expected contents
 * can be given byte for byte.
 */
#include "viewer/password_gate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/code_page.h"
#include "tests/viewer/gate_fixture.h"

namespace {

// The count-and-character constructor is needed: a literal of NULs converted to a string would
// come out empty.
const std::string kHeader(5, '\0');
const std::string kSecretDigest =
    "2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b";

TEST(Sha256Hex, MatchesPublishedDigests) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"secret", kSecretDigest},
    };
    for (const auto& [bytes, digest] : cases) {
        EXPECT_EQ(Sha256Hex(bytes), digest) << bytes;
    }
}

using PasswordGateTest = GateFixture;

TEST_F(PasswordGateTest, RememberedDigestOpensWithoutAsking) {
    // The digest sought is the second entry, so a look-up that stopped after the first line would
    // fail here.
    const std::string file = kHeader + Sha256Hex("other") + "\n" + kSecretDigest + "\n";
    PutRemembered(file);
    EXPECT_TRUE(Gate("secret"));
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(ReadBytes(RememberedPath()), file);
}

TEST_F(PasswordGateTest, FirstAcceptedPasswordCreatesTheFile) {
    typed = u"secret";
    EXPECT_TRUE(Gate("secret"));
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(ReadBytes(RememberedPath()), kHeader + kSecretDigest + "\n");
    struct stat status {};
    ASSERT_EQ(::stat(RememberedPath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "digests of passwords stay the user's own";
    ASSERT_EQ(::stat((stateFolder / "mirvo").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_FALSE(PathExists(BesideProgramPath())) << "nothing is written beside the program";

    // Another quiz file with the same password line opens without the dialog.
    typed.clear();
    // Nothing is typed now, so an open gate can come only from the digest remembered above.
    EXPECT_TRUE(Gate("secret"));
    EXPECT_EQ(prompts, 1);
}

TEST_F(PasswordGateTest, AcceptedPasswordIsAppendedAfterWhateverTheHeaderHolds) {
    // The header is five letters rather than NULs, which shows that an append keeps the header
    // bytes it finds.
    const std::string before = "HEADR" + Sha256Hex("other") + "\n";
    PutRemembered(before);
    typed = u"secret";
    EXPECT_TRUE(Gate("secret"));
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(ReadBytes(RememberedPath()), before + kSecretDigest + "\n");
}

TEST_F(PasswordGateTest, LookUpSkipsTheFirstFiveBytes) {
    // Without a header the skip takes "2bb80" off the digest and leaves 59 of its 64 characters,
    // so the entry cannot match.
    PutRemembered(kSecretDigest + "\n");
    typed = u"secret";
    EXPECT_TRUE(Gate("secret"));
    EXPECT_EQ(prompts, 1) << "a digest starting inside the header is not found";
}

TEST_F(PasswordGateTest, EntryWithCarriageReturnIsFound) {
    PutRemembered(kHeader + kSecretDigest + "\r\n");
    EXPECT_TRUE(Gate("secret"));
    EXPECT_EQ(prompts, 0);
}

struct RefusalCase {
    const char* name;
    std::u16string typed;
};

TEST_F(PasswordGateTest, AnythingButTheExactPasswordIsRefused) {
    const RefusalCase cases[] = {
        {"letter case differs", u"Secret"},
        {"cancelled or empty", u""},
        {"one character more", u"secret1"},
        {"one character less", u"secre"},
        {"the digest itself", u"2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        notices = 0;
        typed = c.typed;
        EXPECT_FALSE(Gate("secret"));
        EXPECT_EQ(notices, 1);
        // The file must stay absent after every row; a digest remembered by one would let the next
        // open without a prompt.
        EXPECT_FALSE(std::filesystem::exists(RememberedPath()));
    }
}

TEST_F(PasswordGateTest, TypedPasswordIsComparedInTheLegacyCodePage) {
    platform::SetAnsiCodePage("1252");
    typed = u"cafe";
    EXPECT_FALSE(Gate("caf\xE9"));
    // The typed U+00E9 becomes the single byte E9 in code page 1252, which is what the password
    // line holds.
    typed = u"caf\u00E9";
    EXPECT_TRUE(Gate("caf\xE9"));
    EXPECT_EQ(ReadBytes(RememberedPath()), kHeader + Sha256Hex("caf\xE9") + "\n");
}

// Stored as '?', a character the code page cannot hold would match any other such
// character; an earlier builder wrote "??????" for such a password.
TEST_F(PasswordGateTest, ATypedPasswordTheCodePageCannotHoldIsWrong) {
    platform::SetAnsiCodePage("1252");
    const struct {
        const char* name;
        const char* line;
        std::u16string typed;
        bool accepted;
    } cases[] = {
        {"Cyrillic against question marks", "??????", u"\u043F\u0430\u0440\u043E\u043B\u044C",
         false},
        {"one such character among others", "pa?", u"pa\u0436", false},
        {"question marks typed as such", "??????", u"??????", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices = 0;
        typed = c.typed;
        EXPECT_EQ(Gate(c.line), c.accepted);
        EXPECT_EQ(notices, c.accepted ? 0 : 1);
    }
}

}  // namespace
