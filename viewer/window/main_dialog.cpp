#include "viewer/window/main_dialog.h"

#include <QAbstractButton>
#include <QComboBox>

#include <utility>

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

CZandelDlg::CZandelDlg(QuizStartup startup, QWidget* parent)
    : Dialog(kMainDialog, parent),
      m_hIcon(ProgramIcon()),
      m_startup(std::move(startup)),
      m_quiz(std::make_unique<QuizReader>()),
      m_drill(std::make_unique<Drill>(m_quiz->cards)) {
    SetMessageMap({
        {Notification::kClicked, kStepForwardButton, [this] { StepForward(*m_drill, *this); }},
        {Notification::kClicked, kPreviousSectionButton,
         [this] { PreviousSection(*m_drill, *this); }},
        {Notification::kClicked, kStepBackButton, [this] { StepBack(*m_drill, *this); }},
        {Notification::kClicked, kNextSectionButton, [this] { NextSection(*m_drill, *this); }},
        {Notification::kSelectionChange, kSectionList, [this] { JumpToSection(*m_drill, *this); }},
        {Notification::kClicked, kJumpButton, [this] { JumpToSection(*m_drill, *this); }},
        {Notification::kClicked, kHintButton, [this] { ShowHint(*m_drill, *this); }},
        {Notification::kClicked, kQaButton, [this] { ToggleQaMode(*m_drill, *this); }},
        {Notification::kClicked, kShuffleButton, [this] { CycleShuffleMode(*m_drill, *this); }},
    });
}

CZandelDlg::~CZandelDlg() {
    RemoveInputFilters();
}

void CZandelDlg::RemoveInputFilters() {
    m_inputFilters.reset();
}

void CZandelDlg::DoDataExchange(dialog::DataExchange& dx) {
    dialog::DDX_Text(dx, kLine1, m_line1);
    dialog::DDX_Text(dx, kLine2, m_line2);
    dialog::DDX_Text(dx, kLine3, m_line3);
    dialog::DDX_Control(dx, kSectionList, m_sectionList);
    dialog::DDX_CBIndex(dx, kSectionList, m_sectionIndex);
    dialog::DDX_Text(dx, kStatusLine, m_status);
}

void CZandelDlg::SetButtonText(int controlId, std::u16string_view text) {
    SetDlgItemText(controlId, QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    NameForScreenReaders(controlId);
}

void CZandelDlg::NameForScreenReaders(int controlId) {
    QWidget* control = GetDlgItem(controlId);
    if (control == nullptr) {
        return;
    }
    QString name = SpokenNameForLine(controlId);
    if (name.isEmpty() && qobject_cast<QAbstractButton*>(control) != nullptr) {
        name = SpokenNameForButtonText(GetDlgItemText(controlId));
    }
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
    QuizStartup startup = m_startup;
    startup.passwordDialogs = PasswordDialogsOf(*this, std::move(startup.passwordDialogs));
    LoadStartupQuiz(startup, *m_quiz);

    m_inputFilters = std::make_unique<InputFilters>();

    const std::u16string caption = Utf8ToDisplay(m_quiz->title);
    SetWindowText(QString::fromStdU16String(caption));

    StartDrill(*m_drill);
    FillSectionList();
    SetButtonText(resources::kQaButton, m_drill->state.qaMode == 1 ? u"QA" : u"AQ");
    ShowCards(*m_drill, *this);

    m_inputFilters->StepWith([this](bool forward) {
        forward ? StepForward(*m_drill, *this) : StepBack(*m_drill, *this);
    });
    return true;
}

void CZandelDlg::FillSectionList() {
    for (int section = 1; section <= SectionEntryCount(*m_drill); ++section) {
        m_sectionList->addItem(QString::fromStdU16String(SectionEntryText(section)));
    }
    m_sectionList->setCurrentIndex(
        m_sectionList->findText(QStringLiteral("SEC: 001"), Qt::MatchStartsWith));
}

void CZandelDlg::done(int result) {
    Dialog::done(result);
    RemoveInputFilters();
}

}  // namespace viewer
