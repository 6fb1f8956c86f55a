// Runs the builder's whole create on a scratch folder made from the input: a folder name
// of tokens that have broken outputs before (line ends, control bytes, invalid UTF-8,
// markup and link characters, dots and slashes) and a few source files with chosen
// headers, code pages, line ends, NUL bytes and long lines. Beyond the sanitizers'
// findings it checks that every XML file of a create is well-formed whenever the card
// texts are XML character data without '<' or '&' (card texts are markup by design).
#include <fuzzer/FuzzedDataProvider.h>
#include <libxml/parser.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "builder/common/path_name.h"
#include "builder/create_command.h"
#include "builder/pipeline/source_folder.h"
#include "builder/render/merged_quiz.h"
#include "core/card_store.h"
#include "core/utf8_validation.h"
#include "platform/code_page.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCodePages[] = {"1252", "CP932", "1251", "UTF-8", "no-such-page"};

constexpr std::string_view kNameTokens[] = {
    "a",
    "Q",
    " ",
    ".",
    "..",
    "/",
    "#",
    "%",
    "?",
    "&",
    "<",
    "\"",
    "'",
    "e_",
    "\n",
    "\r",
    "\t",
    "\x01",
    "\x1F",
    "\x7F",
    "\xFF",
    "\xC3",
    "\xC3\xA9",
    "\xE6\x97\xA5",
    "\xED\xA0\x80",
};

constexpr std::string_view kHeaders[] = {
    "QA  t", "QAU t", "AQ  t", "QA* t", "Q", "", "\xEF\xBB\xBFQA  t", "QAx \xE9t\xE9 \x82\xA0",
};

constexpr std::string_view kLineEnds[] = {"\n", "\r\n", "\r", "\n\n", ""};

// The scratch root, on a memory file system when there is one: every create flushes its
// outputs to the disk.
const std::string& ScratchRoot() {
    static const std::string root = [] {
        std::error_code ignored;
        const fs::path parent = fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm")
                                                                      : fs::temp_directory_path();
        std::string pattern = (parent / "builder-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    static const bool removedAtExit = [] {
        return std::atexit([] {
                   std::error_code ignored;
                   fs::remove_all(root, ignored);
               }) == 0;
    }();
    (void)removedAtExit;
    return root;
}

// Deep enough that the ".." of a folder name never leaves the scratch root.
constexpr int kBaseDepth = 5;

std::string FolderName(FuzzedDataProvider& input) {
    std::string name;
    const int tokens = input.ConsumeIntegralInRange(0, 7);
    for (int i = 0; i < tokens; ++i)
        name +=
            kNameTokens[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kNameTokens) - 1)];
    return name;
}

int UpwardSteps(std::string_view name) {
    int steps = 0;
    while (!name.empty()) {
        const std::size_t slash = name.find('/');
        steps += name.substr(0, slash) == ".." ? 1 : 0;
        name = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
    }
    return steps;
}

std::string SourceText(FuzzedDataProvider& input) {
    std::string text(
        kHeaders[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kHeaders) - 1)]);
    const int lines = input.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < lines; ++i) {
        text += kLineEnds[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kLineEnds) - 1)];
        switch (input.ConsumeIntegralInRange(0, 3)) {
            case 0:  // a line longer than a line may be, or just at the limit
                text.append(input.ConsumeIntegralInRange<std::size_t>(250, 800),
                            input.ConsumeIntegral<char>());
                break;
            case 1:
                text += '\0';
                [[fallthrough]];
            default:
                text += input.ConsumeRandomLengthString(80);
        }
    }
    return text;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool IsXmlCharacterData(std::string_view text) {
    if (FindInvalidUtf8(text).offset != std::string_view::npos)
        return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '<' || c == '&' || (byte < 0x20 && c != '\t') || byte == 0x7F)
            return false;
    }
    return text.find("]]>") == std::string_view::npos;
}

// The slot past the last card counts too: a line left without a partner stays there, and
// the last card page shows it as the next question.
bool CardTextsAreCharacterData() {
    for (int i = 0; i <= g_cardStore.count && i < kMaxCards; ++i) {
        if (!IsXmlCharacterData(g_cardStore.questions[i]) ||
            !IsXmlCharacterData(g_cardStore.answers[i]))
            return false;
    }
    return true;
}

void CheckXmlOutputs(const fs::path& epub) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(epub, error), end; !error && it != end;
         it.increment(error)) {
        const std::string extension = it->path().extension().string();
        if (extension != ".xml" && extension != ".html" && extension != ".ncx" &&
            extension != ".opf" && extension != ".xpgt")
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        xmlDocPtr document =
            xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (document == nullptr) {
            const xmlError* why = xmlGetLastError();
            std::fprintf(stderr, "not well-formed: %s: %s%s\n", it->path().c_str(),
                         why != nullptr && why->message != nullptr ? why->message : "?\n",
                         bytes.c_str());
            std::abort();
        }
        xmlFreeDoc(document);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string name = FolderName(input);
    if (UpwardSteps(name) >= kBaseDepth)
        return 0;
    platform::SetAnsiCodePage(
        kCodePages[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kCodePages) - 1)]);
    const bool passwordOn = input.ConsumeBool();
    std::string password = input.ConsumeRandomLengthString(300);
    if (!passwordOn)
        password.clear();

    const fs::path top = fs::path(ScratchRoot()) / "d";
    fs::path base = top;
    for (int i = 1; i < kBaseDepth; ++i)
        base /= "d";
    std::error_code ignored;
    fs::remove_all(top, ignored);
    fs::create_directories(base, ignored);
    const std::string folderText = base.string() + "/" + name;
    fs::create_directories(folderText, ignored);
    const fs::path folder = LexicallyNormalPath(folderText);

    const std::string outputName = OutputNameFromFolder({}, folderText);
    const std::string sourceNames[] = {"a.sqa", "B.SQA", MergedQuizFileName(outputName),
                                       "c.sqa.txt"};
    const int sources = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < sources; ++i) {
        const std::string& file = sourceNames[input.ConsumeIntegralInRange(0, 3)];
        if (input.ConsumeIntegralInRange(0, 15) == 0)
            fs::create_directory(folder / file, ignored);  // a folder named like a quiz file
        else
            WriteFile(folder / file, SourceText(input));
    }

    const CreateResult result = RunCreateCommand({{}, folderText, password});
    if (result.outcome == CreateOutcome::kCreated && CardTextsAreCharacterData())
        CheckXmlOutputs(folder / "epub");
    return 0;
}
