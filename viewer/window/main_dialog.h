// The viewer's main window (dialog 102): three text lines, the status line, the section
// list and the buttons of the drill.
#pragma once

#include <QIcon>

#include "platform/dialog/dialog.h"
#include "viewer/drill.h"

class QComboBox;

namespace viewer {

class CZandelDlg : public dialog::Dialog, public DrillWindow {
  public:
    explicit CZandelDlg(QWidget* parent = nullptr);
    ~CZandelDlg() override;

    bool UpdateData(bool saveAndValidate) override { return Dialog::UpdateData(saveAndValidate); }
    void SetButtonText(int controlId, std::u16string_view text) override;

    QIcon m_hIcon;
    QComboBox* m_sectionList = nullptr;

  protected:
    void DoDataExchange(dialog::DataExchange& dx) override;
    bool OnInitDialog() override;
    void done(int result) override;

  private:
    void FillSectionList();
    // Gives the control the name that screen readers say: by its id for a text line, by
    // its current text for a button.
    void NameForScreenReaders(int controlId);
};

}  // namespace viewer
