// A program folder of the test's own and stand-ins for the password dialog and the
// "wrong password." message.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"
#include "viewer/password_gate.h"
#include "viewer/quiz_startup.h"

class GateFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(programFolder.path().empty());
        SetProgramFolderForTesting(programFolder.path());
        SetPasswordPrompt([this] {
            ++prompts;
            return typed;
        });
        SetWrongPasswordNotice([this] { ++notices; });
    }
    void TearDown() override {
        SetProgramFolderForTesting("");
        SetPasswordPrompt(nullptr);
        SetWrongPasswordNotice(nullptr);
    }
    std::string RememberedPath() const { return programFolder / kRememberedPasswordsName; }

    ScratchFolder programFolder;
    std::u16string typed;  // what the user types into the dialog; empty when cancelled
    int prompts = 0;
    int notices = 0;
};
