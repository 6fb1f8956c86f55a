// The names that screen readers say for the viewer's controls. A button's text is a symbol
// or a code (">>", "R40"), so its name follows its text wherever the text changes; the text
// lines and the status line keep their texts as values and carry fixed names.
#pragma once

#include <QString>

namespace viewer::resources {

// The name for a button showing `text`; empty for a text that is not in the table.
QString SpokenNameForButtonText(const QString& text);

// The name of a text line or of the status line; empty for any other control.
QString SpokenNameForLine(int controlId);

}  // namespace viewer::resources
