// A modal message box captioned with the program's name, and a seam through which tests
// answer it without a modal loop (a dialog keeps the answerer it was handed: see
// Dialog::SetMessageBoxAnswerer).
#pragma once

#include <QString>
#include <concepts>
#include <functional>
#include <utility>

class QWidget;

namespace dialog {

enum class MessageBoxButtons { kOk, kOkCancel, kYesNo };

inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
// The button that `MessageBoxContent::action` names.
inline constexpr int kIdAction = 100;

// What a message box says: its message, and beside it in smaller print the detail (why,
// or what was done); an action button offers the one thing to do next.
struct MessageBoxContent {
    QString text;
    QString detail;  // empty: none
    QString action;  // the label of a button beside the others; empty: none
};

// What an answerer sees of a box.
struct ShownMessageBox {
    QString caption;
    MessageBoxContent content;
    MessageBoxButtons buttons = MessageBoxButtons::kOk;
};

// Answers a message box in place of the user: returns the id of the button pressed. Made
// from a callable that takes the whole box, or only its caption and message.
class MessageBoxAnswerer {
  public:
    MessageBoxAnswerer() = default;
    template <typename Answer>
    requires std::invocable<const Answer&, const ShownMessageBox&> MessageBoxAnswerer(Answer answer)
        : m_answer(std::move(answer)) {}
    template <typename Answer>
    requires(std::invocable<const Answer&, const QString&, const QString&> &&
             !std::invocable<const Answer&, const ShownMessageBox&>)
        MessageBoxAnswerer(Answer answer)
        : m_answer([answer = std::move(answer)](const ShownMessageBox& box) {
              return answer(box.caption, box.content.text);
          }) {}

    explicit operator bool() const { return static_cast<bool>(m_answer); }
    int operator()(const ShownMessageBox& box) const { return m_answer(box); }

  private:
    std::function<int(const ShownMessageBox&)> m_answer;
};

// Shows the box and returns the id of the button that closed it (kIdOk, kIdCancel, kIdYes,
// kIdNo, kIdAction). The caption is the application's name; OK, where there is one, is
// the default button. With an `answerer`, shows nothing and returns what the answerer
// returns.
int MessageBox(QWidget* parent, const MessageBoxContent& content,
               MessageBoxButtons buttons = MessageBoxButtons::kOk,
               const MessageBoxAnswerer& answerer = {});
int MessageBox(QWidget* parent, const QString& text,
               MessageBoxButtons buttons = MessageBoxButtons::kOk,
               const MessageBoxAnswerer& answerer = {});

}  // namespace dialog
