/*
 * Connects the drill to its window: clicks and list choices go through the message map to the
 * drill functions, which get this window back to show their result. A quiz comes in either from
 * the start-up load in OnInitDialog or from a dropped file, and both pass through OfferAnotherQuiz
 * before ShowQuiz starts the drill. m_drill is made from the cards inside m_quiz, so a new quiz
 * needs a new drill. The input filters are installed in OnInitDialog and removed by done, or at
 * the latest by the destructor.
 */
#include "viewer/window/main_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <optional>

#include <utility>

#include "core/text_convert.h"
#include "platform/dialog/data_exchange.h"
#include "viewer/quiz_startup.h"
#include "viewer/window/input_filters.h"
#include "viewer/window/opening_message.h"
#include "viewer/window/password_dialog.h"
#include "viewer/window/program_icon.h"
#include "viewer/window/spoken_names.h"
#include "viewer/window/viewer_templates.h"

namespace viewer {

using namespace resources;
using dialog::Notification;

namespace {

// The one local file that a drag carries; nothing for anything else.
std::optional<std::string> DroppedFile(const QMimeData* data) {
    // The size test comes before constFirst(), which needs a list that is not empty. Two files
    // dragged together give size 2 and so count as nothing.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().constFirst().isLocalFile()) {
        return std::nullopt;
    }
    return data->urls().constFirst().toLocalFile().toStdString();
}

}  // namespace

// Members are initialised in the order the class declares them, so m_quiz exists before m_drill
// takes its cards. The quiz is still empty here; OnInitDialog later loads into this same object.
CZandelDlg::CZandelDlg(QuizStartup startup, QWidget* parent)
    : Dialog(kMainDialog, parent),
      m_hIcon(ProgramIcon()),
      m_startup(std::move(startup)),
      m_quiz(std::make_unique<LoadedQuiz>()),
      m_drill(std::make_unique<Drill>(m_quiz->cards)) {
    // The handlers look up m_drill at the moment of the click, so they keep working after a
    // dropped quiz has replaced it.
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
    setAcceptDrops(true);
    // The read-only lines would take a drop for themselves and refuse it.
    for (const int line : {kLine1, kLine2, kLine3, kStatusLine}) {
        GetDlgItem(line)->setAcceptDrops(false);
    }
}

CZandelDlg::~CZandelDlg() {
    // Covers a window destroyed without done() having run; after done() the pointer is already
    // null and this does nothing.
    RemoveInputFilters();
}

void CZandelDlg::RemoveInputFilters() {
    m_inputFilters.reset();
}

void CZandelDlg::DoDataExchange(dialog::DataExchange& dx) {
    dialog::DDX_Text(dx, kLine1, m_line1);
    dialog::DDX_Text(dx, kLine2, m_line2);
    dialog::DDX_Text(dx, kLine3, m_line3);
    // Binds m_sectionList, which starts as null. FillSectionList uses it unchecked, so an exchange
    // has to run before ShowQuiz.
    dialog::DDX_Control(dx, kSectionList, m_sectionList);
    dialog::DDX_CBIndex(dx, kSectionList, m_sectionIndex);
    dialog::DDX_Text(dx, kStatusLine, m_status);
}

void CZandelDlg::SetButtonText(int controlId, std::u16string_view text) {
    SetDlgItemText(controlId, QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    // The spoken name is derived from the text the button shows, so it is refreshed after the text
    // is set.
    NameForScreenReaders(controlId);
}

void CZandelDlg::NameForScreenReaders(int controlId) {
    QWidget* control = GetDlgItem(controlId);
    if (control == nullptr) {
        return;
    }
    // A name fixed by the id wins; only a button without one is named by its text. When both come
    // out empty, the accessible name is left as it was.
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

    // The password prompt, "wrong password." and why nothing opened appear here, before the
    // window is shown; later loads (a dropped file) ask the same way.
    m_startup.passwordDialogs = PasswordDialogsOf(*this, std::move(m_startup.passwordDialogs));
    // The result is not used: if the user declines, the window still opens, with an empty drill.
    OfferAnotherQuiz(LoadStartupQuiz(m_startup, *m_quiz), *m_quiz);

    // Until StepWith below hands over a function, the filters have no step to call, so Page Up,
    // Page Down and the wheel cannot move a drill that ShowQuiz has not started yet.
    m_inputFilters = std::make_unique<InputFilters>();
    ShowQuiz();
    m_inputFilters->StepWith([this](bool forward) {
        forward ? StepForward(*m_drill, *this) : StepBack(*m_drill, *this);
    });
    return true;
}

void CZandelDlg::SetQuizFileChooser(QuizFileChooser chooser) {
    m_quizFileChooser = chooser ? std::move(chooser) : QuizFileChooser(RunQuizFileDialog);
}

// A refused password counts as opened, since the gate has already told the user, so it ends the
// loop without a box and returns true. A chosen file that fails goes round again with its own
// reason.
bool CZandelDlg::OfferAnotherQuiz(QuizOpening opening, LoadedQuiz& quiz) {
    while (!opening.opened()) {
        // Before the window shows, a box of its own; over the window once it runs.
        QWidget* owner = isVisible() ? this : nullptr;
        if (dialog::MessageBox(owner, NotOpenedMessage(opening), dialog::MessageBoxButtons::kOk,
                               messageBoxAnswerer()) != dialog::kIdAction) {
            return false;
        }
        const std::optional<std::string> chosen =
            ChooseQuizFile(owner, ChooserFolderAfter(opening), m_quizFileChooser);
        if (!chosen) {
            return false;
        }
        opening = LoadChosenQuiz(m_startup, *chosen, quiz);
    }
    return true;
}

void CZandelDlg::OpenDroppedQuiz(const std::string& path) {
    // The quiz in the window stays unless the dropped one opens.
    auto dropped = std::make_unique<LoadedQuiz>();
    if (!OfferAnotherQuiz(LoadChosenQuiz(m_startup, path, *dropped), *dropped)) {
        return;
    }
    // This frees the old quiz, whose cards the old drill was made from, so the drill must be
    // replaced before anything uses it again.
    m_quiz = std::move(dropped);
    m_drill = std::make_unique<Drill>(m_quiz->cards);
    ShowQuiz();
}

void CZandelDlg::ShowQuiz() {
    const std::u16string caption = Utf8ToDisplay(m_quiz->title);
    SetWindowText(QString::fromStdU16String(caption));

    // The section list and the QA label below are read from the drill, so it is started before
    // them.
    StartDrill(*m_drill);
    FillSectionList();
    SetButtonText(resources::kQaButton, m_drill->state.qaMode == 1 ? u"QA" : u"AQ");
    // Fixed text, unlike the label above, so it has to agree with the shuffle mode of a freshly
    // started drill.
    SetButtonText(resources::kShuffleButton, u"N");
    ShowCards(*m_drill, *this);
}

void CZandelDlg::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers no drop to a widget that has not accepted the drag.
    if (DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void CZandelDlg::dragMoveEvent(QDragMoveEvent* event) {
    if (DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void CZandelDlg::dropEvent(QDropEvent* event) {
    // The path is copied out now because the mime data is not to be relied on after the drop
    // event, and the load runs later.
    const std::optional<std::string> path = DroppedFile(event->mimeData());
    if (!path) {
        return;
    }
    event->acceptProposedAction();
    // Once the drop has ended: the file manager that dragged the file waits for its end,
    // and the boxes of the load have loops of their own.
    QMetaObject::invokeMethod(
        this, [this, dropped = *path] { OpenDroppedQuiz(dropped); }, Qt::QueuedConnection);
}

void CZandelDlg::FillSectionList() {
    m_sectionList->clear();
    for (int section = 1; section <= SectionEntryCount(*m_drill); ++section) {
        m_sectionList->addItem(QString::fromStdU16String(SectionEntryText(section)));
    }
    // If no entry starts with this text, findText gives -1 and the list shows no selection.
    m_sectionList->setCurrentIndex(
        m_sectionList->findText(QStringLiteral("SEC: 001"), Qt::MatchStartsWith));
}

void CZandelDlg::done(int result) {
    Dialog::done(result);
    RemoveInputFilters();
}

}  // namespace viewer
