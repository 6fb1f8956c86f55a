// The viewer program: runs the main window modally; the program ends with it.
#pragma once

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
    // Runs the main window; returns false so the program ends instead of waiting on.
    bool InitInstance();

    CZandelDlg* m_pMainWnd = nullptr;
};

extern CZandelApp theApp;

}  // namespace viewer
