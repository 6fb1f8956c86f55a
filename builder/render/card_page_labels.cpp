/*
 * Finds a book's screen-reader labels by an exact, case-sensitive scan of a small constant table:
 * "de" finds the German labels, while "de-AT" or "DE" falls through to English.
 */
#include "builder/render/card_page_labels.h"

#include <array>

namespace {

struct LanguageLabels {
    std::string_view language;
    CardPageLabels labels;
};

constexpr CardPageLabels kEnglish = {"Card just passed: question", "Card just passed: answer",
                                     "Position", "Next question"};

// Some literals are split because a \x escape takes in every hex digit that follows it: unsplit,
// the c of "chste" would become part of the escape before it.
constexpr std::array<LanguageLabels, 5> kLabels = {{
    {"en", kEnglish},
    {"de",
     {"Vorige Karte: Frage", "Vorige Karte: Antwort", "Position",
      "N\xC3\xA4"
      "chste Frage"}},
    {"es",
     {"Tarjeta anterior: pregunta", "Tarjeta anterior: respuesta", "Posici\xC3\xB3n",
      "Siguiente pregunta"}},
    {"fr",
     {"Carte pr\xC3\xA9"
      "c\xC3\xA9"
      "dente\xC2\xA0: question",
      "Carte pr\xC3\xA9"
      "c\xC3\xA9"
      "dente\xC2\xA0: r\xC3\xA9ponse",
      "Position", "Question suivante"}},
    // 直前のカードの問題, 直前のカードの答え, 位置, 次の問題
    {"ja",
     {"\xE7\x9B\xB4\xE5\x89\x8D\xE3\x81\xAE\xE3\x82\xAB\xE3\x83\xBC\xE3\x83\x89\xE3\x81\xAE"
      "\xE5\x95\x8F\xE9\xA1\x8C",
      "\xE7\x9B\xB4\xE5\x89\x8D\xE3\x81\xAE\xE3\x82\xAB\xE3\x83\xBC\xE3\x83\x89\xE3\x81\xAE"
      "\xE7\xAD\x94\xE3\x81\x88",
      "\xE4\xBD\x8D\xE7\xBD\xAE", "\xE6\xAC\xA1\xE3\x81\xAE\xE5\x95\x8F\xE9\xA1\x8C"}},
}};

}  // namespace

// The returned views point into string literals, so they stay valid for the whole run.
CardPageLabels CardPageLabelsFor(std::string_view language) {
    for (const LanguageLabels& entry : kLabels) {
        if (entry.language == language)
            return entry.labels;
    }
    return kEnglish;
}
