// The password gate of a protected quiz and the file of remembered passwords.
#pragma once

#include <functional>
#include <string>

#include "viewer/remembered_passwords.h"

// Asks the user for the password; returns the typed text, empty when cancelled.
using PasswordPrompt = std::function<std::u16string()>;

// The prompt the gate shows (the window installs the real dialog; tests a stand-in).
void SetPasswordPrompt(PasswordPrompt prompt);

// The message "wrong password." (the window installs a message box).
void SetWrongPasswordNotice(std::function<void()> notice);

// true when the cards of a quiz with this non-empty password line may load: its digest is
// in one of the remembered-passwords files, or the user types the password; a typed one
// is remembered in the user's file.
bool PasswordGate(const char* passwordLine, const RememberedPasswordsFiles& files);

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);
