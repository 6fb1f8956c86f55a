// A program folder and a state folder of the test's own (the start-up finds the latter
// through XDG_STATE_HOME), and stand-ins for the password dialog and the "wrong password."
// message.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"
#include "viewer/password_gate.h"
#include "viewer/quiz_startup.h"

// Sets an environment variable (or unsets it, for nullopt) for the life of the object.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* before = std::getenv(name)) {
            before_ = before;
        }
        Set(value);
    }
    ~ScopedEnvironment() { Set(before_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> before_;
};

// The start-up and the gate as the window hands them in: the test's program folder, and the
// dialogs answered by `typed`.
class GateFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(programFolder.path().empty());
        startup.programFolder = programFolder.path();
        startup.passwordDialogs.prompt = [this] {
            ++prompts;
            return typed;
        };
        startup.passwordDialogs.wrongPasswordNotice = [this] { ++notices; };
    }
    // The user's remembered-passwords file, as the start-up finds it.
    std::string RememberedPath() const { return stateFolder / "mirvo/Mirvops"; }
    // The one beside the program, which is read but never written.
    std::string BesideProgramPath() const { return programFolder / kRememberedPasswordsName; }
    RememberedPasswordsFiles Files() const { return {BesideProgramPath(), RememberedPath()}; }
    bool Gate(const char* passwordLine) const {
        return PasswordGate(passwordLine, Files(), startup.passwordDialogs);
    }
    // Puts the user's file in place with these bytes.
    void PutRemembered(const std::string& bytes) const {
        MakeFolders(stateFolder / "mirvo");
        WriteBytes(RememberedPath(), bytes);
    }

    ScratchFolder programFolder;
    ScratchFolder stateFolder;
    // No test may remember a password in the home folder of whoever runs the tests.
    ScopedEnvironment stateHome{"XDG_STATE_HOME", stateFolder.path()};
    std::u16string typed;  // what the user types into the dialog; empty when cancelled
    int prompts = 0;
    int notices = 0;
    QuizStartup startup;
    std::unique_ptr<LoadedQuiz> quiz = std::make_unique<LoadedQuiz>();
};
