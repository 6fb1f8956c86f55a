#include "builder/render/study_page.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "builder/render/book_metadata.h"
#include "builder/render/book_model.h"
#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "core/utf8_validation.h"
#include "tests/builder/builder_test_support.h"

namespace {

constexpr std::string_view kDataStart = "<script type=\"application/json\" id=\"deck-data\">";
constexpr std::string_view kTextsStart = "<script type=\"text/plain\" id=\"deck-texts\">";
constexpr std::string_view kPageEnd = "</script>\n</body>\n</html>\n";
constexpr char kSeparator = '\x7F';

// What stands between `start` and the next `end` after it; empty when either is missing.
std::string Between(const std::string& page, std::string_view start, std::string_view end) {
    const std::size_t from = page.find(start);
    if (from == std::string::npos)
        return {};
    const std::size_t begin = from + start.size();
    const std::size_t to = page.find(end, begin);
    return to == std::string::npos ? std::string() : page.substr(begin, to - begin);
}

std::string LowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What an HTML parser takes in a script element's text for its end, or for the start of
// the states in which it looks for that end differently.
void ExpectNothingEndsOrBendsTheElement(const std::string& text) {
    const std::string lower = LowerCase(text);
    for (const char* opener : {"</script", "<!", "<script"})
        EXPECT_EQ(lower.find(opener), std::string::npos) << opener << " in " << text;
}

// The texts block as the HTML parser ends it: from its start tag to the first "</script"
// after it, which must be the page's own end tag of it.
std::string TextsBlock(const std::string& page) {
    EXPECT_TRUE(page.ends_with(kPageEnd));
    const std::size_t start = page.find(kTextsStart);
    if (start == std::string::npos) {
        ADD_FAILURE() << "no texts block";
        return {};
    }
    const std::size_t begin = start + kTextsStart.size();
    const std::size_t end = LowerCase(page).find("</script", begin);
    EXPECT_EQ(end, page.size() - kPageEnd.size());
    return page.substr(begin, end - begin);
}

std::vector<std::string> SplitTexts(const std::string& block) {
    std::vector<std::string> texts(1);
    for (const char c : block) {
        if (c == kSeparator)
            texts.emplace_back();
        else
            texts.back() += c;
    }
    return texts;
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

BookModel ModelOf(CardStore& store, const std::vector<Card>& cards, std::string_view name) {
    FillCardStore(store, cards);
    return MakeBookModel(store, name);
}

std::string PageOf(const std::vector<Card>& cards, std::string_view name = "deck",
                   std::string_view folder = "/home/learner/deck") {
    const auto store = std::make_unique<CardStore>();
    BookMetadata book;
    book.title = name;
    book.language = "fr";
    return StudyPage(ModelOf(*store, cards, name), book, folder);
}

std::string TextsId(const std::string& page) {
    return Between(page, "\"textsId\":\"", "\"");
}

// Whatever a card holds after the sanitiser, the texts block gives it no way to end the
// element or to hide its end; the rest stands as it is, so the page reads what was hashed.
TEST(StudyPageTest, TheTextsBlockWritesAsTextWhatCouldEndOrBendIt) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string text;
        std::string written;
    } cases[] = {
        {"an end tag", "a</script>b", "a&lt;/script>b"},
        {"an end tag in capitals, spaced", "</SCRIPT >", "&lt;/SCRIPT >"},
        {"an end tag cut short", "x</scRIPT", "x&lt;/scRIPT"},
        {"a comment opener before a start tag", "<!-- <script>", "&lt;!-- &lt;script>"},
        {"a start tag in mixed case", "<ScRiPt src=x>", "&lt;ScRiPt src=x>"},
        {"a longer name that starts alike", "<scripts></scripted>", "&lt;scripts>&lt;/scripted>"},
        {"any markup declaration", "<!DOCTYPE html><![CDATA[", "&lt;!DOCTYPE html>&lt;![CDATA["},
        {"allowed markup", "<b>bold</b><br>", "<b>bold</b><br>"},
        {"a name that only starts alike", "<scrip</scrip<s", "<scrip</scrip<s"},
        {"a '<' at the end", "a<", "a<"},
        {"a '<' before an end tag", "<</script", "<&lt;/script"},
        {"a NUL", std::string("a\0b", 3), "a" + fffd + "b"},
        {"a '<' before a NUL", std::string("<\0!", 3), "<" + fffd + "!"},
        {"a character cut short, once", "x\xE2\x82<!", "x" + fffd + "&lt;!"},
        {"a stray continuation byte and an overlong form", "\x80\xC0\xAF", fffd + fffd + fffd},
        {"control bytes, DEL, '&' and characters", "\t\x01\x7F&amp;\xC3\xA9\xF0\x9F\x98\x80",
         "\t\x01\x7F&amp;\xC3\xA9\xF0\x9F\x98\x80"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::string out = "kept";
        AppendToStudyTextsBlock(out, row.text);
        EXPECT_EQ(out, "kept" + row.written);
        ExpectNothingEndsOrBendsTheElement(out);
        EXPECT_EQ(out.find('\0'), std::string::npos);
        EXPECT_EQ(FindInvalidUtf8(out).offset, std::string_view::npos);
    }
}

// Hostile cards go into the texts block and nowhere else: the block ends where the page
// ends it, and every side of every card is in it, in order, between separators.
TEST(StudyPageTest, HostileCardsStayInsideTheTextsBlockInTheirOrder) {
    const struct {
        Card card;
        Card shown;  // as the page gets it
    } cases[] = {
        {{"</script><script>alert(1);window.pwned=1</script>", "<!-- <script>"},
         {"&lt;/script&gt;&lt;script&gt;alert(1);window.pwned=1&lt;/script&gt;",
          "&lt;!-- &lt;script&gt;"}},
        {{"</SCRIPT >", "<b onclick=\"x\">bold</b>"}, {"&lt;/SCRIPT &gt;", "<b>bold</b>"}},
        {{"<img src=x onerror=alert(1)>", "\\\";window.pwned=1;//"},
         {"&lt;img src=x onerror=alert(1)&gt;", "\\\";window.pwned=1;//"}},
        {{"line\r\nbreaks\nand\rmore",
          "a\x7F"
          "DEL inside"},
         {"line  breaks and more", "a DEL inside"}},
        {{"", "<b>the question is empty"}, {"", "<b>the question is empty</b>"}},
    };
    std::vector<Card> cards;
    std::vector<std::string> shown;
    for (const auto& row : cases) {
        cards.push_back(row.card);
        shown.push_back(row.shown.question);
        shown.push_back(row.shown.answer);
    }
    const std::string page = PageOf(cards, "Q&A </script>");
    const std::string block = TextsBlock(page);
    ExpectNothingEndsOrBendsTheElement(block);
    EXPECT_EQ(std::count(block.begin(), block.end(), kSeparator), 2 * std::ssize(cases) - 1);
    EXPECT_EQ(SplitTexts(block), shown);

    // The data block keeps its JSON escapes, and the texts have left it.
    const std::string data = Between(page, kDataStart, "</script>");
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.find("</"), std::string::npos);
    EXPECT_EQ(data.find("<!"), std::string::npos);
    EXPECT_EQ(data.find("\"texts\""), std::string::npos) << data;
    EXPECT_NE(data.find("\"name\":\"Q&A <\\/script>\""), std::string::npos) << data;
    EXPECT_NE(data.find("\"count\":5,\"textsId\":\"urn:uuid:"), std::string::npos) << data;
    EXPECT_TRUE(data.ends_with("\"}")) << data;
    EXPECT_NE(page.find("<title>Q&amp;A &lt;/script&gt;</title>"), std::string::npos);
}

// The script runs from the head, after the data that it reads at once and before the
// texts that it waits for; both forms of the page lay them out alike.
TEST(StudyPageTest, TheScriptStandsInTheHeadBetweenTheDataAndTheTexts) {
    const auto store = std::make_unique<CardStore>();
    const BookModel model = ModelOf(*store, {{"q", "a"}, {"q2", "a2"}}, "deck");
    BookMetadata book;
    book.title = "deck";
    book.language = "fr";
    const struct {
        const char* name;
        std::string page;
    } forms[] = {
        {"single file", StudyPage(model, book, "/quiz/deck")},
        {"installed app", StudyAppPage(model, book, "/quiz/deck")},
    };
    constexpr std::string_view kHeadEnd = "</script>\n</head>\n<body>\n";
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string& page = form.page;
        const std::size_t style = page.find("</style>\n");
        const std::size_t data = page.find(kDataStart);
        const std::size_t script = page.find("\"}</script>\n<script>", data);
        const std::size_t head = page.find(kHeadEnd, script);
        const std::size_t texts = page.find(kTextsStart);
        ASSERT_NE(style, std::string::npos);
        ASSERT_NE(script, std::string::npos);
        ASSERT_NE(head, std::string::npos);
        ASSERT_NE(texts, std::string::npos);
        EXPECT_EQ(style + 9, data);
        EXPECT_LT(head, texts);
        // The head ends with the script, and the body's only script is the texts block.
        const std::string body =
            page.substr(head + kHeadEnd.size(), texts - head - kHeadEnd.size());
        EXPECT_EQ(LowerCase(body).find("<script"), std::string::npos);
        EXPECT_TRUE(body.ends_with('\n'));
        EXPECT_EQ(SplitTexts(TextsBlock(page)), (std::vector<std::string>{"q", "a", "q2", "a2"}));
    }
}

// The texts' identifier is the same for the same texts, whatever folder or name the deck
// has, and differs as soon as what the page reads differs; it covers the block's bytes.
TEST(StudyPageTest, TheTextsIdFollowsTheTextsAsThePageReadsThem) {
    const std::vector<Card> base = {{"q1", "a1"}, {"q2", "a2"}};
    const std::string page = PageOf(base, "vocab", "/a/vocab");
    const std::string id = TextsId(page);
    EXPECT_EQ(id.size(), 45u) << id;
    EXPECT_EQ(
        id, "urn:uuid:" + NameBasedUuid(std::string("study deck texts\0", 17) + TextsBlock(page)));

    EXPECT_EQ(TextsId(PageOf(base, "other", "/b/other")), id);
    // Two ways of cutting one character short read as the same U+FFFD.
    EXPECT_EQ(TextsId(PageOf({{"x\xC3", "y"}})), TextsId(PageOf({{"x\xE2\x82", "y"}})));

    const struct {
        const char* name;
        std::vector<Card> cards;
    } changes[] = {
        {"one answer", {{"q1", "edited"}, {"q2", "a2"}}},
        {"the order", {{"q2", "a2"}, {"q1", "a1"}}},
        {"the split between the sides", {{"q1a", "1"}, {"q2", "a2"}}},
        {"one card more", {{"q1", "a1"}, {"q2", "a2"}, {"", ""}}},
        {"markup", {{"q1", "<b>a1</b>"}, {"q2", "a2"}}},
    };
    for (const auto& row : changes) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(TextsId(PageOf(row.cards, "vocab", "/a/vocab")), id);
    }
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
    const std::string inlineScript = Between(page, "</script>\n<script>", "</script>\n</head>");
    ASSERT_FALSE(style.empty());
    ASSERT_FALSE(inlineScript.empty());
    EXPECT_NE(policy.find("style-src " + CspSha256(style) + ";"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src " + CspSha256(inlineScript) + ";"), std::string::npos)
        << policy;
    // One style and one script that runs; the data and texts blocks are not run.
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
