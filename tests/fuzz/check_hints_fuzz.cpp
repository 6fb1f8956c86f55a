// Feeds arbitrary bytes to what the check and the create read beside the quiz files and
// guess about them: the folder's languages file, a name that is almost a quiz file's, and
// the code page that reads a legacy text best. Beyond the sanitizers' findings: every tag
// taken is one that the tag rule gives back unchanged, every name meant is a quiz file's,
// and a code page told is one of those the check may name.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "builder/check/code_page_guess.h"
#include "builder/check/near_miss_names.h"
#include "builder/pipeline/folder_languages.h"
#include "core/quiz_file_name.h"
#include "platform/code_page.h"

namespace {

void CheckTag(const std::string& tag) {
    if (!tag.empty() && (LanguageTag(tag) != tag || tag.size() > kMaxLanguageTagBytes))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LanguageDeclaration declaration = ParseLanguageDeclaration(text);
    CheckTag(declaration.questions);
    CheckTag(declaration.answers);
    CheckTag(LanguageTag(text));

    const std::string meant = QuizFileNameMeant(text.substr(0, 255));
    if (!meant.empty() && !IsQuizFileName(meant))
        std::abort();

    for (const std::string_view inForce : {"CP932", "CP1252"}) {
        const std::string better = BetterCodePage(text, inForce);
        if (better == inForce)
            std::abort();
        std::string decoded;
        if (!better.empty() && platform::DecodeFromCodePage(better, text, decoded) != 0)
            std::abort();
    }
    return 0;
}
