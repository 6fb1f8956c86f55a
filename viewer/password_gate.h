// The password gate of a protected quiz and the file of remembered passwords.
#pragma once

#include <functional>
#include <string>

#include "viewer/remembered_passwords.h"

// Asks the user for the password; returns the typed text, empty when cancelled.
using PasswordPrompt = std::function<std::u16string()>;

// How the gate talks to the user: whoever builds the window hands in its dialogs (the
// viewer's window its own; tests stand-ins).
struct PasswordDialogs {
    PasswordPrompt prompt;  // empty: nobody types, as when the prompt is cancelled
    // The message "wrong password."; empty: said on standard error.
    std::function<void()> wrongPasswordNotice;
};

// true when the cards of a quiz with this non-empty password line may load: its digest is
// in one of the remembered-passwords files, or the user types the password into
// `dialogs.prompt`; a typed one is remembered in the user's file.
bool PasswordGate(const char* passwordLine, const RememberedPasswordsFiles& files,
                  const PasswordDialogs& dialogs);

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);
