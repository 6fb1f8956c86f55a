// A modal message box captioned with the program's name, and a seam through which tests
// answer it without a modal loop.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace dialog {

enum class MessageBoxButtons { kOk, kOkCancel, kYesNo };

inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// Shows `text` and returns the id of the button that closed the box (kIdOk, kIdCancel,
// kIdYes, kIdNo). The caption is the application's name.
int MessageBox(QWidget* parent, const QString& text,
               MessageBoxButtons buttons = MessageBoxButtons::kOk);

// While set, MessageBox shows nothing and returns what the answerer returns.
using MessageBoxAnswerer = std::function<int(const QString& caption, const QString& text)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

}  // namespace dialog
