// The viewer's main window through its real window handle: buttons, the section list, the
// keyboard and mouse filters, closing, the empty start and the password prompt.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "platform/dialog/dialog_units.h"
#include "platform/dialog/drop_down_list.h"
#include "platform/dialog/message_box.h"
#include "viewer/drill.h"
#include "viewer/password_gate.h"
#include "viewer/quiz_startup.h"
#include "viewer/window/input_filters.h"
#include "viewer/window/main_dialog.h"
#include "viewer/window/password_dialog.h"
#include "viewer/window/quiz_file_chooser.h"
#include "viewer/window/viewer_app.h"
#include "viewer/window/viewer_templates.h"

using namespace viewer;
using namespace viewer::resources;

namespace {

// The build supplies the folder as a macro. OpenQuiz puts a slash and a file name after it, so the
// value needs no slash at its end.
const std::string kDataFolder = SQA_GUI_TEST_DATA;

// The first bytes of an e-book: a ZIP archive whose first entry is its mimetype.
constexpr char kBookStart[] = "PK\x03\x04\x14\0\0\0\0\0mimetypeapplication/epub+zip\nQA\n";

// Counts the events of chosen types that reach one object (after the application-wide
// filters have had their say), and which keys were pressed on it.
class EventSpy : public QObject {
  public:
    // Among the filters on one object the one installed last runs first, so the spy counts an
    // event before filters that were put on the same object earlier can stop it.
    explicit EventSpy(QObject* watched) : m_watched(watched) { watched->installEventFilter(this); }
    // The QPointer turns null when the watched object is destroyed, so a spy may outlive the
    // control it watches.
    ~EventSpy() override {
        if (m_watched != nullptr) {
            m_watched->removeEventFilter(this);
        }
    }
    // value() gives 0 for a type that never arrived and adds no entry, so a test can ask for any
    // type.
    int Count(QEvent::Type type) const { return m_counts.value(type); }
    // Releases are recorded as well as presses, so a key whose press was swallowed still shows up
    // here if its release got through.
    bool SawKey(int key) const { return m_keys.contains(key); }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        ++m_counts[event->type()];
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            m_keys << static_cast<QKeyEvent*>(event)->key();
        }
        // Returning false passes the event on, so watching an object does not change what it does.
        return false;
    }

  private:
    QPointer<QObject> m_watched;
    QHash<QEvent::Type, int> m_counts;
    QList<int> m_keys;
};

// Answers the password prompt once it is up and active: types `text`, then presses `key`.
// Records whether the masked field had the focus when typing began.
void AnswerPasswordPromptWith(const QString& text, Qt::Key key, bool* fieldHadFocus) {
    // The helper only starts a timer and returns. It has to be called before Open, because the
    // prompt comes up while Open is still running and holds it there until it is answered; the
    // timer fires inside that wait. `fieldHadFocus` is written then, so it must stay alive until
    // Open is back.
    auto* timer = new QTimer(qApp);
    // The lambda captures by copy and cannot change its copies, so the counter sits behind a
    // shared pointer that every tick reaches.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        // The cast also gives null when no modal widget is up or when another kind of dialog is.
        // The tick then does nothing and the next one looks again.
        auto* prompt = dynamic_cast<CDlgPs*>(QApplication::activeModalWidget());
        if (prompt == nullptr || prompt->windowHandle() == nullptr) {
            return;
        }
        auto* field = prompt->GetDlgItemAs<QLineEdit>(kPasswordField);
        // Only ticks that find the prompt without focus are counted. The first 199 of them wait;
        // the 200th, after about two seconds at 10 ms each, goes on regardless, so that a prompt
        // that never gets the focus ends in a failed check and not in a hang.
        if (!field->hasFocus() && ++*tries < 200) {
            return;
        }
        // Stopped before any key is sent, so that no further tick starts typing a second time
        // while the keys are handled. The timer is running this very lambda, hence deleteLater
        // instead of delete.
        timer->stop();
        timer->deleteLater();
        *fieldHadFocus = field->hasFocus() && field->echoMode() == QLineEdit::Password;
        for (const QChar c : text) {
            // The keys go to the prompt's window, not straight to the field, so they arrive only
            // if the window's own focus leads there.
            QTest::keyClick(prompt->windowHandle(), c.toLatin1());
        }
        QTest::keyClick(prompt->windowHandle(), key);
        if (prompt->isVisible()) {
            prompt->done(dialog::kIdCancel);  // never leave the test waiting
        }
    });
    timer->start(10);
}

}  // namespace

// Each slot is one test, and a slot ending in _data supplies the rows for the test of the same
// name. Qt Test calls init and cleanup around every test and every row, on this one object. A test
// first sets up what Open will ask for (m_answers, m_chosen, the password timer), since start-up
// boxes and prompts are answered before Open returns; then it calls Open or OpenQuiz, sends input
// to the window and compares what the controls show.
class ViewerWindowTest : public QObject {
    Q_OBJECT

  private:
    // Handed to the window as the program's own folder. It starts empty, so start-up can find
    // there only what a test has written into it.
    std::unique_ptr<QTemporaryDir> m_programFolder;
    // Where the window's start-up remembers passwords (XDG_STATE_HOME), never the home
    // folder of whoever runs the tests.
    std::unique_ptr<QTemporaryDir> m_stateFolder;
    // Null until Open runs, so the helpers below that reach into the window may be used only after
    // it.
    std::unique_ptr<CZandelDlg> m_window;
    // Each box as "caption: text", in the order shown, which lets a test compare all boxes of a
    // run in one go.
    QStringList m_messages;
    QList<dialog::MessageBoxContent> m_boxes;  // the same boxes, whole
    QList<int> m_answers;                      // the buttons pressed in turn; then OK
    QList<std::optional<QString>> m_chosen;    // the file dialog's answers; then cancel
    QStringList m_chooserFolders;              // where each file dialog opened

    // Input is sent to this handle and not to a control, so that the window picks the receiver
    // itself, by focus for keys and by position for the mouse, and the application-wide filters
    // see the event first. The handle exists only once the window has been created.
    QWindow* Window() const { return m_window->windowHandle(); }
    QString Text(int id) const { return m_window->GetDlgItemText(id); }
    QComboBox* SectionList() const { return m_window->GetDlgItemAs<QComboBox>(kSectionList); }

    // Both answerers are installed before Create, because a quiz that cannot be opened is reported
    // during it; a box without an answerer would have nobody to close it.
    void Open(std::vector<std::string> arguments) {
        m_window = std::make_unique<CZandelDlg>(
            QuizStartup{std::move(arguments), m_programFolder->path().toStdString(), {}});
        // "wrong password." and the window's other message boxes are answered here.
        m_window->SetMessageBoxAnswerer([this](const dialog::ShownMessageBox& box) {
            m_messages << box.caption + QStringLiteral(": ") + box.content.text;
            m_boxes << box.content;
            // An empty queue answers OK, which turns down the offer to choose a file, so tests
            // that queue nothing run through without a file dialog.
            return m_answers.isEmpty() ? dialog::kIdOk : m_answers.takeFirst();
        });
        m_window->SetQuizFileChooser([this](QFileDialog& chooser) -> std::optional<QString> {
            // What the user would see: a dialog for one existing file, quiz files first.
            if (chooser.windowTitle() != QStringLiteral("Choose a quiz file") ||
                chooser.fileMode() != QFileDialog::ExistingFile ||
                chooser.nameFilters().value(0) != QStringLiteral("Quiz files (*.sqa)")) {
                // The check macros return without a value, which this lambda cannot do. A wrongly
                // set up dialog therefore yields a path that names no quiz, and m_chooserFolders
                // gets no entry for it.
                return QStringLiteral("<chooser set up wrongly>");
            }
            m_chooserFolders << chooser.directory().absolutePath();
            return m_chosen.isEmpty() ? std::nullopt : m_chosen.takeFirst();
        });
        m_window->Create();
        // In a helper a failed QVERIFY leaves only the helper: the failure is recorded, but the
        // calling test carries on with its next line.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void OpenQuiz(const char* name) { Open({kDataFolder + "/" + name}); }

    QPoint CentreOf(int id) const {
        QWidget* control = m_window->GetDlgItem(id);
        // A control's rect is in its own coordinates. Mouse input goes to the window, so the
        // centre is mapped into the window's coordinates.
        return control->mapTo(m_window.get(), control->rect().center());
    }
    void Click(int id) { QTest::mouseClick(Window(), Qt::LeftButton, {}, CentreOf(id)); }
    // Wheel angles count in eighths of a degree, and 120 is one notch of a common mouse. A
    // negative angle turns the wheel towards the user, which steps forward: Turn(-120) on card 1
    // leads to card 2.
    void Turn(int angle, int overId = kLine1) {
        const QPointF at = CentreOf(overId);
        QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Window(), &wheel);
    }
    void Key(Qt::Key key, bool press, bool autoRepeat) {
        // keyClick has no way to mark a key as auto-repeated. simulateEvent does, and it sends
        // press and release separately, which the held-key test needs.
        QTest::simulateEvent(Window(), press, key, {}, QString(), autoRepeat);
    }
    QString Status() const { return Text(kStatusLine); }
    void WriteFile(const QString& name, const QByteArray& bytes) {
        QFile file(m_programFolder->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Where the window system delivers a drag at `at`: the control there, or the first of
    // its parents that takes drops.
    QWidget* DropTarget(QPoint at) const {
        // childAt gives null for a point on the bare window, and the climb ends in null when no
        // widget on the way up takes drops. In both cases the return line falls back to the window
        // itself if it takes drops, and otherwise reports that there is no target.
        QWidget* target = m_window->childAt(at);
        while (target != nullptr && !target->acceptDrops()) {
            target = target->parentWidget();
        }
        return target != nullptr ? target : (m_window->acceptDrops() ? m_window.get() : nullptr);
    }
    bool DragEnters(QPoint at, const QMimeData& data) {
        QWidget* target = DropTarget(at);
        if (target == nullptr) {
            return false;
        }
        // A drag event carries the position in the receiver's coordinates, so the point is mapped
        // from the window to the target.
        const QPoint local = target->mapFrom(m_window.get(), at);
        QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        return enter.isAccepted();
    }
    // Drags `path` from outside over `at` and drops it; false when the window refused it.
    bool Drop(QPoint at, const QString& path) {
        // Follows the order of a real drag: enter, move, drop. Each step is sent only if the one
        // before was accepted, so a refusal on entering means that no drop event is sent at all.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        if (!DragEnters(at, data)) {
            return false;
        }
        QWidget* target = DropTarget(at);
        const QPoint local = target->mapFrom(m_window.get(), at);
        QDragMoveEvent move(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(local), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // The window opens the file once the drop has ended.
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }
    // What a screen reader reads from the control, through the same interface it uses.
    QString Spoken(int id, QAccessible::Text kind) const {
        QAccessibleInterface* spoken =
            QAccessible::queryAccessibleInterface(m_window->GetDlgItem(id));
        // The placeholder makes a control without an accessible interface fail its comparison with
        // a readable value instead of crashing on null.
        return spoken != nullptr ? spoken->text(kind) : QStringLiteral("<not accessible>");
    }

  private slots:
    void init() {
        // All tests share this object, so whatever the last one queued or recorded has to go, or
        // an unused answer would be given to a box of the next test.
        m_boxes.clear();
        m_answers.clear();
        m_chosen.clear();
        m_chooserFolders.clear();
        m_programFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_programFolder->isValid());
        m_stateFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_stateFolder->isValid());
        // Has to be in place before a test opens the window, because a password accepted at
        // start-up is written below this folder.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_stateFolder->path()));
        m_messages.clear();
    }
    void cleanup() {
        // Qt Test also calls cleanup after a failed test. The window goes first, while both
        // folders and the environment variable are still there for it.
        m_window.reset();
        qunsetenv("XDG_STATE_HOME");
    }

    void programCarriesItsNameVersionAndMaker() {
        // Needs no window: these values come from DescribeProgram, which main calls before the
        // tests start.
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Mirvo"));
        QCOMPARE(QApplication::applicationVersion(), QStringLiteral("1.1.0.1"));
        QCOMPARE(QApplication::organizationName(), QStringLiteral("none"));
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    void opensOnTheQuizWithTheFirstCardAndFocusOnStepForward() {
        OpenQuiz("twenty_five.sqa");
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Twenty-five cards"));
        QCOMPARE(Text(kLine1), QString());
        QCOMPARE(Text(kLine2), QString());
        QCOMPARE(Text(kLine3), QStringLiteral("question01"));
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0001"));
        QCOMPARE(Text(kQaButton), QStringLiteral("QA"));
        QCOMPARE(Text(kShuffleButton), QStringLiteral("N"));
        QCOMPARE(QApplication::focusWidget(), m_window->GetDlgItem(kStepForwardButton));
        QCOMPARE(m_window->windowIcon().isNull(), false);
        // Both buttons exist without being shown. Enter and Escape still end the window with their
        // ids, as two later tests check.
        QVERIFY(!m_window->GetDlgItem(dialog::kIdOk)->isVisible());
        QVERIFY(!m_window->GetDlgItem(dialog::kIdCancel)->isVisible());
    }

    void tabVisitsTheButtonsThenLineTwo() {
        OpenQuiz("twenty_five.sqa");
        const std::vector<int> expected = {
            kNextSectionButton,     kHintButton,     kQaButton, kShuffleButton,
            kPreviousSectionButton, kStepBackButton, kLine2,    kStepForwardButton};
        for (const int id : expected) {
            QTest::keyClick(Window(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), m_window->GetDlgItem(id));
        }
        QTest::keyClick(Window(), Qt::Key_Space);  // presses ">", which has the focus
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0002"));
    }

    void buttonsRunTheDrill() {
        OpenQuiz("twenty_five.sqa");
        Click(kStepForwardButton);
        QCOMPARE(Text(kLine1), QStringLiteral("question01"));
        QCOMPARE(Text(kLine2), QStringLiteral("answer01"));
        QCOMPARE(Text(kLine3), QStringLiteral("question02"));
        Click(kNextSectionButton);
        QCOMPARE(Status(), QStringLiteral("SEC: 002 NO. 0011"));
        // Sections hold ten cards and the number counts through the whole quiz. Card 11 opens
        // section 2, so one step back crosses the border to card 10 and the section number falls
        // with it.
        Click(kStepBackButton);
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0010"));
        Click(kPreviousSectionButton);
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0001"));

        Click(kHintButton);
        Click(kHintButton);
        QCOMPARE(Text(kLine1), QStringLiteral("[HINT]"));
        QCOMPARE(Text(kLine2), QStringLiteral("answer01"));
        QCOMPARE(Text(kLine3), QStringLiteral("question01"));

        // Switching the direction also clears the hint, and the same card is now asked by its
        // answer.
        Click(kQaButton);
        QCOMPARE(Text(kQaButton), QStringLiteral("AQ"));
        QCOMPARE(Text(kLine1), QString());
        QCOMPARE(Text(kLine3), QStringLiteral("answer01"));
        for (const char* label : {"R10", "R40", "RALL", "N"}) {
            Click(kShuffleButton);
            QCOMPARE(Text(kShuffleButton), QString::fromLatin1(label));
        }
        QCOMPARE(Text(kLine3), QStringLiteral("answer01"));
    }

    void screenReadersHearANameForEveryControlWithACode_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        const struct {
            const char* row;
            int id;
            const char* text;
            const char* name;
        } rows[] = {
            {">", kStepForwardButton, ">", "Next card"},
            {"<", kStepBackButton, "<", "Previous card"},
            {">>", kNextSectionButton, ">>", "Next section"},
            {"<<", kPreviousSectionButton, "<<", "Previous section"},
            {"jump", kJumpButton, "\u2192", "Jump to section"},
            {"HINT", kHintButton, "HINT", "Hint"},
            {"QA", kQaButton, "QA", "Question first"},
            {"N", kShuffleButton, "N", "In order"},
            {"line 1", kLine1, "question01", "Last question"},
            {"line 2", kLine2, "answer01", "Last answer"},
            {"line 3", kLine3, "question02", "Next question"},
            {"status line", kStatusLine, "SEC: 001 NO. 0002", "Position"},
        };
        for (const auto& row : rows) {
            // The label of the jump button is an arrow outside Latin-1, so the texts are read as
            // UTF-8; the names are plain ASCII.
            QTest::newRow(row.row)
                << row.id << QString::fromUtf8(row.text) << QString::fromLatin1(row.name);
        }
    }
    void screenReadersHearANameForEveryControlWithACode() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QString, name);
        OpenQuiz("twenty_five.sqa");
        Click(kStepForwardButton);  // the three lines and the status line all hold text
        QCOMPARE(Spoken(id, QAccessible::Name), name);
        // What the window shows stays as it was; a line's text is also its value.
        QCOMPARE(Text(id), text);
        if (qobject_cast<QLineEdit*>(m_window->GetDlgItem(id)) != nullptr) {
            QCOMPARE(Spoken(id, QAccessible::Value), text);
        }
    }

    void spokenNamesFollowTheModeButtonsAsTheirTextsChange() {
        OpenQuiz("twenty_five.sqa");
        // The steps build on one another in a single window, so their order matters. Four shuffle
        // presses and two QA presses bring both buttons back to where they began.
        const struct {
            int id;
            const char* text;
            const char* name;
        } steps[] = {
            {kQaButton, "AQ", "Answer first"},
            {kShuffleButton, "R10", "Shuffled in tens"},
            {kShuffleButton, "R40", "Shuffled in forties"},
            {kShuffleButton, "RALL", "All shuffled"},
            {kShuffleButton, "N", "In order"},
            {kQaButton, "QA", "Question first"},
        };
        for (const auto& step : steps) {
            Click(step.id);
            QCOMPARE(Text(step.id), QString::fromLatin1(step.text));
            QCOMPARE(Spoken(step.id, QAccessible::Name), QString::fromLatin1(step.name));
        }
    }

    void sectionListJumpsAndKeepsItsChoice() {
        OpenQuiz("twenty_five.sqa");
        QComboBox* list = SectionList();
        // 25 cards in tens make three sections: 1 to 10, 11 to 20 and 21 to 25.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(2), QStringLiteral("SEC: 003"));
        QCOMPARE(list->currentIndex(), 0);
        list->setFocus();
        QTest::keyClick(Window(), Qt::Key_Down);
        QCOMPARE(Status(), QStringLiteral("SEC: 002 NO. 0011"));
        QTest::keyClick(Window(), Qt::Key_Down);
        QCOMPARE(Status(), QStringLiteral("SEC: 003 NO. 0021"));
        // Leads to card 22. The first "<<" then returns to the start of that section, card 21, and
        // the second to card 11. If "<<" went straight to the section before, two presses would
        // end at card 1.
        Click(kStepForwardButton);
        Click(kPreviousSectionButton);
        Click(kPreviousSectionButton);
        QCOMPARE(Status(), QStringLiteral("SEC: 002 NO. 0011"));
        // The buttons move the drill but leave the list on the entry last chosen, so list and
        // status line may differ. The jump button goes to that entry again without a change of
        // choice.
        QCOMPARE(list->currentText(), QStringLiteral("SEC: 003"));
        Click(kJumpButton);
        QCOMPARE(Status(), QStringLiteral("SEC: 003 NO. 0021"));
    }

    // 300 cards give 31 entries, far more than the template's dropped height holds.
    void sectionListDropsBelowItsFieldWithinTheTemplateHeight() {
        const QString quiz = m_programFolder->filePath(QStringLiteral("many.sqa"));
        QFile file(quiz);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("QAU Many cards\n\n");
        for (int card = 1; card <= 300; ++card) {
            file.write(QStringLiteral("q%1\na%1\n").arg(card).toUtf8());
        }
        // Closed before Open so that the buffered text is on disk when the quiz is read.
        file.close();
        Open({quiz.toStdString()});

        auto* list = dynamic_cast<dialog::DropDownList*>(m_window->GetDlgItem(kSectionList));
        QVERIFY(list != nullptr);
        // The dropped height is given in dialog units and depends on the window's font. It covers
        // the field and the list together, as the sum checked below shows.
        QCOMPARE(list->DroppedHeight(), dialog::VerticalUnitsToPixels(205, m_window->BaseUnits()));
        list->showPopup();
        QWidget* popup = list->view()->window();
        // The list opens in a window of its own, whose geometry can be relied on only once it is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        const QRect field(list->mapToGlobal(QPoint(0, 0)), list->size());
        const QRect dropped = popup->frameGeometry();
        // The list may open below the field or, where there is no room, above it. bottom() is the
        // last pixel row inside a rectangle, so the two may share one border row.
        QVERIFY2(dropped.top() >= field.bottom() || dropped.bottom() <= field.top(),
                 "the list covers its field");
        QVERIFY(field.height() + dropped.height() <= list->DroppedHeight());
        // Whole rows only, as the division rounds down. More than ten must fit, but fewer than the
        // 31 entries, so the list has to scroll.
        const int rows = dropped.height() / list->view()->sizeHintForRow(0);
        QVERIFY(rows > 10);
        QVERIFY(rows < list->count());
        list->hidePopup();
    }

    // The whole window is one group in template order, controls without a tab stop included.
    void arrowsMoveTheFocusThroughEveryVisibleControl_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        // Right and Down go forward in template order, Left and Up go back, and the ends are
        // joined: Left from the first button lands on the status line.
        QTest::newRow("> right") << kStepForwardButton << int(Qt::Key_Right) << kNextSectionButton;
        QTest::newRow("> left wraps to the status line")
            << kStepForwardButton << int(Qt::Key_Left) << kStatusLine;
        QTest::newRow("< right reaches the section list")
            << kStepBackButton << int(Qt::Key_Right) << kSectionList;
        QTest::newRow("-> down reaches line 1") << kJumpButton << int(Qt::Key_Down) << kLine1;
        QTest::newRow("QA up") << kQaButton << int(Qt::Key_Up) << kHintButton;
    }
    void arrowsMoveTheFocusThroughEveryVisibleControl() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        OpenQuiz("twenty_five.sqa");
        m_window->GetDlgItem(from)->setFocus();
        QTest::keyClick(Window(), static_cast<Qt::Key>(key));
        QCOMPARE(QApplication::focusWidget(), m_window->GetDlgItem(to));
        // Moving the focus must not step the drill.
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0001"));
    }

    void arrowsReachTheSectionListWhichThenChangesItsChoice() {
        OpenQuiz("twenty_five.sqa");
        m_window->GetDlgItem(kStepBackButton)->setFocus();
        QTest::keyClick(Window(), Qt::Key_Right);
        // The same key that moves the focus elsewhere changes the choice here, because the list
        // has the focus after Right.
        QTest::keyClick(Window(), Qt::Key_Down);
        QCOMPARE(SectionList()->currentText(), QStringLiteral("SEC: 002"));
        QCOMPARE(Status(), QStringLiteral("SEC: 002 NO. 0011"));
    }

    void keysOnTheSectionListActAsOnAListOfEntries_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("dropped");
        const QString first = QStringLiteral("SEC: 001");
        const QString second = QStringLiteral("SEC: 002");
        const QString start = QStringLiteral("SEC: 001 NO. 0001");
        const QString jumped = QStringLiteral("SEC: 002 NO. 0011");
        QTest::newRow("Right chooses the next")
            << QList<int>{Qt::Key_Right} << second << jumped << false;
        // Two steps right reach section 3, so the step back to section 2 is a real change and not
        // merely the first choice again.
        QTest::newRow("Left the previous")
            << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left} << second << jumped << false;
        QTest::newRow("Left at the first stays")
            << QList<int>{Qt::Key_Left} << first << start << false;
        QTest::newRow("Space does nothing") << QList<int>{Qt::Key_Space} << first << start << false;
        // A key and its modifiers travel in one int; the test takes them apart with
        // KeyboardModifierMask before it sends them.
        QTest::newRow("Alt+Up drops the list")
            << QList<int>{(Qt::AltModifier | Qt::Key_Up).toCombined()} << first << start << true;
    }
    void keysOnTheSectionListActAsOnAListOfEntries() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, entry);
        QFETCH(QString, status);
        QFETCH(bool, dropped);
        OpenQuiz("twenty_five.sqa");
        SectionList()->setFocus();
        for (const int key : keys) {
            QTest::keyClick(Window(), static_cast<Qt::Key>(key & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        }
        QCOMPARE(SectionList()->currentText(), entry);
        QCOMPARE(Status(), status);
        QCOMPARE(SectionList()->view()->isVisible(), dropped);
        // Closes the list that Alt+Up left open, so that no popup is up when the window is
        // destroyed.
        SectionList()->hidePopup();
    }

    void wheelOverTheSectionListAlsoChangesItsChoice() {
        OpenQuiz("twenty_five.sqa");
        // Two steps lead to card 3. If the turn over the list only stepped as it does elsewhere,
        // the status would read 0004; 0011 shows that it changed the entry.
        Click(kStepForwardButton);
        Click(kStepForwardButton);
        // The filter passes the turn on: the list moves to the next entry, which jumps.
        Turn(-120, kSectionList);
        QCOMPARE(SectionList()->currentText(), QStringLiteral("SEC: 002"));
        QCOMPARE(Status(), QStringLiteral("SEC: 002 NO. 0011"));
    }

    void keysOutsideTheTableNeverReachAControl_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("letter") << int(Qt::Key_A);
        QTest::newRow("digit") << int(Qt::Key_7);
        QTest::newRow("End") << int(Qt::Key_End);
        QTest::newRow("F4") << int(Qt::Key_F4);
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
        QTest::newRow("Shift") << int(Qt::Key_Shift);
        QTest::newRow("Control") << int(Qt::Key_Control);
    }
    void keysOutsideTheTableNeverReachAControl() {
        QFETCH(int, key);
        OpenQuiz("twenty_five.sqa");
        Click(kStepForwardButton);
        QWidget* line2 = m_window->GetDlgItem(kLine2);
        line2->setFocus();
        EventSpy spy(line2);
        int shortcutHits = 0;
        // Qt tries shortcuts before it delivers a key press to a widget, so the spy alone would
        // miss a key that got through as a shortcut.
        QShortcut shortcut(QKeySequence(key), m_window.get());
        connect(&shortcut, &QShortcut::activated, this, [&] { ++shortcutHits; });
        QTest::keyClick(Window(), static_cast<Qt::Key>(key));
        // With Alt as well, which for F4 is the usual key for closing a window; the window must
        // stay open.
        QTest::keyClick(Window(), static_cast<Qt::Key>(key), Qt::AltModifier);
        QVERIFY(!spy.SawKey(key));
        QCOMPARE(shortcutHits, 0);
        QVERIFY(m_window->isVisible());
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0002"));
        // A key of the table still gets through.
        QTest::keyClick(Window(), Qt::Key_Left);
        QVERIFY(spy.SawKey(Qt::Key_Left));
    }

    void pageDownStepsOncePerKeystrokeAndPerRepeat() {
        OpenQuiz("twenty_five.sqa");
        Key(Qt::Key_PageDown, true, false);
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0001"));  // not on the first press
        Key(Qt::Key_PageDown, false, false);
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0002"));  // on the release

        // Held down: the first press, three repeats (release/press pairs flagged as
        // repeats), then the real release.
        Key(Qt::Key_PageDown, true, false);
        // The drill stands at card 2 here. The three repeats lead to card 5, and the real release
        // below adds one more, card 6.
        for (int repeat = 0; repeat < 3; ++repeat) {
            Key(Qt::Key_PageDown, false, true);
            Key(Qt::Key_PageDown, true, true);
        }
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0005"));
        Key(Qt::Key_PageDown, false, false);
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0006"));

        QTest::keyClick(Window(), Qt::Key_PageUp);
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0005"));
        QCOMPARE(Text(kLine1), QStringLiteral("question04"));
    }

    void wheelStepsBothWaysAndRefreshesAtTheStart() {
        OpenQuiz("twenty_five.sqa");
        Turn(-120);
        Turn(-120);
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0003"));
        Turn(120);
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0002"));
        // Back to card 1, so that the next turn back has nowhere to go.
        Turn(120);
        Click(kHintButton);
        QCOMPARE(Text(kLine1), QStringLiteral("[HINT]"));
        Turn(120);  // cannot move, but clears the hint
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0001"));
        QCOMPARE(Text(kLine1), QString());
        QCOMPARE(Text(kLine2), QString());
    }

    void rightButtonPressIsDiscardedItsReleaseIsNot() {
        OpenQuiz("twenty_five.sqa");
        QWidget* line1 = m_window->GetDlgItem(kLine1);
        EventSpy spy(line1);
        // The second spy sits on the window handle, ahead of any control. It shows that the press
        // is stopped before the window sees it, while the release gets that far.
        EventSpy windowSpy(Window());
        QTest::mousePress(Window(), Qt::RightButton, {}, CentreOf(kLine1));
        QTest::mouseRelease(Window(), Qt::RightButton, {}, CentreOf(kLine1));
        QCOMPARE(spy.Count(QEvent::MouseButtonPress), 0);
        QCOMPARE(spy.Count(QEvent::ContextMenu), 0);
        QCOMPARE(windowSpy.Count(QEvent::MouseButtonPress), 0);
        QCOMPARE(windowSpy.Count(QEvent::MouseButtonRelease), 1);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        // A left click afterwards still reaches the line, so only the right button is held back
        // and the lone release leaves no button stuck.
        QTest::mouseClick(Window(), Qt::LeftButton, {}, CentreOf(kLine1));
        QCOMPARE(spy.Count(QEvent::MouseButtonPress), 1);
    }

    void escapeEndsTheWindowAndRemovesTheFilters() {
        OpenQuiz("twenty_five.sqa");
        QVERIFY(m_window->inputFilters() != nullptr);
        QTest::keyClick(Window(), Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), dialog::kIdCancel);
        // The filters work on the whole application, so any left behind would go on dropping input
        // meant for other windows.
        QVERIFY(m_window->inputFilters() == nullptr);
    }

    void enterEndsTheWindowThroughTheHiddenDefaultButton() {
        OpenQuiz("twenty_five.sqa");
        // A text line has the focus instead of a push button, so Return falls to the dialog's
        // default button, the hidden OK.
        m_window->GetDlgItem(kLine2)->setFocus();
        QTest::keyClick(Window(), Qt::Key_Return);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), dialog::kIdOk);
    }

    void startsEmptyWithoutAQuizFile() {
        // No argument and an empty program folder: start-up has nowhere to find a quiz. The drill
        // still has one section and shows card 1, stepping and hints change nothing, and the QA
        // button keeps working.
        Open({});
        QCOMPARE(m_window->windowTitle(), QString());
        QCOMPARE(Text(kLine1), QString());
        QCOMPARE(Text(kLine3), QString());
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0001"));
        QCOMPARE(SectionList()->count(), 1);
        QCOMPARE(SectionList()->currentText(), QStringLiteral("SEC: 001"));
        Click(kStepForwardButton);
        Click(kHintButton);
        QCOMPARE(Text(kLine1), QString());
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0001"));
        Click(kQaButton);
        QCOMPARE(Text(kQaButton), QStringLiteral("AQ"));
        // Said once, before the window showed; OK declined the offer.
        QCOMPARE(m_messages, QStringList{QStringLiteral("Mirvo: No quiz file to open.")});
        // The comparison above ends the test unless exactly one box came up, so index 0 exists
        // here.
        QCOMPARE(m_boxes[0].detail,
                 QStringLiteral("No quiz file was given, and the program's folder \"%1\" holds "
                                "none. Choose one, or drop a quiz file (.sqa) on the window.")
                     .arg(m_programFolder->path()));
        QCOMPARE(m_boxes[0].action, QStringLiteral("Choose quiz file\u2026"));
        QVERIFY(m_chooserFolders.isEmpty());
    }

    // A quiz that cannot be opened is said in a box with the reason standard error gives,
    // and the drill starts empty.
    void whyAQuizWasNotOpenedIsShown_data() {
        QTest::addColumn<QString>("given");  // in the program folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << QStringLiteral("quizzes") << QStringLiteral("Is a directory");
        QTest::newRow("a missing file")
            << QStringLiteral("nosuch.sqa") << QStringLiteral("No such file or directory");
        QTest::newRow("an e-book given by mistake")
            << QStringLiteral("capitals.epub")
            << QStringLiteral(
                   "a ZIP archive, such as an e-book, not a quiz file: Mirvo opens "
                   ".sqa files");
    }
    void whyAQuizWasNotOpenedIsShown() {
        QFETCH(QString, given);
        QFETCH(QString, reason);
        QVERIFY(QDir(m_programFolder->path()).mkdir(QStringLiteral("quizzes")));
        // The bytes contain zeros, so the length is passed explicitly; minus one leaves out the
        // terminator that the compiler adds to the literal.
        WriteFile(QStringLiteral("capitals.epub"), QByteArray(kBookStart, sizeof kBookStart - 1));
        const QString path = m_programFolder->filePath(given);
        Open({path.toStdString()});
        // arg with two values fills both places in one pass, so a percent sign in the path is not
        // taken for a placeholder.
        QCOMPARE(m_messages,
                 QStringList{
                     QStringLiteral("Mirvo: quiz file \"%1\" not loaded: %2.").arg(path, reason)});
        QCOMPARE(m_boxes[0].detail,
                 QStringLiteral("Choose another quiz file, or drop one (.sqa) on the window."));
        QCOMPARE(m_boxes[0].action, QStringLiteral("Choose quiz file\u2026"));
        QCOMPARE(m_window->windowTitle(), QString());
        QCOMPARE(Text(kLine3), QString());
        QCOMPARE(SectionList()->count(), 1);
        QVERIFY(m_window->isVisible());
    }

    // The offer opens the file dialog where the failed file lies; a chosen file that fails
    // too says why in turn, and the next one chosen opens.
    void theOfferOpensTheChosenQuizFile() {
        QVERIFY(QDir(m_programFolder->path()).mkdir(QStringLiteral("quizzes")));
        const QString folder = m_programFolder->filePath(QStringLiteral("quizzes"));
        // Two boxes and two file dialogs, in turn: the folder fails, its box leads to the first
        // choice, which is missing, and the box for that leads to the second choice, which opens.
        // One answer too few would end with an empty drill.
        m_answers = {dialog::kIdAction, dialog::kIdAction};
        m_chosen = {folder + QStringLiteral("/nosuch.sqa"),
                    QString::fromStdString(kDataFolder + "/twenty_five.sqa")};
        Open({folder.toStdString()});
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages[1],
                 QStringLiteral("Mirvo: quiz file \"%1/nosuch.sqa\" not loaded: No such file or "
                                "directory.")
                     .arg(folder));
        // The first dialog opens in the folder that was given as the quiz, the second in the
        // folder of the missing file, and here these are the same.
        QCOMPARE(m_chooserFolders, QStringList({folder, folder}));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Twenty-five cards"));
        QCOMPARE(Text(kLine3), QStringLiteral("question01"));
        QCOMPARE(SectionList()->count(), 3);
    }

    void aCancelledFileDialogStartsEmpty() {
        // m_chosen stays empty, so the file dialog is cancelled. Only one box is expected:
        // cancelling does not bring the offer back.
        m_answers = {dialog::kIdAction};
        Open({});
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_chooserFolders.size(), 1);
        QCOMPARE(m_window->windowTitle(), QString());
        QCOMPARE(Text(kLine3), QString());
    }

    // A wrong password for a chosen file leaves no second try: no offer follows it.
    void aChosenQuizWithAWrongPasswordGetsNoSecondTry() {
        bool fieldHadFocus = false;
        AnswerPasswordPromptWith(QStringLiteral("secret"), Qt::Key_Return, &fieldHadFocus);
        m_answers = {dialog::kIdAction};
        m_chosen = {QString::fromStdString(kDataFolder + "/locked.sqa")};
        Open({});
        QCOMPARE(m_messages, QStringList({QStringLiteral("Mirvo: No quiz file to open."),
                                          QStringLiteral("Mirvo: wrong password.")}));
        // The title appears although the password was refused; only the cards are withheld.
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Locked quiz"));
        QCOMPARE(Text(kLine3), QString());
    }

    // A file dragged from the file manager onto any part of the window, a text line
    // included, opens; a drop that cannot be opened says why and keeps the drill.
    void aDroppedQuizFileOpens() {
        Open({});
        // Removes the box about the empty start, so that the checks below see only what the drops
        // cause.
        m_messages.clear();
        QVERIFY(Drop(CentreOf(kLine2), QString::fromStdString(kDataFolder + "/twenty_five.sqa")));
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Twenty-five cards"));
        QCOMPARE(Text(kLine3), QStringLiteral("question01"));
        QCOMPARE(SectionList()->count(), 3);
        // A step and a shuffle mode give the drill a state of its own. The failed drop must keep
        // it and the last drop must reset it.
        Click(kStepForwardButton);
        Click(kShuffleButton);
        QCOMPARE(Text(kShuffleButton), QStringLiteral("R10"));

        // Whether a drag is accepted does not depend on the file being readable: a folder is taken
        // as a single local path and fails only when it is opened, so Drop returns true and a box
        // explains.
        QVERIFY(Drop(CentreOf(kStepForwardButton), m_programFolder->path()));
        QCOMPARE(m_messages,
                 QStringList{QStringLiteral("Mirvo: quiz file \"%1\" not loaded: Is a directory.")
                                 .arg(m_programFolder->path())});
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Twenty-five cards"));
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0002"));

        // The same file again: a new drill from its first card, in the file's order.
        QVERIFY(Drop(CentreOf(kLine1), QString::fromStdString(kDataFolder + "/twenty_five.sqa")));
        QCOMPARE(Status(), QStringLiteral("SEC: 001 NO. 0001"));
        QCOMPARE(Text(kShuffleButton), QStringLiteral("N"));
        QCOMPARE(Text(kLine3), QStringLiteral("question01"));
    }

    void aDragOfTextOrOfTwoFilesIsRefused() {
        OpenQuiz("twenty_five.sqa");
        QMimeData text;
        // A path sent as plain text carries no URL and so does not count as a file.
        text.setText(QStringLiteral("/tmp/x.sqa"));
        QVERIFY(!DragEnters(CentreOf(kLine2), text));
        QMimeData two;
        two.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.sqa")),
                     QUrl::fromLocalFile(QStringLiteral("/tmp/b.sqa"))});
        QVERIFY(!DragEnters(CentreOf(kLine2), two));
        QVERIFY(m_messages.isEmpty());
    }

    void passwordPromptAcceptsTheRightPassword() {
        bool fieldHadFocus = false;
        AnswerPasswordPromptWith(QStringLiteral("Secret"), Qt::Key_Return, &fieldHadFocus);
        OpenQuiz("locked.sqa");
        QVERIFY(fieldHadFocus);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Locked quiz"));
        QCOMPARE(Text(kLine3), QStringLiteral("q1"));
        // An accepted password is remembered below the state folder that init set, and not in the
        // program's folder.
        QVERIFY(QFile::exists(m_stateFolder->filePath(QStringLiteral("mirvo/Mirvops"))));
        QVERIFY(!QFile::exists(
            m_programFolder->filePath(QString::fromLatin1(kRememberedPasswordsName))));
    }

    void passwordPromptRefuses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        // One row sends a wrong password, the other types the right one but leaves with Escape.
        // Both must end with the same box, an empty drill and nothing remembered.
        QTest::newRow("wrong case") << QStringLiteral("secret") << int(Qt::Key_Return);
        QTest::newRow("escape") << QStringLiteral("Secret") << int(Qt::Key_Escape);
    }
    void passwordPromptRefuses() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        bool fieldHadFocus = false;
        AnswerPasswordPromptWith(typed, static_cast<Qt::Key>(key), &fieldHadFocus);
        OpenQuiz("locked.sqa");
        QVERIFY(fieldHadFocus);
        QCOMPARE(m_messages, QStringList{QStringLiteral("Mirvo: wrong password.")});
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Locked quiz"));
        QCOMPARE(Text(kLine3), QString());
        QCOMPARE(SectionList()->count(), 1);
        QVERIFY(!QFile::exists(m_stateFolder->filePath(QStringLiteral("mirvo/Mirvops"))));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Comes after the QApplication, which the icon needs, and before the tests, which expect the
    // program's name in the box captions.
    CZandelApp::DescribeProgram();
    ViewerWindowTest test;
    // qExec returns zero only if no test failed, so the result can serve as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "viewer_window_test.moc"
