// The viewer program: runs the main window modally; the program ends with it.
#pragma once

#include <string>
#include <vector>

namespace viewer {

inline constexpr const char* kProgramName = "Mirvo";
inline constexpr const char* kCompanyName = "none";
// What `Mirvo --help` prints.
extern const char* const kProgramHelp;

class CZandelDlg;

class CZandelApp {
  public:
    // Names the program, gives it its icon and version (needs a QApplication).
    static void DescribeProgram();
    // Runs the main window on `arguments` (the command line after the program's name);
    // returns false so the program ends instead of waiting on.
    bool InitInstance(std::vector<std::string> arguments);

    CZandelDlg* m_pMainWnd = nullptr;
};

}  // namespace viewer
