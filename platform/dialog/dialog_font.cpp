/*
 * Tries two faces in order and builds the font from the first one the system lists, or from its
 * general font when neither is there.
 */
#include "platform/dialog/dialog_font.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace dialog {

QFont DialogFont(const char* face, int pointSize) {
    const QStringList families = QFontDatabase::families();
    for (const QString& candidate :
         {QString::fromUtf8(face), QString::fromUtf8(kJapaneseGothicFallback)}) {
        // A null face has become an empty string here, so the loop moves on to the fallback.
        if (!candidate.isEmpty() && families.contains(candidate, Qt::CaseInsensitive)) {
            QFont font(candidate);
            font.setPointSize(pointSize);
            return font;
        }
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    return font;
}

}  // namespace dialog
