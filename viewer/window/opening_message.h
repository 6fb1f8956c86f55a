// What the viewer's window says when a load opened nothing: why, and the offer to choose
// another quiz file.
#pragma once

#include <string>

#include "platform/dialog/message_box.h"
#include "viewer/quiz_startup.h"

namespace viewer {

// The label of the offer to choose a quiz file.
inline constexpr const char* kChooseQuizFileLabel = "Choose quiz file\u2026";

// The box for an opening that opened nothing (kNothingToOpen, kNotLoaded): the reason
// standard error gives, or that there was nothing to open, and the offer.
dialog::MessageBoxContent NotOpenedMessage(const QuizOpening& opening);

// Where the file dialog after `opening` starts (UTF-8): the folder tried, or the folder of
// the file tried; empty when nothing was tried.
std::string ChooserFolderAfter(const QuizOpening& opening);

}  // namespace viewer
