// The viewer's main window (dialog 102): three text lines, the status line, the section
// list and the buttons of the drill.
#pragma once

#include <QIcon>
#include <memory>

#include "platform/dialog/dialog.h"
#include "viewer/drill.h"
#include "viewer/quiz_startup.h"
#include "viewer/window/quiz_file_chooser.h"

class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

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
    // Replaces how the quiz file dialog is run (tests answer in the user's place); an empty
    // chooser restores the real dialog.
    void SetQuizFileChooser(QuizFileChooser chooser);

  protected:
    void DoDataExchange(dialog::DataExchange& dx) override;
    bool OnInitDialog() override;
    void done(int result) override;
    // A quiz file dropped on the window opens as one chosen in the file dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Says why `opening` opened nothing and offers the file dialog, until a quiz file
    // chosen there opens into `quiz` (true) or the user declines (false).
    bool OfferAnotherQuiz(QuizOpening opening, LoadedQuiz& quiz);
    void OpenDroppedQuiz(const std::string& path);
    // A drill of the quiz in m_quiz from its start, in the window.
    void ShowQuiz();
    void FillSectionList();
    void RemoveInputFilters();
    // Gives the control the name that screen readers say: by its id for a text line, by
    // its current text for a button.
    void NameForScreenReaders(int controlId);

    QuizStartup m_startup;
    std::unique_ptr<LoadedQuiz> m_quiz;
    std::unique_ptr<Drill> m_drill;
    std::unique_ptr<InputFilters> m_inputFilters;
    QuizFileChooser m_quizFileChooser = RunQuizFileDialog;
};

}  // namespace viewer
