/*
 * Turns a font into base units by measuring it, then scales positions and sizes by those units
 * through one rounding helper.
 */
#include "platform/dialog/dialog_units.h"

#include <QFontMetrics>

namespace dialog {

namespace {

// Rounds halves away from zero by dividing the magnitude: 3 units at width 6 over 4 give (18 + 2)
// / 4 = 5, and -3 units give -5. The divisor must be positive.
int MultiplyDivideRounded(int value, int multiplier, int divisor) {
    const long long product = static_cast<long long>(value) * multiplier;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor
                                         : -((-product + half) / divisor));
}

}  // namespace

DialogBaseUnits BaseUnitsForFont(const QFont& font) {
    // The average over both alphabets, rounded the way the desktop rounds it.
    static const QString kAlphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(kAlphabet);
    // Dividing the width of 52 letters by 26 gives twice the average, so adding one and halving
    // rounds it: 338 pixels give 13, then 7.
    return {(width / 26 + 1) / 2, metrics.height()};
}

int HorizontalUnitsToPixels(int units, const DialogBaseUnits& base) {
    return MultiplyDivideRounded(units, base.averageCharWidth, 4);
}

int VerticalUnitsToPixels(int units, const DialogBaseUnits& base) {
    return MultiplyDivideRounded(units, base.charHeight, 8);
}

QRect DialogUnitsToPixels(const QRect& unitsRect, const DialogBaseUnits& base) {
    return {HorizontalUnitsToPixels(unitsRect.x(), base),
            VerticalUnitsToPixels(unitsRect.y(), base),
            HorizontalUnitsToPixels(unitsRect.width(), base),
            VerticalUnitsToPixels(unitsRect.height(), base)};
}

}  // namespace dialog
