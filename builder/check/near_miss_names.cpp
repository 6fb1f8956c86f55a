#include "builder/check/near_miss_names.h"

#include <algorithm>
#include <array>

#include "builder/common/ascii_text.h"
#include "core/quiz_file_name.h"

namespace {

constexpr std::string_view kBareExtension = "sqa";

// Whether one letter added, dropped, changed or two neighbours swapped make `text` the bare
// extension; `text` is ASCII-folded.
bool OneSlipFromExtension(std::string_view text) {
    const std::string_view target = kBareExtension;
    if (text == target || text.size() + 1 < target.size() || text.size() > target.size() + 1)
        return false;
    // The classic table of edit distances, with the swap of neighbours; both are short.
    constexpr std::size_t kMax = 5;
    std::array<std::array<std::size_t, kMax>, kMax> distance{};
    for (std::size_t i = 0; i <= text.size(); ++i)
        distance[i][0] = i;
    for (std::size_t j = 0; j <= target.size(); ++j)
        distance[0][j] = j;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        for (std::size_t j = 1; j <= target.size(); ++j) {
            const std::size_t change = text[i - 1] == target[j - 1] ? 0 : 1;
            distance[i][j] = std::min(
                {distance[i - 1][j] + 1, distance[i][j - 1] + 1, distance[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && text[i - 1] == target[j - 2] && text[i - 2] == target[j - 1])
                distance[i][j] = std::min(distance[i][j], distance[i - 2][j - 2] + 1);
        }
    }
    return distance[text.size()][target.size()] == 1;
}

}  // namespace

std::string QuizFileNameMeant(std::string_view name) {
    if (name.empty() || IsQuizFileName(name))
        return {};
    const std::string folded = AsciiLowered(name);
    // "europe.sqa.txt", "europe.sqa~": an extension added behind the right one.
    if (const std::size_t at = folded.find(kQuizFileExtension); at != std::string::npos && at > 0)
        return std::string(name.substr(0, at + kQuizFileExtension.size()));
    // "europe_sqa", "europe sqa": the dot typed as something else.
    if (folded.size() > 4 && folded.ends_with(kBareExtension) &&
        (folded[folded.size() - 4] == '_' || folded[folded.size() - 4] == ' ')) {
        return std::string(name.substr(0, name.size() - 4)) + std::string(kQuizFileExtension);
    }
    // "europe.saq", "europe.sq": a slip in the extension; ".sql" is a file of its own kind.
    const std::size_t dot = folded.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    const std::string_view extension = std::string_view(folded).substr(dot + 1);
    if (extension == "sql" || !OneSlipFromExtension(extension))
        return {};
    return std::string(name.substr(0, dot)) + std::string(kQuizFileExtension);
}
