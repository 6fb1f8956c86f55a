#include "builder/render/study_page.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "builder/render/book_model.h"
#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "tests/builder/builder_test_support.h"

namespace {

constexpr std::string_view kDataStart = "<script type=\"application/json\" id=\"deck-data\">";

// What stands between `start` and the next `end` after it; empty when either is missing.
std::string Between(const std::string& page, std::string_view start, std::string_view end) {
    const std::size_t from = page.find(start);
    if (from == std::string::npos)
        return {};
    const std::size_t begin = from + start.size();
    const std::size_t to = page.find(end, begin);
    return to == std::string::npos ? std::string() : page.substr(begin, to - begin);
}

std::string CspSha256(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    std::string encoded(4 * ((length + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest,
                    static_cast<int>(length));
    return "'sha256-" + encoded + "'";
}

std::string PageOf(const std::vector<Card>& cards, std::string_view name = "deck",
                   std::string_view folder = "/home/learner/deck") {
    const auto store = std::make_unique<CardStore>();
    FillCardStore(*store, cards);
    BookMetadata book;
    book.title = name;
    book.language = "fr";
    return StudyPage(MakeBookModel(*store, name), book, folder);
}

// Hostile cards go into the data block and nowhere else: the block ends where the page
// ends it, holds no markup that ends it early, and every card is in it.
TEST(StudyPageTest, HostileCardsStayInsideTheDataBlock) {
    const std::vector<Card> cards = {
        {"</script><script>alert(1);window.pwned=1</script>", "<!-- <script>"},
        {"<img src=x onerror=alert(1)>", "\\\";window.pwned=1;//"},
        {"</SCRIPT >", "<b onclick=\"x\">bold</b>"},
    };
    const std::string page = PageOf(cards, "Q&A </script>");
    const std::string data = Between(page, kDataStart, "</script>");
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.find("</"), std::string::npos);
    EXPECT_EQ(data.find("<!"), std::string::npos);
    EXPECT_EQ(data.substr(data.size() - 2), "\"}");
    EXPECT_NE(data.find("\"count\":3"), std::string::npos);
    EXPECT_NE(data.find("\"name\":\"Q&A <\\/script>\""), std::string::npos);
    // The sanitiser's output, as the browser page shows cards: the script tags as text.
    EXPECT_NE(data.find("&lt;/script&gt;&lt;script&gt;alert(1);"), std::string::npos);
    EXPECT_NE(data.find("<b>bold<\\/b>"), std::string::npos);
    EXPECT_NE(page.find("<title>Q&amp;A &lt;/script&gt;</title>"), std::string::npos);
}

// The policy lets nothing load and names exactly the page's own style and script.
TEST(StudyPageTest, PolicyNamesTheInlineStyleAndScriptByTheirHashes) {
    const std::string page = PageOf({{"q", "a"}});
    const std::string policy = StudyPagePolicy();
    EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">"),
              std::string::npos);
    EXPECT_EQ(policy.rfind("default-src 'none'; ", 0), 0u) << policy;
    EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;

    const std::string style = Between(page, "<style>", "</style>");
    const std::string script = Between(page, "<body>", "</body>");
    const std::string inlineScript = Between(script, "<script>", "</script>");
    ASSERT_FALSE(style.empty());
    ASSERT_FALSE(inlineScript.empty());
    EXPECT_NE(policy.find("style-src " + CspSha256(style) + ";"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src " + CspSha256(inlineScript) + ";"), std::string::npos)
        << policy;
    // One style and one script that runs; the data block is not run.
    EXPECT_EQ(page.find("<style", page.find("<style>") + 1), std::string::npos);
    // No element of the page names anything to load.
    EXPECT_EQ(page.find("src=\""), std::string::npos);
    EXPECT_EQ(page.find("href=\""), std::string::npos);
}

// The size goal: a page of every card holds at most the card texts' bytes plus 68 KB,
// with the markup that authors put in cards.
TEST(StudyPageTest, AFullStoreCostsAtMostItsTextsAnd68KB) {
    std::vector<Card> cards;
    std::size_t textBytes = 0;
    for (int i = 0; i < kMaxCards; ++i) {
        cards.push_back({"Quel est le mot " + std::to_string(i) + " ?",
                         "la r\xC3\xA9ponse " + std::to_string(i) + " : <b>\xC3\xA9t\xC3\xA9</b>"});
        textBytes += cards.back().question.size() + cards.back().answer.size();
    }
    const std::string page = PageOf(cards, "limit");
    EXPECT_LE(page.size(), textBytes + 68 * 1024) << "texts: " << textBytes;
    EXPECT_NE(page.find("\"count\":" + std::to_string(kMaxCards)), std::string::npos);
}

// Two folders of one name are two decks; one folder stays one deck through its edits, and
// earlier pages' key of the folder's name stays there to take their progress over.
TEST(StudyPageTest, TheDeckIdentifierFollowsTheFolderAndKeepsTheFormerKey) {
    EXPECT_EQ(StudyDeckIdentifier("/a/vocab"), StudyDeckIdentifier("/a/vocab"));
    EXPECT_NE(StudyDeckIdentifier("/a/vocab"), StudyDeckIdentifier("/b/vocab"));
    EXPECT_EQ(StudyDeckIdentifier("/a/vocab").rfind("urn:uuid:", 0), 0u);
    EXPECT_NE(StudyDeckKey("vocab"), StudyDeckKey("vocab2"));
    const std::string page = PageOf({{"q1", "a1"}, {"q2", "a2"}}, "vocab", "/a/vocab");
    const std::string edited = PageOf({{"q1", "edited"}, {"q2", "a2"}}, "vocab", "/a/vocab");
    const std::string other = PageOf({{"q1", "a1"}, {"q2", "a2"}}, "vocab", "/b/vocab");
    EXPECT_EQ(Between(page, "\"deck\":", ","), Between(edited, "\"deck\":", ","));
    EXPECT_NE(Between(page, "\"deck\":", ","), Between(other, "\"deck\":", ","));
    EXPECT_EQ(Between(page, "\"deck\":", ","), "\"" + StudyDeckIdentifier("/a/vocab") + "\"");
    EXPECT_EQ(Between(page, "\"formerDeck\":", ","), "\"" + StudyDeckKey("vocab") + "\"");
    EXPECT_EQ(Between(other, "\"formerDeck\":", ","), "\"" + StudyDeckKey("vocab") + "\"");
}

// The page is titled by the book's title; its deck keeps the folder's name, and each side's
// language stands beside the cards' one only where the folder declares it.
TEST(StudyPageTest, TitleAndTheLanguagesOfEachSide) {
    const auto store = std::make_unique<CardStore>();
    FillCardStore(*store, {{"le chat", "the cat"}});
    const BookModel model = MakeBookModel(*store, "lesson1");
    const struct {
        const char* name;
        BookMetadata book;
        std::string head;
    } cases[] = {
        {"no declaration",
         {"Capitals <of> Europe", "en"},
         "{\"name\":\"lesson1\",\"language\":\"en\",\"deck\":"},
        {"both sides",
         {"Capitals <of> Europe", "en", "fr", "en-GB"},
         "{\"name\":\"lesson1\",\"language\":\"en\",\"questionLanguage\":\"fr\","
         "\"answerLanguage\":\"en-GB\",\"deck\":"},
        {"the answers only",
         {"Capitals <of> Europe", "und", "", "ja"},
         "{\"name\":\"lesson1\",\"language\":\"und\",\"answerLanguage\":\"ja\",\"deck\":"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string page = StudyPage(model, row.book, "/home/learner/lesson1");
        EXPECT_NE(page.find("<title>Capitals &lt;of&gt; Europe</title>"), std::string::npos);
        EXPECT_NE(page.find(row.head), std::string::npos)
            << page.substr(page.find("deck-data"), 200);
    }
}

}  // namespace
