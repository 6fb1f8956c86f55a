#include "builder/render/study_page.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "builder/render/book_model.h"
#include "builder/render/study_json.h"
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

std::string PageOf(const std::vector<Card>& cards, std::string_view name = "deck") {
    const auto store = std::make_unique<CardStore>();
    FillCardStore(*store, cards);
    BookMetadata book;
    book.title = name;
    book.language = "fr";
    return StudyPage(MakeBookModel(*store, name), book);
}

TEST(StudyPageTest, JsonStringsHoldNothingThatEndsTheDataBlock) {
    const struct {
        const char* name;
        std::string text;
        std::string json;
    } cases[] = {
        {"plain UTF-8 stays", "l'\xC3\xA9t\xC3\xA9 \xE6\x97\xA5",
         "\"l'\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\""},
        {"quotes and backslashes", "say \"hi\" C:\\new\\", "\"say \\\"hi\\\" C:\\\\new\\\\\""},
        {"an end tag cannot form", "</script><script>alert(1)</script>",
         "\"<\\/script><script>alert(1)<\\/script>\""},
        {"nor a comment opener", "<!--<script>", "\"\\u003c!--<script>\""},
        {"kept markup stays short", "<b>gras</b>", "\"<b>gras<\\/b>\""},
        {"control characters", std::string("a\x01\tb\n\x1F", 6), "\"a\\u0001\\tb\\n\\u001f\""},
        {"bytes that are not UTF-8", "r\xE9ponse \xE6\x97", "\"r\xEF\xBF\xBDponse \xEF\xBF\xBD\""},
        {"line and paragraph separators are JSON", "a\xE2\x80\xA8z", "\"a\xE2\x80\xA8z\""},
    };
    for (const auto& row : cases) {
        std::string json;
        AppendJsonString(json, row.text);
        EXPECT_EQ(json, row.json) << row.name;
    }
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

// The size goal: a page of every card holds at most the card texts' bytes plus 60 KB,
// with the markup that authors put in cards.
TEST(StudyPageTest, AFullStoreCostsAtMostItsTextsAnd60KB) {
    std::vector<Card> cards;
    std::size_t textBytes = 0;
    for (int i = 0; i < kMaxCards; ++i) {
        cards.push_back({"Quel est le mot " + std::to_string(i) + " ?",
                         "la r\xC3\xA9ponse " + std::to_string(i) + " : <b>\xC3\xA9t\xC3\xA9</b>"});
        textBytes += cards.back().question.size() + cards.back().answer.size();
    }
    const std::string page = PageOf(cards, "limit");
    EXPECT_LE(page.size(), textBytes + 60 * 1024) << "texts: " << textBytes;
    EXPECT_NE(page.find("\"count\":" + std::to_string(kMaxCards)), std::string::npos);
}

TEST(StudyPageTest, TheDeckKeyFollowsTheFolderNameOnly) {
    EXPECT_EQ(StudyDeckKey("vocab"), StudyDeckKey("vocab"));
    EXPECT_NE(StudyDeckKey("vocab"), StudyDeckKey("vocab2"));
    EXPECT_EQ(StudyDeckKey("vocab").rfind("urn:uuid:", 0), 0u);
    const std::string before = Between(PageOf({{"q1", "a1"}, {"q2", "a2"}}), "\"deck\":", ",");
    const std::string after = Between(PageOf({{"q1", "edited"}, {"q2", "a2"}}), "\"deck\":", ",");
    EXPECT_EQ(before, after);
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
        const std::string page = StudyPage(model, row.book);
        EXPECT_NE(page.find("<title>Capitals &lt;of&gt; Europe</title>"), std::string::npos);
        EXPECT_NE(page.find(row.head + "\"" + StudyDeckKey("lesson1") + "\""), std::string::npos)
            << page.substr(page.find("deck-data"), 200);
    }
}

}  // namespace
