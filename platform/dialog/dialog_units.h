// Dialog units: a quarter of the dialog font's average character width across, an eighth
// of its character height down, so a layout scales with its font.
#pragma once

#include <QFont>
#include <QRect>

namespace dialog {

struct DialogBaseUnits {
    int averageCharWidth = 0;  // pixels
    int charHeight = 0;        // pixels
};

DialogBaseUnits BaseUnitsForFont(const QFont& font);

// Rounds to the nearest pixel, as the desktop's own multiply-then-divide does.
int HorizontalUnitsToPixels(int units, const DialogBaseUnits& base);
int VerticalUnitsToPixels(int units, const DialogBaseUnits& base);
QRect DialogUnitsToPixels(const QRect& unitsRect, const DialogBaseUnits& base);

}  // namespace dialog
