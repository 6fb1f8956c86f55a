/*
 * Connects the drill to its window. Each button or list notification calls a drill function with
 * this dialog, and results come back through the text members that DoDataExchange moves to the
 * controls and through SetButtonText. OnInitDialog loads the quiz, starts the drill and shows the
 * cards before it lets the input filters reach the window. Closing or destroying the window takes
 * the filters away again.
 */
#include "viewer/window/main_dialog.h"

#include <QAbstractButton>
#include <QComboBox>

#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "core/text_convert.h"
#include "platform/dialog/data_exchange.h"
#include "viewer/quiz_startup.h"
#include "viewer/window/input_filters.h"
#include "viewer/window/password_dialog.h"
#include "viewer/window/program_icon.h"
#include "viewer/window/spoken_names.h"
#include "viewer/window/viewer_templates.h"

namespace viewer {

using namespace resources;
using dialog::Notification;

CZandelDlg::CZandelDlg(QWidget* parent) : Dialog(kMainDialog, parent), m_hIcon(ProgramIcon()) {
    SetMessageMap({
        {Notification::kClicked, kStepForwardButton, [this] { StepForward(*this); }},
        {Notification::kClicked, kPreviousSectionButton, [this] { PreviousSection(*this); }},
        {Notification::kClicked, kStepBackButton, [this] { StepBack(*this); }},
        {Notification::kClicked, kNextSectionButton, [this] { NextSection(*this); }},
        {Notification::kSelectionChange, kSectionList, [this] { JumpToSection(*this); }},
        {Notification::kClicked, kJumpButton, [this] { JumpToSection(*this); }},
        {Notification::kClicked, kHintButton, [this] { ShowHint(*this); }},
        {Notification::kClicked, kQaButton, [this] { ToggleQaMode(*this); }},
        {Notification::kClicked, kShuffleButton, [this] { CycleShuffleMode(*this); }},
    });
}

// Covers a window destroyed without done() having run. After done() the pointer is already null,
// so nothing is removed twice.
CZandelDlg::~CZandelDlg() {
    if (g_drillWindow == this) {
        RemoveInputFilters();
    }
}

void CZandelDlg::DoDataExchange(dialog::DataExchange& dx) {
    dialog::DDX_Text(dx, kLine1, m_line1);
    dialog::DDX_Text(dx, kLine2, m_line2);
    dialog::DDX_Text(dx, kLine3, m_line3);
    // FillSectionList uses m_sectionList without a null check, so an exchange must have run before
    // it.
    dialog::DDX_Control(dx, kSectionList, m_sectionList);
    dialog::DDX_CBIndex(dx, kSectionList, m_sectionIndex);
    dialog::DDX_Text(dx, kStatusLine, m_status);
}

void CZandelDlg::SetButtonText(int controlId, std::u16string_view text) {
    SetDlgItemText(controlId, QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    // A button's spoken name is looked up from its caption, so this must follow the new text:
    // "R10" becomes "Shuffled in tens".
    NameForScreenReaders(controlId);
}

void CZandelDlg::NameForScreenReaders(int controlId) {
    QWidget* control = GetDlgItem(controlId);
    if (control == nullptr) {
        return;
    }
    QString name = SpokenNameForLine(controlId);
    // Only buttons fall back to their caption; the section list matches neither case and gets no
    // name here.
    if (name.isEmpty() && qobject_cast<QAbstractButton*>(control) != nullptr) {
        name = SpokenNameForButtonText(GetDlgItemText(controlId));
    }
    // A caption without an entry leaves the earlier accessible name in place.
    if (!name.isEmpty()) {
        control->setAccessibleName(name);
    }
}

bool CZandelDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetIcon(m_hIcon);
    for (const dialog::ControlTemplate& control : kMainDialog.controls) {
        NameForScreenReaders(control.id);
    }

    // The password prompt and "wrong password." appear here, before the window is shown.
    InstallPasswordDialogs();
    LoadStartupQuiz();

    // The keyboard filter discards letters and digits whichever widget they are meant for, so it
    // goes in after loading, when the password has been typed.
    InstallInputFilters();

    // The converted title is left in the shared g_displayText, so it is read before anything else
    // is converted.
    Utf8ToDisplay(g_quizTitle);
    SetWindowText(QString::fromUtf16(g_displayText));

    StartDrill();
    FillSectionList();
    SetButtonText(resources::kQaButton, g_drillState.qaMode == 1 ? u"QA" : u"AQ");
    ShowCards(*this);

    // Set last: until then Page Up, Page Down and the wheel find a null window and cannot step a
    // drill that is still being set up.
    g_drillWindow = this;
    return true;
}

// Entries are numbered from 1 and appended, so a second call would list them twice. With no match
// findText gives -1, which leaves nothing selected.
void CZandelDlg::FillSectionList() {
    for (int section = 1; section <= SectionEntryCount(); ++section) {
        m_sectionList->addItem(QString::fromStdU16String(SectionEntryText(section)));
    }
    m_sectionList->setCurrentIndex(
        m_sectionList->findText(QStringLiteral("SEC: 001"), Qt::MatchStartsWith));
}

void CZandelDlg::done(int result) {
    Dialog::done(result);
    if (g_drillWindow == this) {
        RemoveInputFilters();
    }
}

}  // namespace viewer
