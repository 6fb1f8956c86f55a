// The viewer's main window (dialog 102): three text lines, the status line, the section
// list and the buttons of the drill.
#pragma once

#include <QIcon>
#include <memory>

#include "core/quiz_loader.h"
#include "platform/dialog/dialog.h"
#include "viewer/drill.h"
#include "viewer/quiz_startup.h"

class QComboBox;

namespace viewer {

class InputFilters;

class CZandelDlg : public dialog::Dialog, public DrillWindow {
  public:
    // `startup`: the command line and the program's folder; password dialogs it leaves
    // empty are the window's own.
    explicit CZandelDlg(QuizStartup startup, QWidget* parent = nullptr);
    ~CZandelDlg() override;

    bool UpdateData(bool saveAndValidate) override { return Dialog::UpdateData(saveAndValidate); }
    void SetButtonText(int controlId, std::u16string_view text) override;

    QIcon m_hIcon;
    QComboBox* m_sectionList = nullptr;

    // The cards of the quiz the window loaded.
    const CardStore& cards() const { return m_quiz->cards; }
    // The keyboard and mouse filters while the window runs; null before its
    // initialisation and once it has ended.
    const InputFilters* inputFilters() const { return m_inputFilters.get(); }

  protected:
    void DoDataExchange(dialog::DataExchange& dx) override;
    bool OnInitDialog() override;
    void done(int result) override;

  private:
    void FillSectionList();
    void RemoveInputFilters();
    // Gives the control the name that screen readers say: by its id for a text line, by
    // its current text for a button.
    void NameForScreenReaders(int controlId);

    QuizStartup m_startup;
    std::unique_ptr<QuizReader> m_quiz;
    std::unique_ptr<Drill> m_drill;
    std::unique_ptr<InputFilters> m_inputFilters;
};

}  // namespace viewer
