// The builder's application object: it runs the main window once and then ends.
#pragma once

namespace builder {

// What `Zandel --help` prints.
extern const char* const kZandelHelp;

class CZandelApp {
  public:
    // Names the program (the message boxes' caption), its version and its icon.
    static void ConfigureApplication();
    // Runs the main window modally; returns false so that the program ends with it.
    bool InitInstance();
};

}  // namespace builder
