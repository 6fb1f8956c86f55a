// A modal message box captioned with the program's name, and a seam through which tests
// answer it without a modal loop (a dialog keeps the answerer it was handed: see
// Dialog::SetMessageBoxAnswerer).
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace dialog {

enum class MessageBoxButtons { kOk, kOkCancel, kYesNo };

inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// Answers a message box in place of the user: returns the id of the button pressed.
using MessageBoxAnswerer = std::function<int(const QString& caption, const QString& text)>;

// Shows `text` and returns the id of the button that closed the box (kIdOk, kIdCancel,
// kIdYes, kIdNo). The caption is the application's name. With an `answerer`, shows nothing
// and returns what the answerer returns.
int MessageBox(QWidget* parent, const QString& text,
               MessageBoxButtons buttons = MessageBoxButtons::kOk,
               const MessageBoxAnswerer& answerer = {});

}  // namespace dialog
