// The dialog layer on its own: dialog units, tab order, data exchange, the message map
// and the default OK / Cancel handling, driven through the real window.
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <array>
#include <memory>

#include "platform/dialog/data_exchange.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_font.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog/qt_message_filter.h"

using namespace dialog;

namespace {

// Global because a Qt message handler is a plain function pointer and can't capture a local list.
// A test that reads it clears it first.
QStringList g_passedMessages;

void RecordMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_passedMessages.append(message);
}

// The numbers rise in the order of kControls below. Tests use them to look up widgets, to name
// expected focus targets and to key the message map.
constexpr int kFirstButton = 100;
constexpr int kNameEdit = 101;
constexpr int kNoteEdit = 102;
constexpr int kSecondButton = 103;
constexpr int kOptionBox = 104;
constexpr int kDisabledButton = 105;

// The order of the entries is part of what is tested, since both Tab and the arrow keys follow it.
// "first" comes before the label's kGroup flag and so forms a group alone; everything from the
// label down is the second group. The note field lacks kTabStop, so Tab passes it while the arrows
// still reach it. OK and Cancel are hidden, yet Enter and Escape must work with them. Moving an
// entry or changing a flag changes the expected focus paths below.
constexpr std::array kControls = {
    ControlTemplate{kFirstButton, ControlKind::kPushButton, "first", 10, 40, 40, 14, kTabStop},
    ControlTemplate{kIdStatic, ControlKind::kStatic, "name", 10, 8, 30, 10, kGroup},
    ControlTemplate{kNameEdit, ControlKind::kEdit, "", 45, 6, 80, 13, kBorder | kTabStop},
    ControlTemplate{kNoteEdit, ControlKind::kEdit, "", 45, 22, 80, 13, kReadOnly | kBorder},
    ControlTemplate{kSecondButton, ControlKind::kPushButton, "second", 60, 40, 40, 14, kTabStop},
    ControlTemplate{kOptionBox, ControlKind::kCheckBox, "option", 110, 40, 50, 10, kTabStop},
    ControlTemplate{kDisabledButton, ControlKind::kPushButton, "off", 10, 60, 30, 14,
                    kTabStop | kDisabled},
    ControlTemplate{kIdOk, ControlKind::kDefaultPushButton, "OK", 0, 0, 5, 5, kHidden},
    ControlTemplate{kIdCancel, ControlKind::kPushButton, "X", 6, 0, 5, 5, kHidden},
};

// The size of 170 by 80 and the positions in kControls are dialog units, which become pixels once
// the font is known.
constexpr DialogTemplate kTemplate{500, "sample",       170,      80, "MS UI Gothic",
                                   8,   kNoDialogStyle, kControls};

// A dialog with two exchanged values and two click counters, all public so that tests can compare
// them with the widgets. The starting values differ from an empty field and an unchecked box,
// which makes the first transfer to the controls visible.
class SampleDialog : public Dialog {
  public:
    SampleDialog() : Dialog(kTemplate) {
        // Only the first and second buttons have entries, so the counters stay at zero unless one
        // of these two is really pressed.
        SetMessageMap({
            {Notification::kClicked, kFirstButton, [this] { ++firstClicks; }},
            {Notification::kClicked, kSecondButton, [this] { ++secondClicks; }},
        });
    }
    QString name = QStringLiteral("initial");
    int option = 1;
    int firstClicks = 0;
    int secondClicks = 0;

  protected:
    // One list serves both directions: `dx` carries the direction that UpdateData was given, so a
    // value is named once for loading and saving.
    void DoDataExchange(DataExchange& dx) override {
        DDX_Text(dx, kNameEdit, name);
        DDX_Check(dx, kOptionBox, option);
    }
};

}  // namespace

// Each slot runs on a fresh SampleDialog that init creates and cleanup destroys, so focus, texts
// and counters start the same for every test and every data row. Slots ending in _data fill the
// table for the slot of the same name, which then runs once per row.
class DialogLayerTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<SampleDialog> m_dialog;

    QWindow* Window() const { return m_dialog->windowHandle(); }
    // Keys go to the window, not to a widget, so they take the real route through the dialog's key
    // handling to whatever has the focus. Set the focus before calling this.
    void TypeText(const char* text) const {
        for (; *text != '\0'; ++text) {
            QTest::keyClick(Window(), *text);
        }
    }

  private slots:
    // Create shows the dialog without blocking. Waiting for the window to be exposed matters
    // because key presses and focus checks depend on a window that is on screen; if the wait
    // fails, the test itself is skipped.
    void init() {
        m_dialog = std::make_unique<SampleDialog>();
        m_dialog->Create();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    void cleanup() { m_dialog.reset(); }

    // The horizontal result is units * 6 / 4 and the vertical one units * 13 / 8, rounded with
    // halves going up. One unit gives 1.5 and 1.625, both 2. Thirteen units give 19.5, so 20, and
    // 21.125, so 21. For 382 the vertical value is 620.75, so 621; cutting off the fraction would
    // give 620.
    void unitsRoundToTheNearestPixel_data() {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("horizontal");  // average char width 6
        QTest::addColumn<int>("vertical");    // char height 13
        QTest::newRow("zero") << 0 << 0 << 0;
        QTest::newRow("one unit rounds half up") << 1 << 2 << 2;
        QTest::newRow("a whole char") << 4 << 6 << 7;
        QTest::newRow("a whole line") << 8 << 12 << 13;
        QTest::newRow("window width") << 382 << 573 << 621;
        QTest::newRow("thirteen") << 13 << 20 << 21;
    }
    void unitsRoundToTheNearestPixel() {
        QFETCH(int, units);
        QFETCH(int, horizontal);
        QFETCH(int, vertical);
        const DialogBaseUnits base{6, 13};
        QCOMPARE(HorizontalUnitsToPixels(units, base), horizontal);
        QCOMPARE(VerticalUnitsToPixels(units, base), vertical);
    }

    // The expected pixels are computed from the font that the dialog really got, because the face
    // in the template may be absent on the machine. Fixed numbers would tie the test to one font.
    void controlsArePlacedFromTheFontMetrics() {
        const DialogBaseUnits base = BaseUnitsForFont(m_dialog->font());
        const QFontMetrics metrics(m_dialog->font());
        QCOMPARE(base.charHeight, metrics.height());
        QVERIFY(base.averageCharWidth > 0);
        QCOMPARE(m_dialog->BaseUnits().averageCharWidth, base.averageCharWidth);
        QCOMPARE(m_dialog->GetDlgItem(kNameEdit)->geometry(),
                 DialogUnitsToPixels(QRect(45, 6, 80, 13), base));
        QCOMPARE(m_dialog->size(),
                 QSize(HorizontalUnitsToPixels(170, base), VerticalUnitsToPixels(80, base)));
    }

    // The requested face is one that no system should have, which forces the fallback. The exact
    // family is compared only where the preferred fallback is installed; elsewhere it is enough
    // that the point size survives and another family was chosen.
    void fontFallsBackToAJapaneseGothicOrSans() {
        const QFont font = DialogFont("No Such Face 42", 8);
        QCOMPARE(font.pointSize(), 8);
        QVERIFY(font.family() != QStringLiteral("No Such Face 42"));
        if (QFontDatabase::families().contains(QString::fromUtf8(kJapaneseGothicFallback))) {
            QCOMPARE(font.family(), QString::fromUtf8(kJapaneseGothicFallback));
        }
    }

    // The list ends with the first button again to cover the wrap from the last tab stop to the
    // first. Between the option box and that wrap lie the disabled button and the two hidden ones,
    // which Tab must pass over.
    void tabVisitsTheTabStopsInTemplateOrder() {
        const std::array expected = {kFirstButton, kNameEdit, kSecondButton, kOptionBox,
                                     kFirstButton};
        // The first tab stop has the focus as soon as the dialog is shown, without any key.
        QCOMPARE(QApplication::focusWidget(), m_dialog->GetDlgItem(kFirstButton));
        for (std::size_t i = 1; i < expected.size(); ++i) {
            QTest::keyClick(Window(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), m_dialog->GetDlgItem(expected[i]));
        }
        // The focus is on the first button here, so going back once must wrap to the option box,
        // the last tab stop that can be reached.
        QTest::keyClick(Window(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), m_dialog->GetDlgItem(kOptionBox));
    }

    // The static "name" starts a second group: "first" is alone in the first one.
    void arrowsOnAButtonMoveWithinItsGroup_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("alone in its group") << kFirstButton << int(Qt::Key_Right) << kFirstButton;
        QTest::newRow("right to the next") << kSecondButton << int(Qt::Key_Right) << kOptionBox;
        QTest::newRow("down to the next") << kSecondButton << int(Qt::Key_Down) << kOptionBox;
        // The note field stands just before "second" in the template. Having no kTabStop keeps Tab
        // away from it but not the arrows.
        QTest::newRow("left onto a field without tab stop")
            << kSecondButton << int(Qt::Key_Left) << kNoteEdit;
        QTest::newRow("up from a check box") << kOptionBox << int(Qt::Key_Up) << kSecondButton;
        // From the option box the search passes the disabled button, hidden OK and hidden Cancel,
        // reaches the end of the group and starts over at the label. A label can't take the focus,
        // so it lands on the name field.
        QTest::newRow("wraps past disabled, hidden and label")
            << kOptionBox << int(Qt::Key_Right) << kNameEdit;
    }
    void arrowsOnAButtonMoveWithinItsGroup() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        m_dialog->GetDlgItem(from)->setFocus();
        QTest::keyClick(Window(), static_cast<Qt::Key>(key));
        QCOMPARE(QApplication::focusWidget(), m_dialog->GetDlgItem(to));
        // An arrow must move the focus without pressing the button it leaves or reaches.
        QCOMPARE(m_dialog->firstClicks + m_dialog->secondClicks, 0);
    }

    // Checks the initial load first, then edits both controls by hand, saves them, and finally
    // loads a changed member. UpdateData(true) goes from controls to members and UpdateData(false)
    // the other way, so neither side changes before its call.
    void dataExchangeRunsBothWays() {
        auto* edit = m_dialog->GetDlgItemAs<QLineEdit>(kNameEdit);
        auto* box = m_dialog->GetDlgItemAs<QCheckBox>(kOptionBox);
        QCOMPARE(edit->text(), QStringLiteral("initial"));
        QVERIFY(box->isChecked());
        edit->setFocus();
        // Puts the caret behind "initial", so that the typed characters are appended and don't
        // land elsewhere or replace a selection.
        QTest::keyClick(Window(), Qt::Key_End);
        TypeText("!x");
        QTest::mouseClick(box, Qt::LeftButton);
        m_dialog->UpdateData(true);
        QCOMPARE(m_dialog->name, QStringLiteral("initial!x"));
        QCOMPARE(m_dialog->option, 0);
        m_dialog->name = QStringLiteral("back");
        m_dialog->UpdateData(false);
        QCOMPARE(edit->text(), QStringLiteral("back"));
    }

    // Relies on the first button having the focus from the start: both keys must raise its
    // counter.
    void messageMapAndSpaceAndEnterPressTheFocusedButton() {
        QTest::keyClick(Window(), Qt::Key_Space);
        QCOMPARE(m_dialog->firstClicks, 1);
        QTest::keyClick(Window(), Qt::Key_Return);
        QCOMPARE(m_dialog->firstClicks, 2);
        // With a button focused, Enter presses that button and not the default OK, so the dialog
        // stays open.
        QVERIFY(m_dialog->isVisible());
        QTest::mouseClick(m_dialog->GetDlgItem(kSecondButton), Qt::LeftButton);
        QCOMPARE(m_dialog->secondClicks, 1);
        QTest::mouseClick(m_dialog->GetDlgItem(kDisabledButton), Qt::LeftButton);
        m_dialog->EnableWindow(kDisabledButton, true);
        QVERIFY(m_dialog->GetDlgItem(kDisabledButton)->isEnabled());
    }

    void enterOutsideAButtonRunsTheHiddenDefaultButton() {
        // The focus has to leave the first button, or Enter would press that one instead of OK.
        m_dialog->GetDlgItem(kNameEdit)->setFocus();
        QTest::keyClick(Window(), Qt::Key_End);
        TypeText("2");
        // Key_Enter is the key on the number pad; the button test above uses Key_Return, so both
        // keys are covered.
        QTest::keyClick(Window(), Qt::Key_Enter);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), kIdOk);
        // OK must save the controls before the dialog ends: "initial2" can come only from the
        // edited field, as the test never calls UpdateData itself.
        QCOMPARE(m_dialog->name, QStringLiteral("initial2"));
    }

    void escapeCloseBoxAndHiddenCancelEndWithoutTransfer_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("escape") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("hidden button 2") << 2;
    }
    // Three ways out must all end as Cancel. The "zz" typed first is an unsaved edit, and the
    // member still reading "initial" shows that it was dropped.
    void escapeCloseBoxAndHiddenCancelEndWithoutTransfer() {
        QFETCH(int, how);
        m_dialog->GetDlgItem(kNameEdit)->setFocus();
        TypeText("zz");
        if (how == 0) {
            QTest::keyClick(Window(), Qt::Key_Escape);
        } else if (how == 1) {
            m_dialog->close();
        } else {
            // Calls click() on the widget because a hidden button can't be hit with the mouse.
            m_dialog->GetDlgItemAs<QPushButton>(kIdCancel)->click();
        }
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), kIdCancel);
        QCOMPARE(m_dialog->name, QStringLiteral("initial"));
    }

    // The answerer takes the place of the real box: it receives what would be shown and its return
    // value becomes the result of ShowMessageBox. This lets a test run past a question that would
    // otherwise block. The caption isn't passed in, so it must default to the application name
    // that main sets.
    void messageBoxIsAnsweredThroughTheSeam() {
        QString seenCaption;
        QString seenText;
        m_dialog->SetMessageBoxAnswerer([&](const QString& caption, const QString& text) {
            seenCaption = caption;
            seenText = text;
            return kIdYes;
        });
        QCOMPARE(m_dialog->ShowMessageBox(QStringLiteral("Created."), MessageBoxButtons::kYesNo),
                 kIdYes);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(seenCaption, QCoreApplication::applicationName());
        QCOMPARE(seenText, QStringLiteral("Created."));
    }

    // The answerer can also take a ShownMessageBox, which carries the detail, the offered action
    // and the buttons that the two-string form has no room for.
    void messageBoxSeamSeesTheDetailAndTheOffer() {
        ShownMessageBox seen;
        m_dialog->SetMessageBoxAnswerer([&](const ShownMessageBox& box) {
            seen = box;
            return kIdAction;
        });
        const MessageBoxContent content{QStringLiteral("Created."),
                                        QStringLiteral("Written to /q/set1: e_set1.sqa"),
                                        QStringLiteral("Open folder")};
        QCOMPARE(m_dialog->ShowMessageBox(content), kIdAction);
        QCOMPARE(seen.caption, QCoreApplication::applicationName());
        QCOMPARE(seen.content.text, content.text);
        QCOMPARE(seen.content.detail, content.detail);
        QCOMPARE(seen.content.action, content.action);
        // The call names no buttons, so this pins the default of a single OK.
        QCOMPARE(seen.buttons, MessageBoxButtons::kOk);
    }

    // The real box: the detail shows beside the message, the offer is a button of its own,
    // and Enter and Escape close the box without taking the offer.
    void messageBoxShowsTheDetailAndTakesTheOfferOnlyWhenPressed_data() {
        QTest::addColumn<int>("key");  // 0: the offer's button is clicked
        QTest::addColumn<int>("answer");
        QTest::newRow("the offer") << 0 << kIdAction;
        QTest::newRow("Enter") << int(Qt::Key_Return) << kIdOk;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << kIdOk;
    }
    void messageBoxShowsTheDetailAndTakesTheOfferOnlyWhenPressed() {
        QFETCH(int, key);
        QFETCH(int, answer);
        QString shownDetail;
        // Queued before the box opens, because MessageBox doesn't return until the box is
        // answered. The box's own event loop runs this lambda, which finds the box as the active
        // modal widget and answers it from inside.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr && box->windowHandle() != nullptr);
            shownDetail = box->informativeText();
            QPushButton* offer = nullptr;
            // The box adds the offer's button itself and hands out no pointer to it, so its label
            // is the way to find it.
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QStringLiteral("Open folder"))
                    offer = qobject_cast<QPushButton*>(button);
            }
            QVERIFY(offer != nullptr);
            if (key == 0) {
                QTest::mouseClick(offer, Qt::LeftButton);
            } else {
                QTest::keyClick(box->windowHandle(), Qt::Key(key));
            }
            if (box->isVisible())
                box->done(-1);  // never leave the test waiting
        });
        const MessageBoxContent content{QStringLiteral("Created."),
                                        QStringLiteral("Written to /q/set1: e_set1.sqa"),
                                        QStringLiteral("Open folder")};
        // Blocks until the lambda above has closed the box. Enter and Escape both give kIdOk, so
        // an offer is taken only by a press on its own button.
        QCOMPARE(MessageBox(m_dialog.get(), content), answer);
        QCOMPARE(shownDetail, content.detail);
    }

    void qtRuntimeFolderNoteIsDroppedAndOtherMessagesPass() {
        // The recorder must be in place before the filter, because the filter passes messages on
        // to the handler it finds installed. In the other order the recorder would replace the
        // filter and get every message.
        const QtMessageHandler before = qInstallMessageHandler(RecordMessage);
        InstallQtMessageFilter();
        g_passedMessages.clear();
        qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'");
        // Begins like the dropped note but reports a real problem. It must pass, so the filter
        // can't go by the "QStandardPaths:" prefix alone.
        qWarning("QStandardPaths: wrong permissions on runtime directory /tmp/x");
        qDebug("a note");
        // Restored before the comparison, since a failing QCOMPARE leaves the function at once and
        // would keep the recorder installed for later tests.
        qInstallMessageHandler(before);
        QCOMPARE(g_passedMessages,
                 QStringList({QStringLiteral("QStandardPaths: wrong permissions on runtime "
                                             "directory /tmp/x"),
                              QStringLiteral("a note")}));
    }

    // Without a window manager nobody hands the keyboard back when a box closes.
    void keyboardReturnsToTheDialogWhenItsMessageBoxCloses() {
        // The window system gives the focus some time after the window appears, so this polls
        // instead of comparing once. It also makes sure that the dialog had the keyboard before
        // the box takes it.
        QTRY_COMPARE(QGuiApplication::focusWindow(), Window());
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box != nullptr && box->windowHandle() != nullptr);
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });
        QCOMPARE(MessageBox(m_dialog.get(), QStringLiteral("Created.")), kIdOk);
        QTRY_COMPARE(QGuiApplication::focusWindow(), Window());
        QCOMPARE(QApplication::activeWindow(), m_dialog.get());
    }
};

// The application object has to exist before any widget, and init creates the first one. The name
// is set before the tests run because the message box tests expect it as the caption. The result
// of qExec, nonzero on failures, becomes the exit status.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DialogLayerTest"));
    DialogLayerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialog_layer_test.moc"
