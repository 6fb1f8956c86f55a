// On X11, Qt puts the program's name in place of an empty window title. A window whose
// caption must be empty clears the X properties again.
#pragma once

class QWidget;

namespace dialog {

// Does nothing on other platforms (offscreen, Wayland).
void ClearNativeCaption(QWidget& window);

}  // namespace dialog
