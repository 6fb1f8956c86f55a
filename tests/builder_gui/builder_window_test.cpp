// The builder's window driven through real key and mouse events on the offscreen platform.
// Message boxes and the folder browser are answered through their seams.
#include <fcntl.h>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "builder/create_command.h"
#include "builder/window/create_runner.h"
#include "builder/window/folder_browser.h"
#include "builder/window/zandel_app.h"
#include "builder/window/zandel_dlg.h"
#include "builder/window/zandel_template.h"
#include "builder/write/create_lock.h"
#include "core/card_store.h"
#include "core/quiz_loader.h"
#include "platform/code_page.h"
#include "platform/dialog/message_box.h"
#include "platform/file_descriptor.h"
#include "tests/support/cards.h"
#include "viewer/password_gate.h"

namespace fs = std::filesystem;

using namespace builder;
using platform::FileDescriptor;

namespace {

// What a message box showed, kept for comparison after the box is gone. OpenWindow fills it by
// position, so the order of the fields must match the list there.
struct ShownMessage {
    QString caption;
    QString text;
    QString detail;
    QString action;
};

// The cards of tests/data/builder_gui/two_sources, in merge order, as UTF-8.
const std::vector<Card> kTwoSourcesCards = {
    {"France", "Paris"}, {"\xC3\x96sterreich", "Wien"}, {"C\xC3\xB4te d'Ivoire", "Yamoussoukro"},
    {"dog", "chien"},    {"cat", "\xE7\x8C\xAB"},
};

}  // namespace

// Qt Test calls the private slots: init and cleanup run around every data row, and a slot ending
// in _data supplies the rows of the test it is named after. A test copies a fixture, opens the
// window with OpenWindow, sends it events and then compares what the seams recorded in the members
// below. Answers for message boxes and browsers are queued before the click that needs them,
// because the click returns after the box or browser has been answered.
class BuilderWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowStartsAsTheTemplateSays();
    void folderFieldFilledFromExactlyOneArgument_data();
    void folderFieldFilledFromExactlyOneArgument();
    void tabToCreateAndSpaceWritesEveryOutput();
    void passwordOption_data();
    void passwordOption();
    void folderWithoutQuizFilesIsNotFound();
    void failedCreateIsReportedWithoutThePassword();
    void refusalsAreShownAndNothingIsWritten_data();
    void refusalsAreShownAndNothingIsWritten();
    void folderBrowserCancelAndChooseRules();
    void messagesSayWhyAndWhatWasWritten_data();
    void messagesSayWhyAndWhatWasWritten();
    void homeWithATrailingSlashJoinsWithOneSlash();
    void createdOffersToOpenTheFolder_data();
    void createdOffersToOpenTheFolder();
    void keysThatEndTheWindow_data();
    void keysThatEndTheWindow();
    void createThatWaitsSaysSoAndCanBeCancelled_data();
    void createThatWaitsSaysSoAndCanBeCancelled();

  private:
    // Copies a folder of tests/data/builder_gui (or of the examples) into the temporary
    // folder and returns the copy's path.
    std::string CopyFixture(const fs::path& source, const std::string& name);
    // Must come before Control, Edit, Click or TypeInto in a test, since m_window is null until
    // then.
    void OpenWindow(std::vector<std::string> arguments);
    QWidget* Control(int id) const { return m_window->GetDlgItem(id); }
    QLineEdit* Edit(int id) const { return m_window->GetDlgItemAs<QLineEdit>(id); }
    void Click(int id);
    void ClickPasswordCheckBox();
    void TypeInto(int id, const QString& text);

    // Declared before m_window, so that the folder also outlives the window when the members are
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<CZandelDlg> m_window;
    std::vector<ShownMessage> m_messages;
    std::vector<int> m_messageAnswers;  // the buttons pressed in turn; then OK
    std::vector<QString> m_openedFolders;
    bool m_folderOpens = true;  // whether the desktop shows a folder it is asked to
    // Where each browser opened, in order; a browser that was set up wrongly leaves no entry.
    std::vector<QString> m_browserDirectories;
    // Answers for the browsers in turn: a path is a choice, nullopt a cancel. Once the list is
    // empty, every further browser is cancelled.
    std::vector<std::optional<QString>> m_browserAnswers;
};

// Runs once before the first test, so the settings of the application are in place for every
// window; windowStartsAsTheTemplateSays reads the version back.
void BuilderWindowTest::initTestCase() {
    CZandelApp::ConfigureApplication();
}

// One test object serves all tests and rows, so whatever a row recorded, queued or switched is
// reset here. A new member that a test changes needs a line here too.
void BuilderWindowTest::init() {
    m_messages.clear();
    m_messageAnswers.clear();
    m_openedFolders.clear();
    m_folderOpens = true;
    m_browserDirectories.clear();
    m_browserAnswers.clear();
    // Each row gets an empty folder of its own; outputs from an earlier row could otherwise
    // satisfy a check for a written file.
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
}

// Runs after failed rows as well. The window goes first, while the folder it was working on still
// exists; resetting m_temp then deletes that folder with all that was created in it.
void BuilderWindowTest::cleanup() {
    m_window.reset();
    m_temp.reset();
}

// Tests create inside the copy, so the source data stays as it is. The outputs are named after the
// folder, which makes name matter: "set1" leads to e_set1.sqa. A name with a slash needs its
// parent folder made beforehand, because the copy creates just the last level. A failed copy
// throws.
std::string BuilderWindowTest::CopyFixture(const fs::path& source, const std::string& name) {
    const fs::path target = fs::path(m_temp->path().toStdString()) / name;
    fs::copy(source, target, fs::copy_options::recursive);
    return target.string();
}

void BuilderWindowTest::OpenWindow(std::vector<std::string> arguments) {
    m_window = std::make_unique<CZandelDlg>(std::move(arguments), CurrentDirectory());
    // The window's message boxes and folder browser are answered here, not by a user.
    m_window->SetMessageBoxAnswerer([this](const dialog::ShownMessageBox& box) {
        // Recorded before an answer is picked, so every box is counted, including those that get
        // the default answer.
        m_messages.push_back(
            {box.caption, box.content.text, box.content.detail, box.content.action});
        // With nothing queued the box is dismissed with OK, which is what most tests want and
        // keeps an unexpected second box from blocking the run.
        if (m_messageAnswers.empty())
            return dialog::kIdOk;
        // Each answer serves one box: with {kIdAction} queued, the first box gets its action
        // button and a second one gets OK.
        const int answer = m_messageAnswers.front();
        m_messageAnswers.erase(m_messageAnswers.begin());
        return answer;
    });
    m_window->SetFolderOpener([this](const QString& folder) {
        m_openedFolders.push_back(folder);
        // The return value tells the window whether the folder could be shown; false makes it
        // report the failure in another message.
        return m_folderOpens;
    });
    m_window->SetFolderBrowserRunner([this](QFileDialog& browser) -> std::optional<QString> {
        // What the user would see: a folders-only chooser titled "folder select".
        if (browser.windowTitle() != QStringLiteral("folder select") ||
            browser.fileMode() != QFileDialog::Directory ||
            !browser.testOption(QFileDialog::ShowDirsOnly)) {
            // Returning before the directory is recorded makes a wrong setup visible twice:
            // through this odd path and through a missing entry in m_browserDirectories.
            return QStringLiteral("<browser set up wrongly>");
        }
        m_browserDirectories.push_back(browser.directory().absolutePath());
        if (m_browserAnswers.empty()) {
            return std::nullopt;
        }
        // Both parts of the front entry are copied out before the erase, which destroys it.
        const QString answer = m_browserAnswers.front().value_or(QString());
        const bool cancelled = !m_browserAnswers.front().has_value();
        m_browserAnswers.erase(m_browserAnswers.begin());
        return cancelled ? std::nullopt : std::optional<QString>(answer);
    });
    // The seams are installed before the window is created, so no real box or browser can come up
    // in between.
    m_window->Create();
    // The key events of the tests go to the native window, so the test goes on once that window is
    // on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Clicks the centre of the control, which suits push buttons; the check box needs
// ClickPasswordCheckBox.
void BuilderWindowTest::Click(int id) {
    QWidget* button = Control(id);
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A check box can be wider than its label, and a click beyond the label need not toggle it. The
// style is therefore asked where the indicator is drawn, and the click goes to its centre.
void BuilderWindowTest::ClickPasswordCheckBox() {
    auto* box = m_window->GetDlgItemAs<QCheckBox>(kPasswordCheckId);
    QVERIFY(box != nullptr);
    QStyleOptionButton option;
    // subElementRect measures within the option's rectangle, so the option has to take the
    // geometry and state of the box first.
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// Replaces the whole content of a field as a user would. The field has to be enabled: a disabled
// one does not take the focus, and the check after the click fails. The last check also works for
// the password field, because text() gives the real text whatever the echo mode shows.
void BuilderWindowTest::TypeInto(int id, const QString& text) {
    QLineEdit* edit = Edit(id);
    QVERIFY(edit != nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), edit);
    // Typed through the window as keystrokes: Ctrl+A, then one key per character.
    QWindow* window = m_window->windowHandle();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    // With no characters to type, nothing would overwrite the selection, so the selected text is
    // deleted explicitly.
    if (text.isEmpty()) {
        QTest::keyClick(window, Qt::Key_Delete);
    }
    for (const QChar character : text) {
        // The event carries the character as text with no key code, so letters without a key of
        // their own, such as "ü" or "日", can be typed too.
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
    QCOMPARE(edit->text(), text);
}

void BuilderWindowTest::windowStartsAsTheTemplateSays() {
    OpenWindow({});
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Zandel"));
    // Equal minimum and maximum sizes mean that the window cannot be resized, which goes with the
    // missing maximize button below.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QVERIFY(m_window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!m_window->windowIcon().isNull());
    QCOMPARE(QApplication::applicationVersion(), QStringLiteral("1.1.0.1"));

    // The cancel button exists but is hidden; its id is still the result when Escape or the close
    // box ends the window, as keysThatEndTheWindow checks.
    QVERIFY(Control(dialog::kIdCancel)->isHidden());
    QCOMPARE(m_window->GetDlgItemText(dialog::kIdOk), QStringLiteral("close"));
    QCOMPARE(m_window->GetDlgItemText(kCreateButtonId), QStringLiteral("create"));
    QCOMPARE(m_window->GetDlgItemText(kBrowseButtonId), QStringLiteral("..."));
    // What a screen reader says for "...", and that the buttons with words keep them.
    const std::pair<int, QString> spokenNames[] = {
        {kBrowseButtonId, QStringLiteral("Choose folder")},
        {kCreateButtonId, QStringLiteral("create")},
        {dialog::kIdOk, QStringLiteral("close")},
    };
    for (const auto& [id, name] : spokenNames) {
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(Control(id));
        QVERIFY(spoken != nullptr);
        QCOMPARE(spoken->text(QAccessible::Name), name);
    }
    QCOMPARE(m_window->GetDlgItemText(kPasswordCheckId),
             QStringLiteral(".sqa file password (optional)"));
    QVERIFY(!m_window->GetDlgItemAs<QCheckBox>(kPasswordCheckId)->isChecked());
    // The password field starts disabled together with the unchecked box; checking the box is what
    // enables it.
    QVERIFY(!Edit(kPasswordEditId)->isEnabled());
    QCOMPARE(Edit(kPasswordEditId)->echoMode(), QLineEdit::Password);
    // "close" is the first tab stop and so has the focus.
    QCOMPARE(QApplication::focusWidget(), Control(dialog::kIdOk));
}

// Two or more arguments leave the field empty just as none does, rather than the first one being
// taken.
void BuilderWindowTest::folderFieldFilledFromExactlyOneArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("field");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("one") << QStringList{QStringLiteral("/home/ann/quiz/set1")}
                         << QStringLiteral("/home/ann/quiz/set1");
    QTest::newRow("one, not ASCII")
        << QStringList{QStringLiteral("/tmp/Übungen 日本")} << QStringLiteral("/tmp/Übungen 日本");
    QTest::newRow("two") << QStringList{QStringLiteral("/a"), QStringLiteral("/b")} << QString();
    QTest::newRow("three") << QStringList{QStringLiteral("/a"), QStringLiteral("/b"),
                                          QStringLiteral("/c")}
                           << QString();
}

void BuilderWindowTest::folderFieldFilledFromExactlyOneArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, field);
    std::vector<std::string> utf8;
    // The window takes its arguments as UTF-8 bytes, which toStdString yields; the row that is not
    // ASCII checks that they come back unchanged.
    for (const QString& argument : arguments) {
        utf8.push_back(argument.toStdString());
    }
    OpenWindow(utf8);
    QCOMPARE(Edit(kFolderEditId)->text(), field);
}

// Goes through a create with the keyboard alone. The folder comes from the argument, so the first
// Tab from "close" lands in a field that is already filled.
void BuilderWindowTest::tabToCreateAndSpaceWritesEveryOutput() {
    const std::string folder = CopyFixture(fs::path(SQA_EXAMPLES) / "vocab", "vocab");
    OpenWindow({folder});
    QWindow* window = m_window->windowHandle();

    // Tab order: "close", the folder field, "...", "create".
    const int expectedFocus[] = {kFolderEditId, kBrowseButtonId, kCreateButtonId};
    // Checking the focus after each Tab pins the order itself, not just that "create" is reached
    // in the end.
    for (int id : expectedFocus) {
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Control(id));
    }
    QTest::keyClick(window, Qt::Key_Space);

    QCOMPARE(m_messages.size(), std::size_t{1});
    QCOMPARE(m_messages[0].caption, QStringLiteral("Zandel"));
    QCOMPARE(m_messages[0].text, QStringLiteral("Created."));
    // The names follow the folder: "vocab" gives e_vocab.sqa, vocab.html and vocab.epub, and the
    // same name again inside epub/OEBPS.
    for (const char* output :
         {"e_vocab.sqa", "vocab.html", "vocab.epub", "epub/mimetype", "epub/META-INF/container.xml",
          "epub/OEBPS/vocab.opf", "epub/OEBPS/vocab.ncx"}) {
        QVERIFY2(fs::is_regular_file(fs::path(folder) / output), output);
    }
    // The busy indication is gone again, and the keyboard is where it was: Space creates
    // once more instead of pressing whatever button the focus fell back to.
    QVERIFY(m_window->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(m_window->isVisible());
    QCOMPARE(QApplication::focusWidget(), Control(kCreateButtonId));
    // This create finds the outputs of the first in place and must replace them without a
    // complaint, so a second "Created." is expected.
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(m_messages.size(), std::size_t{2});
    QCOMPARE(m_messages[1].text, QStringLiteral("Created."));
    QVERIFY(m_window->isVisible());
}

// An empty passwordLine means that the merged file must hold no password line at all. The row with
// two clicks types a password and then switches the option off, so the text is there but must not
// be used.
void BuilderWindowTest::passwordOption_data() {
    QTest::addColumn<int>("checkBoxClicks");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("passwordLine");  // legacy code page 1252
    QTest::newRow("never on") << 0 << QString() << QByteArray();
    QTest::newRow("on, then off before create") << 2 << QStringLiteral("secret") << QByteArray();
    // The expected bytes are split into two literals because a hex escape takes every hex digit
    // that follows: written together, \xDF and "e" would be read as one number.
    QTest::newRow("on") << 1 << QStringLiteral("Grüße")
                        << QByteArray(
                               "Gr\xFC\xDF"
                               "e");
}

// Follows a password from the window into the file and out again: the create writes it, then the
// viewer's own loader and gate read the merged file back.
void BuilderWindowTest::passwordOption() {
    QFETCH(int, checkBoxClicks);
    QFETCH(QString, typed);
    QFETCH(QByteArray, passwordLine);
    const std::string folder = CopyFixture(fs::path(SQA_TEST_DATA) / "two_sources", "set1");
    OpenWindow({folder});

    if (checkBoxClicks > 0) {
        ClickPasswordCheckBox();
        QVERIFY(Edit(kPasswordEditId)->isEnabled());
        TypeInto(kPasswordEditId, typed);
    }
    if (checkBoxClicks > 1) {
        ClickPasswordCheckBox();
        QVERIFY(!Edit(kPasswordEditId)->isEnabled());
        QCOMPARE(Edit(kPasswordEditId)->text(), typed);  // kept, though no longer used
    }
    // Each click toggles the option, so an odd count leaves it on: 0 and 2 clicks give false, 1
    // click gives true.
    QCOMPARE(m_window->m_passwordOn, checkBoxClicks % 2 == 1);
    Click(kCreateButtonId);
    QCOMPARE(m_messages.size(), std::size_t{1});
    QCOMPARE(m_messages[0].text, QStringLiteral("Created."));

    // The viewer opens the merged quiz file; its gate hears the password as typed.
    const RememberedPasswordsFiles remembered{
        {}, m_temp->filePath(QStringLiteral("state/Mirvops")).toStdString()};
    // Set by the second dialog callback and expected to stay false: the gate must accept the
    // password that was typed into the builder.
    bool refused = false;
    // The first callback plays the user of the viewer and answers with the same text that was
    // typed, as UTF-16.
    const PasswordDialogs dialogs{[typed] { return typed.toStdU16String(); },
                                  [&refused] { refused = true; }};
    std::vector<QByteArray> gateLines;
    const auto quiz = std::make_unique<QuizReader>();
    std::FILE* merged = std::fopen((folder + "/e_set1.sqa").c_str(), "rb");
    QVERIFY(merged != nullptr);
    // The gate is wrapped so that the line it is given is recorded first and then judged by the
    // real PasswordGate, whose result is passed on unchanged.
    const LoadResult loaded = LoadQuizFile(
        merged,
        [&gateLines, &remembered, &dialogs](const char* line) {
            gateLines.emplace_back(line);
            return PasswordGate(line, remembered, dialogs);
        },
        *quiz);

    QCOMPARE(loaded, LoadResult::kLoaded);
    QVERIFY(!refused);
    // Without a password the gate must not be called at all. With one it is called exactly once,
    // with the code page bytes: "Grüße" arrives as five bytes, not the seven of UTF-8.
    if (passwordLine.isEmpty()) {
        QVERIFY(gateLines.empty());
    } else {
        QCOMPARE(gateLines, std::vector<QByteArray>{passwordLine});
    }
    // The cards and their order are the same for every row, so the password option must not alter
    // what is merged.
    QVERIFY(CardsInStore(quiz->cards) == kTwoSourcesCards);
}

// Types the folder instead of passing it as an argument, so this also covers a create that uses
// the edited field.
void BuilderWindowTest::folderWithoutQuizFilesIsNotFound() {
    const std::string folder = CopyFixture(fs::path(SQA_TEST_DATA) / "no_quiz", "empty");
    OpenWindow({});
    TypeInto(kFolderEditId, QString::fromStdString(folder));
    Click(kCreateButtonId);
    QCOMPARE(m_messages.size(), std::size_t{1});
    QCOMPARE(m_messages[0].caption, QStringLiteral("Zandel"));
    QCOMPARE(m_messages[0].text, QStringLiteral("Not found."));
    // "Not found." has to come before anything is written: neither the epub folder nor a merged
    // file may appear.
    QVERIFY(!fs::exists(fs::path(folder) / "epub"));
    QVERIFY(!fs::exists(fs::path(folder) / "e_empty.sqa"));
}

// Makes the create fail after a password was typed, then looks at both the message and the disk.
void BuilderWindowTest::failedCreateIsReportedWithoutThePassword() {
    const std::string folder = CopyFixture(fs::path(SQA_TEST_DATA) / "two_sources", "blocked");
    // A file where the epub folder must go: root cannot write there either.
    std::FILE* blocker = std::fopen((folder + "/epub").c_str(), "w");
    QVERIFY(blocker != nullptr);
    std::fclose(blocker);
    OpenWindow({folder});
    ClickPasswordCheckBox();
    TypeInto(kPasswordEditId, QStringLiteral("hunter2"));
    Click(kCreateButtonId);

    QCOMPARE(m_messages.size(), std::size_t{1});
    const QString message = m_messages[0].text;
    QVERIFY2(!message.startsWith(QStringLiteral("Created.")), qPrintable(message));
    // The message has to name what stood in the way, here epub, while the next check keeps the
    // password out of it.
    QVERIFY2(message.contains(QStringLiteral("epub")), qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("hunter2")));
    // A create that fails on one output leaves no other behind: the merged quiz file must be
    // missing although nothing blocked its own name.
    QVERIFY(!fs::exists(fs::path(folder) / "e_blocked.sqa"));
    QVERIFY(m_window->isEnabled());
}

// The same Cyrillic text is used under two code pages: 1252 has no Cyrillic letters and refuses
// it, 1251 has them and takes it. With the option off the text is not judged, so 1252 creates as
// well.
void BuilderWindowTest::refusalsAreShownAndNothingIsWritten_data() {
    QTest::addColumn<QByteArray>("codePage");  // SQA_CODEPAGE for this row
    QTest::addColumn<bool>("passwordOn");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");  // a part of it; "Created." when it is taken
    const QString cyrillic = QStringLiteral("пароль");
    QTest::newRow("a password the code page cannot hold")
        << QByteArray("1252") << true << cyrillic
        << QStringLiteral("The password holds characters that the code page CP1252 cannot hold");
    QTest::newRow("the same text while the option is off")
        << QByteArray("1252") << false << cyrillic << QStringLiteral("Created.");
    QTest::newRow("the same password where the code page holds it")
        << QByteArray("1251") << true << cyrillic << QStringLiteral("Created.");
    QTest::newRow("an unknown code page")
        << QByteArray("no-such-page") << false << QString()
        << QStringLiteral(
               "SQA_CODEPAGE is set to \"no-such-page\", a code page that this system does not "
               "know.");
}

void BuilderWindowTest::refusalsAreShownAndNothingIsWritten() {
    QFETCH(QByteArray, codePage);
    QFETCH(bool, passwordOn);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // The page is set in the environment and in the platform code alike, so both agree for this
    // row before the window is opened.
    qputenv("SQA_CODEPAGE", codePage);
    platform::SetAnsiCodePage(codePage.toStdString());
    const std::string folder = CopyFixture(fs::path(SQA_TEST_DATA) / "two_sources", "set1");
    OpenWindow({folder});
    ClickPasswordCheckBox();
    TypeInto(kPasswordEditId, typed);
    // The text is typed while the option is on, since the field is disabled otherwise, and the
    // option is switched off afterwards. The field then still holds text that must be ignored.
    if (!passwordOn) {
        ClickPasswordCheckBox();
    }
    Click(kCreateButtonId);
    // Put back before the checks, because a failed check returns from the test and would leave its
    // code page to the rows that follow.
    qputenv("SQA_CODEPAGE", "1252");
    platform::SetAnsiCodePage("1252");

    QCOMPARE(m_messages.size(), std::size_t{1});
    QVERIFY2(m_messages[0].text.contains(message), qPrintable(m_messages[0].text));
    // The expected message also decides what must be on disk: "Created." needs both outputs to
    // exist, any other text needs both to be absent.
    const bool created = message == QStringLiteral("Created.");
    QCOMPARE(fs::exists(fs::path(folder) / "e_set1.sqa"), created);
    QCOMPARE(fs::exists(fs::path(folder) / "epub"), created);
    QVERIFY(m_window->isEnabled());
}

// Four browsers are opened in turn: cancelled, given a folder, cancelled again, and given a file.
// The field falls back to the last folder that was chosen in a browser, which is none after the
// first.
void BuilderWindowTest::folderBrowserCancelAndChooseRules() {
    const QString chosen =
        QString::fromStdString(CopyFixture(fs::path(SQA_TEST_DATA) / "two_sources", "chosen"));
    // The path of a quiz file inside the chosen folder: it exists but is no folder.
    const QString aFile = chosen + QStringLiteral("/capitals.sqa");
    OpenWindow({"/typed/as/argument"});
    ClickPasswordCheckBox();
    TypeInto(kPasswordEditId, QStringLiteral("pw"));

    // The first browser of the run opens on its own default, not on the argument;
    // cancelling it empties the field.
    Click(kBrowseButtonId);
    QCOMPARE(Edit(kFolderEditId)->text(), QString());
    // The remembered folder is empty too: neither the argument nor a cancelled browser counts as a
    // choice.
    QCOMPARE(m_window->lastFolder(), std::string());

    // One queued answer serves the next click; the click after the typed folder finds the queue
    // empty again and so is a cancel.
    m_browserAnswers = {chosen};
    Click(kBrowseButtonId);
    QCOMPARE(Edit(kFolderEditId)->text(), chosen);

    // A typed folder is not where the next browser opens; cancelling puts back the chosen.
    TypeInto(kFolderEditId, QStringLiteral("/somewhere/typed"));
    Click(kBrowseButtonId);
    QCOMPARE(Edit(kFolderEditId)->text(), chosen);

    // Something that is not a folder gives no path: the chosen folder stays.
    m_browserAnswers = {aFile};
    Click(kBrowseButtonId);
    QCOMPARE(Edit(kFolderEditId)->text(), chosen);

    // One entry per click also shows that every browser was set up rightly. Entries 2 and 3 come
    // after the choice and must both be the chosen folder, not "/somewhere/typed".
    QCOMPARE(m_browserDirectories.size(), std::size_t{4});
    QVERIFY(m_browserDirectories[0] != QStringLiteral("/typed/as/argument"));
    QCOMPARE(m_browserDirectories[2], chosen);
    QCOMPARE(m_browserDirectories[3], chosen);
    // Browsing leaves the typed password as it is.
    QCOMPARE(Edit(kPasswordEditId)->text(), QStringLiteral("pw"));
    QVERIFY(m_messages.empty());
}

// The field as an author types it: "~" for the home folder, or the quiz file for its folder.
void BuilderWindowTest::messagesSayWhyAndWhatWasWritten_data() {
    // The rows hold %1 because the temporary folder is not known until the test runs. In the
    // details it stands for the full home path, so "~" has to be expanded in messages.
    QTest::addColumn<QString>("typed");     // HOME is the temporary folder, %1 below
    QTest::addColumn<QString>("password");  // typed with the option on when not empty
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("action");
    const QString open = QStringLiteral("Open folder");
    const QString written = QStringLiteral(
        "Written to %1/quiz/capitals: e_capitals.sqa, capitals.html, capitals.epub and epub/.");
    QTest::newRow("~ typed") << QStringLiteral("~/quiz/capitals") << QString()
                             << QStringLiteral("Created.") << written << open;
    // With a password the detail gains a second line that names the outputs which stay readable
    // without it.
    QTest::newRow("~ typed, a password")
        << QStringLiteral("~/quiz/capitals") << QStringLiteral("pw") << QStringLiteral("Created.")
        << written + QStringLiteral(
                         "\nThe password protects only e_capitals.sqa: capitals.html, "
                         "capitals.epub and epub/ hold every card in clear.")
        << open;
    QTest::newRow("~ alone is the home folder, which holds no quiz file")
        << QStringLiteral("~") << QString() << QStringLiteral("Not found.")
        << QStringLiteral("%1: no quiz file (*.sqa) here: a create answers \"Not found.\"")
        << QString();
    QTest::newRow("~ typed, no such folder")
        << QStringLiteral("~/quiz/nosuch") << QString() << QStringLiteral("Not found.")
        << QStringLiteral("%1/quiz/nosuch: no folder here: a create answers \"Not found.\"")
        << QString();
    QTest::newRow("~name is no home folder, as in a shell without such a user")
        << QStringLiteral("~nosuchuser/quiz") << QString() << QStringLiteral("Not found.")
        << QStringLiteral("~nosuchuser/quiz: no folder here: a create answers \"Not found.\"")
        << QString();
    // Naming a quiz file does not select its folder: the create answers "Not found.", and the
    // detail explains what to give instead.
    QTest::newRow("a file instead of its folder")
        << QStringLiteral("%1/quiz/capitals/europe.sqa") << QString()
        << QStringLiteral("Not found.")
        << QStringLiteral(
               "%1/quiz/capitals/europe.sqa: a file, not a folder: give the folder that "
               "holds the quiz files; a create answers \"Not found.\"")
        << QString();
}

void BuilderWindowTest::messagesSayWhyAndWhatWasWritten() {
    QFETCH(QString, typed);
    QFETCH(QString, password);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QFETCH(QString, action);
    const QString home = m_temp->path();
    // The parent has to exist first, since CopyFixture creates just the last level of
    // "quiz/capitals".
    fs::create_directories(fs::path(home.toStdString()) / "quiz");
    const std::string folder =
        CopyFixture(fs::path(SQA_TEST_DATA) / "two_sources", "quiz/capitals");
    // After the rename no source is called capitals.sqa, so the name e_capitals.sqa can come from
    // nothing but the folder.
    fs::rename(fs::path(folder) / "capitals.sqa", fs::path(folder) / "europe.sqa");
    const QByteArray homeBefore = qgetenv("HOME");
    // "~" is resolved from HOME, so pointing it at the temporary folder keeps the test out of the
    // real home folder.
    qputenv("HOME", QFile::encodeName(home));
    OpenWindow({});
    // The placeholder is replaced in a copy, because the last check needs to know whether the row
    // itself began with "~".
    TypeInto(kFolderEditId, QString(typed).replace(QStringLiteral("%1"), home));
    if (!password.isEmpty()) {
        ClickPasswordCheckBox();
        TypeInto(kPasswordEditId, password);
    }
    Click(kCreateButtonId);
    // HOME is put back before the first check that could end the test, so later rows and tests see
    // the real value.
    qputenv("HOME", homeBefore);

    QCOMPARE(m_messages.size(), std::size_t{1});
    QCOMPARE(m_messages[0].caption, QStringLiteral("Zandel"));
    QCOMPARE(m_messages[0].text, text);
    QCOMPARE(m_messages[0].detail, QString(detail).replace(QStringLiteral("%1"), home));
    QCOMPARE(m_messages[0].action, action);
    // The merged file must exist exactly in the rows that say "Created."; the refused rows must
    // leave the fixture folder without it.
    QCOMPARE(fs::exists(fs::path(folder) / "e_capitals.sqa"), text == QStringLiteral("Created."));
    QVERIFY(m_openedFolders.empty());  // OK was pressed
    // The field keeps what was typed.
    QCOMPARE(Edit(kFolderEditId)->text().startsWith(QLatin1Char('~')), typed.startsWith('~'));
}

// With HOME as "/x/" and "~/nosuch" typed, the message must show "/x/nosuch" and not "/x//nosuch".
// The folder is missing on purpose, since that message repeats the joined path.
void BuilderWindowTest::homeWithATrailingSlashJoinsWithOneSlash() {
    const QByteArray homeBefore = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_temp->path() + QLatin1Char('/')));
    OpenWindow({});
    TypeInto(kFolderEditId, QStringLiteral("~/nosuch"));
    Click(kCreateButtonId);
    qputenv("HOME", homeBefore);
    QCOMPARE(m_messages.size(), std::size_t{1});
    QCOMPARE(m_messages[0].detail,
             m_temp->path() +
                 QStringLiteral("/nosuch: no folder here: a create answers \"Not found.\""));
}

void BuilderWindowTest::createdOffersToOpenTheFolder_data() {
    QTest::addColumn<bool>("opens");
    QTest::newRow("the desktop shows it") << true;
    QTest::newRow("nothing on the desktop shows folders") << false;
}

void BuilderWindowTest::createdOffersToOpenTheFolder() {
    QFETCH(bool, opens);
    // Set before the click, as the folder opener is called while the click is still being handled.
    m_folderOpens = opens;
    const std::string folder = CopyFixture(fs::path(SQA_TEST_DATA) / "two_sources", "set1");
    OpenWindow({folder});
    // Presses the action button on the first box. If a second box reports that nothing could be
    // opened, the queue is empty and that box gets OK.
    m_messageAnswers = {dialog::kIdAction};
    Click(kCreateButtonId);
    QCOMPARE(m_openedFolders, std::vector<QString>{QString::fromStdString(folder)});
    // Opening the folder adds no message when it works; when it fails, one more follows the
    // "Created." box.
    QCOMPARE(m_messages.size(), std::size_t{opens ? 1u : 2u});
    QCOMPARE(m_messages[0].text, QStringLiteral("Created."));
    if (!opens) {
        QCOMPARE(m_messages[1].text,
                 QStringLiteral("Cannot open \"%1\": the desktop has no program that shows "
                                "folders.")
                     .arg(QString::fromStdString(folder)));
    }
    // The window stays open in both cases, ready for another create.
    QVERIFY(m_window->isVisible());
}

// A key of 0 stands for the close box, which is no key; the test then closes the window directly.
void BuilderWindowTest::keysThatEndTheWindow_data() {
    QTest::addColumn<int>("focusId");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter in the folder field")
        << kFolderEditId << int(Qt::Key_Return) << dialog::kIdOk;
    QTest::newRow("Enter in the password field")
        << kPasswordEditId << int(Qt::Key_Return) << dialog::kIdOk;
    QTest::newRow("keypad Enter on the check box")
        << kPasswordCheckId << int(Qt::Key_Enter) << dialog::kIdOk;
    QTest::newRow("Escape") << kFolderEditId << int(Qt::Key_Escape) << dialog::kIdCancel;
    QTest::newRow("close box") << kFolderEditId << 0 << dialog::kIdCancel;
}

void BuilderWindowTest::keysThatEndTheWindow() {
    QFETCH(int, focusId);
    QFETCH(int, key);
    QFETCH(int, result);
    OpenWindow({"/some/folder"});
    // The password field cannot take the focus while it is disabled, so the option is switched on
    // first.
    if (focusId == kPasswordEditId) {
        ClickPasswordCheckBox();
    }
    Control(focusId)->setFocus();
    if (key == 0) {
        QVERIFY(m_window->close());
    } else {
        QTest::keyClick(m_window->windowHandle(), Qt::Key(key));
    }
    QVERIFY(!m_window->isVisible());
    // Enter ends the window with OK from whichever control has the focus, while Escape and the
    // close box both count as a cancel.
    QCOMPARE(m_window->result(), result);
    QVERIFY(m_messages.empty());
    // The folder is still in m_folder once the window has ended, after a cancel just as after OK.
    QCOMPARE(m_window->m_folder, std::string("/some/folder"));
}

void BuilderWindowTest::createThatWaitsSaysSoAndCanBeCancelled_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("cancelled") << true;
    QTest::newRow("the other create ends") << false;
}

// Another create of the same folder holds it: the window says at once that its create
// waits, goes on handling events meanwhile, and either gives up when the note's "Cancel"
// is clicked, writing nothing, or creates once the other create is done.
void BuilderWindowTest::createThatWaitsSaysSoAndCanBeCancelled() {
    QFETCH(bool, cancel);
    const std::string folder = CopyFixture(fs::path(SQA_EXAMPLES) / "vocab", "vocab");
    OpenWindow({folder});
    // The descriptor is kept until the end of the test; declared before the lock, it is also
    // destroyed after it.
    auto descriptor =
        std::make_unique<FileDescriptor>(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Taken before the click, so the window's create is certain to find the folder held. It sits
    // in a unique_ptr so that the timer can let go of it in the middle of the test.
    auto held =
        std::make_unique<Result<CreateLock>>(CreateLock::Take(descriptor->get(), folder, {}));
    QVERIFY(held->made());

    QString said;
    bool windowDisabled = false;
    int ticks = 0;
    // Click below does not return until the create has ended, so the waiting note can be seen and
    // answered just from an event that runs meanwhile. This timer provides that event.
    QTimer poll;
    poll.setInterval(10);
    // The lambda uses locals by reference, which holds because poll is declared after them and so
    // is destroyed before them.
    connect(&poll, &QTimer::timeout, this, [&] {
        ++ticks;
        QWidget* note = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String(kWaitingNoteName) && window->isVisible())
                note = window;
        }
        // The note may not be up yet; the next tick looks again.
        if (note == nullptr)
            return;
        // Stopped before the note is answered, so that the answer is given once.
        poll.stop();
        said = note->findChild<QLabel*>()->text();
        // Has to be read now: when Click returns, the create is over and the window is enabled
        // again.
        windowDisabled = !m_window->isEnabled();
        // Either the note is cancelled, with the lock still held so that the create cannot
        // succeed, or the lock is released and the waiting create may go ahead.
        if (cancel) {
            auto* button = note->findChild<QPushButton*>(QLatin1String(kWaitingCancelName));
            QCOMPARE(button->text(), QStringLiteral("Cancel"));
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            held.reset();
        }
    });
    // Started before the click, since the lines after it run too late to answer the note.
    poll.start();
    Click(kCreateButtonId);

    // If no note was ever visible, said is still empty and this check fails.
    QCOMPARE(said, QString::fromStdString("waiting for another create of \"" + folder + "\""));
    // Events went on while the create waited: the timer ran, and the window took no input.
    QVERIFY(ticks > 0);
    QVERIFY(windowDisabled);
    QCOMPARE(m_messages.size(), std::size_t{1});
    if (cancel) {
        QCOMPARE(m_messages[0].text,
                 QString::fromStdString("The create of \"" + folder +
                                        "\" was cancelled while it waited for another: nothing "
                                        "was written."));
        // The lock is still held at this point, and the cancelled create must not have written
        // beside it.
        QVERIFY(!fs::exists(fs::path(folder) / "epub"));
    } else {
        QCOMPARE(m_messages[0].text, QStringLiteral("Created."));
        QVERIFY(fs::is_regular_file(fs::path(folder) / "epub/OEBPS/vocab.opf"));
    }
    // Whichever way the wait ended, no note may stay visible, and the window and the cursor must
    // be back to normal.
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY(window->objectName() != QLatin1String(kWaitingNoteName) || !window->isVisible());
    QVERIFY(m_window->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// Supplies a main that creates the application object and runs the slots. The .moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(BuilderWindowTest)
#include "builder_window_test.moc"
