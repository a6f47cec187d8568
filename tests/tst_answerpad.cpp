/*
 * Drives the pop-up answer pad with focus changes, mouse clicks and key events on a small screen,
 * and checks what reaches the answer field. Qt Test calls init() and cleanup() around each test
 * function and each data row, so each starts with a fresh pad, a fresh screen and empty displays.
 * Tests that need the pad in service begin with serveAnswerField(), which moves the focus to the
 * narrow field; keys then fill four column displays, and confirm joins these into the focused
 * editor. The free functions behind the pad's layout are checked through data tables.
 */
#include "rules/answerpadrules.h"
#include "ui/inputpad.h"

#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// A small screen with an 80-pixel answer field, a wider line editor and a
// plain button, like the practice runner's answer area.
class AnswerScreen : public QWidget
{
public:
    AnswerScreen()
    {
        auto *layout = new QVBoxLayout(this);
        wide = new QLineEdit(this);
        // The widths tell the two line editors apart: focus on the 80-pixel field brings the pad
        // up, while focus on this one does not, as keysDoNothingWithoutAnswerField() checks.
        // Giving both the same width would defeat the tests that switch between them.
        wide->setFixedWidth(200);
        answer = new QLineEdit(this);
        answer->setFixedWidth(80);
        answer->setMinimumHeight(40);
        button = new QPushButton(QStringLiteral("next"), this);
        layout->addWidget(wide);
        layout->addWidget(answer);
        layout->addWidget(button);
    }
    QLineEdit *answer;
    QLineEdit *wide;
    QPushButton *button;
};

// Slots ending in _data fill the table that the slot of the same name reads row by row with
// QFETCH. The helpers stay outside the slots section, because Qt Test would run a private slot
// without arguments as a test.
class tst_answerpad : public QObject
{
    Q_OBJECT

private:
    // Finds a key by its object name. A misspelt name gives a null pointer, which the callers use
    // at once, so a renamed key shows up as a crash and not as a failed comparison.
    QPushButton *key(const char *name) { return pad->findChild<QPushButton *>(QLatin1String(name)); }
    // Focuses the wide editor first, so that the answer field gets a real focus change even if it
    // already had the focus. A failed QCOMPARE returns from this helper alone: the test is marked
    // as failed, but the calling function still runs on.
    void serveAnswerField()
    {
        screen->wide->setFocus();
        screen->answer->setFocus();
        QCOMPARE(QApplication::focusWidget(), screen->answer);
        QCOMPARE(pad->editorKind(), QStringLiteral("QLineEdit"));
    }

    // Both are created in init() and deleted in cleanup(), whereas env lives from initTestCase()
    // to cleanupTestCase().
    frmInput *pad = nullptr;
    AnswerScreen *screen = nullptr;
    std::unique_ptr<TestEnvironment> env;

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        QVERIFY(env->isValid());
    }
    void cleanupTestCase() { env.reset(); }
    void init()
    {
        pad = new frmInput(nullptr);
        // The arguments are the placement mode, the colour scheme and two font sizes, the first
        // for the keys and the second for labels such as labPY; colourSchemes() tells the sizes
        // apart with 12 and 9.
        pad->setKeyboardOptions(QStringLiteral("center"), QStringLiteral("black"), 10, 10);
        screen = new AnswerScreen;
        screen->show();
        QApplication::setActiveWindow(screen);
        // Keyboard focus goes to widgets of the active window, so without this wait the setFocus()
        // calls in the tests might not yet change QApplication::focusWidget().
        QVERIFY(QTest::qWaitForWindowActive(screen));
    }
    void cleanup()
    {
        delete screen;
        screen = nullptr;
        delete pad;
        pad = nullptr;
    }

    // Columns count from 0, although the row names count from 1. In these rows the suffix settles
    // the column: no suffix or _8 gives 0, _5 gives 1, _6 gives 2 and _7 gives 3. The btnClose
    // keys belong to no column and give -1.
    void columnOfKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("column");
        QTest::newRow("col1 zero") << "btn0_8" << 0;
        QTest::newRow("col1 nine") << "btn9" << 0;
        QTest::newRow("col1 dot") << "btnDot" << 0;
        QTest::newRow("col2 slash") << "btnOther12_5" << 1;
        QTest::newRow("col2 digit") << "btn3_5" << 1;
        QTest::newRow("col3 slash") << "btnOther12_6" << 2;
        QTest::newRow("col3 dot") << "btnDot_6" << 2;
        QTest::newRow("col4 zero") << "btn0_7" << 3;
        QTest::newRow("col4 dot") << "btnDot_7" << 3;
        QTest::newRow("confirm") << "btnClose_2" << -1;
        QTest::newRow("tip") << "btnClose_3" << -1;
    }
    void columnOfKey()
    {
        QFETCH(QString, name);
        QFETCH(int, column);
        QCOMPARE(answerPadColumnOf(name), column);
        // Every key of the grid exists on the pad under that name.
        if (column >= 0)
            QVERIFY(pad->findChild<QPushButton *>(name));
    }

    void placement_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QRect>("expected");
        const QPoint anchor(300, 421);
        // Half of 1920 - 407 is 756.5, expected as 757, and half of 1040 - 614 is 213. The bottom
        // mode takes the full width and starts at 1040 - 614 = 426, the control mode puts the top
        // left corner on the anchor, and an unknown or empty mode gives a null rectangle.
        QTest::newRow("center") << "center" << QRect(757, 213, 407, 614);
        QTest::newRow("bottom") << "bottom" << QRect(0, 1040 - 614, 1920, 614);
        QTest::newRow("control") << "control" << QRect(anchor, QSize(407, 614));
        QTest::newRow("unknown") << "left" << QRect();
        QTest::newRow("empty") << "" << QRect();
    }
    void placement()
    {
        QFETCH(QString, mode);
        QFETCH(QRect, expected);
        QCOMPARE(answerPadGeometry(mode, QSize(1920, 1040), QSize(407, 614), QPoint(300, 421)), expected);
    }

    void padSizeAndFlags()
    {
        QCOMPARE(pad->padSize(), QSize(407, 614));
        // The mask keeps the low 20 bits, so flags above them do not take part in the comparison.
        QCOMPARE(int(pad->windowFlags() & 0xfffff), 0x4080b);
        QVERIFY(!pad->isVisible());
        // isVisible() would be false for each child of a pad that is not shown. isHidden() tells
        // whether the key itself is hidden, so it is the check that means something here.
        QVERIFY(pad->findChild<QPushButton *>(QStringLiteral("btnClose"))->isHidden());
        const QList<QPushButton *> keys = pad->findChildren<QPushButton *>();
        QCOMPARE(keys.size(), 50);
        for (QPushButton *k : keys)
            QCOMPARE(k->focusPolicy(), Qt::NoFocus);
    }

    void colourSchemes()
    {
        // A pad of its own is needed, because init() has already given the shared one a scheme and
        // its style sheet is no longer empty.
        frmInput fresh;
        QVERIFY(fresh.styleSheet().isEmpty());
        fresh.setKeyboardOptions(QStringLiteral("center"), QStringLiteral("Black"), 10, 10);
        QVERIFY(fresh.styleSheet().isEmpty()); // names match exactly
        fresh.setKeyboardOptions(QStringLiteral("center"), QStringLiteral("blue"), 12, 9);
        const QString blue = fresh.styleSheet();
        QVERIFY(blue.startsWith(QStringLiteral(
            "QWidget#frmInput{background:qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,stop:0 #DEF0FE,stop:1 #C0DEF6);}")));
        QVERIFY(blue.contains(QStringLiteral("QLabel,QPushButton{color:#386487;}")));
        QVERIFY(
            blue.endsWith(QStringLiteral("selection-background-color:#C0DEF6;selection-color:#DEF0FE;}")));
        QCOMPARE(fresh.findChild<QPushButton *>(QStringLiteral("btn5"))->font().pointSize(), 12);
        QCOMPARE(fresh.findChild<QLabel *>(QStringLiteral("labPY"))->font().pointSize(), 9);
        // An unknown scheme name leaves the previous style sheet in place and does not clear it.
        fresh.setKeyboardOptions(QStringLiteral("center"), QStringLiteral("nosuch"), 10, 10);
        QCOMPARE(fresh.styleSheet(), blue);
    }

    void confirmWritesColumns_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("answer");
        // Confirm joins the columns from left to right, whatever the order of the clicks, and an
        // empty column adds nothing. In "four columns" the clicks go from right to left: 0 into
        // column 3, 9 into column 2, the dot into column 1 and 1 into column 0, which reads
        // "1.90". In "leading dot" column 0 stays empty, so the text starts with the dot.
        QTest::newRow("fraction") << QStringList{"btn1", "btnOther12_5", "btn4_6"} << "1/4";
        QTest::newRow("leading dot") << QStringList{"btnDot_5", "btn2_6", "btn5_7"} << ".25";
        QTest::newRow("last key of a column wins") << QStringList{"btn7", "btn3"} << "3";
        QTest::newRow("four columns") << QStringList{"btn0_7", "btn9_6", "btnDot_5", "btn1"} << "1.90";
        QTest::newRow("nothing") << QStringList{} << "";
    }
    void confirmWritesColumns()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, answer);
        serveAnswerField();
        QVERIFY(pad->isVisible());
        // The old text proves that confirm replaces the content: the row without keys must leave
        // the field empty.
        screen->answer->setText(QStringLiteral("old"));
        for (const QString &name : keys)
            QTest::mouseClick(pad->findChild<QPushButton *>(name), Qt::LeftButton);
        QTest::mouseClick(key("btnClose_2"), Qt::LeftButton);
        QCOMPARE(screen->answer->text(), answer);
        // The displays keep their characters and the pad stays.
        QCOMPARE(pad->columnText(0) + pad->columnText(1) + pad->columnText(2) + pad->columnText(3), answer);
        QVERIFY(pad->isVisible());
        // The field kept the focus: no key of the pad takes it.
        QCOMPARE(QApplication::focusWidget(), screen->answer);
    }

    void reEnterClearsAll()
    {
        serveAnswerField();
        QTest::mouseClick(key("btn2"), Qt::LeftButton);
        QTest::mouseClick(key("btnOther12_6"), Qt::LeftButton);
        QTest::mouseClick(key("btnClose_2"), Qt::LeftButton);
        // Column 0 holds "2" and column 2 holds "/", while the empty columns 1 and 3 leave no gap
        // in the text.
        QCOMPARE(screen->answer->text(), QStringLiteral("2/"));
        QTest::mouseClick(key("btnClose_4"), Qt::LeftButton);
        QCOMPARE(screen->answer->text(), QString());
        for (int c = 0; c < 4; ++c)
            QCOMPARE(pad->columnText(c), QString());
    }

    void keysDoNothingWithoutAnswerField()
    {
        screen->wide->setFocus();
        QCOMPARE(pad->editorKind(), QString());
        // click() triggers the button directly, so it works although the pad is hidden, where
        // simulated mouse events would not be a fair test.
        key("btn5")->click();
        key("btnClose_2")->click();
        QCOMPARE(pad->columnText(0), QString());
        QCOMPARE(screen->wide->text(), QString());
        QVERIFY(!pad->isVisible());
    }

    void focusFollowsFields()
    {
        serveAnswerField();
        QTest::mouseClick(key("btn8"), Qt::LeftButton);
        // A line editor of another width neither shows nor hides the pad,
        // but confirm then writes into it.
        screen->wide->setFocus();
        QVERIFY(pad->isVisible());
        QCOMPARE(pad->currentEditor(), screen->wide);
        QTest::mouseClick(key("btnClose_2"), Qt::LeftButton);
        QCOMPARE(screen->wide->text(), QStringLiteral("8"));
        QCOMPARE(screen->answer->text(), QString());
        // Any other widget hides it and ends the service.
        screen->button->setFocus();
        QVERIFY(!pad->isVisible());
        QCOMPARE(pad->editorKind(), QString());
        QCOMPARE(pad->currentEditor(), nullptr);
        // The displays survive.
        QCOMPARE(pad->columnText(0), QStringLiteral("8"));
    }

    void placedOnFocus()
    {
        pad->setKeyboardOptions(QStringLiteral("control"), QStringLiteral("black"), 10, 10);
        serveAnswerField();
        // height() is already the first row below the field, so the added 1 leaves one free row
        // between the field and the pad. The mode must be set before the focus arrives, since the
        // pad is placed at that moment.
        const QPoint below = screen->answer->mapToGlobal(QPoint(0, screen->answer->height() + 1));
        QCOMPARE(pad->pos(), below);
    }

    void modalDialogHidesPad()
    {
        serveAnswerField();
        QVERIFY(pad->isVisible());
        QDialog box;
        auto *ok = new QPushButton(QStringLiteral("ok"), &box);
        connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        bool seenHidden = false;
        // exec() blocks in its own event loop, so the check has to run from a timer inside that
        // loop. The result goes into seenHidden, because a QVERIFY in the lambda would return from
        // the lambda alone. Without accept() the loop would not end.
        QTimer::singleShot(0, &box, [&] {
            QApplication::setActiveWindow(&box);
            ok->setFocus();
            seenHidden = !pad->isVisible() && pad->editorKind().isEmpty();
            box.accept();
        });
        box.exec();
        QVERIFY(seenHidden);
    }

    void physicalKeys()
    {
        serveAnswerField();
        QTest::keyClick(screen->answer, '5');
        QCOMPARE(pad->columnText(0), QStringLiteral("5"));
        QCOMPARE(screen->answer->text(), QString());
        // Slash keys exist in columns 1 and 2, and the typed one goes to column 1. The dot typed
        // next goes to column 0 and replaces the 5, while a letter without a key passes through to
        // the field.
        QTest::keyClick(screen->answer, '/');
        QCOMPARE(pad->columnText(1), QStringLiteral("/"));
        QTest::keyClick(screen->answer, '.');
        QCOMPARE(pad->columnText(0), QStringLiteral("."));
        QTest::keyClick(screen->answer, 'a');
        QCOMPARE(screen->answer->text(), QStringLiteral("a"));
        // Caps Lock flips the case used for matching and is consumed.
        QTest::keyClick(screen->answer, Qt::Key_CapsLock);
        QCOMPARE(pad->letterCase(), QStringLiteral("max"));
        QTest::keyClick(screen->answer, Qt::Key_CapsLock);
        QCOMPARE(pad->letterCase(), QStringLiteral("min"));
        // A hidden pad lets every key through.
        screen->button->setFocus();
        screen->wide->setFocus();
        QVERIFY(!pad->isVisible());
        QTest::keyClick(screen->wide, '7');
        QCOMPARE(screen->wide->text(), QStringLiteral("7"));
    }

    void longPressRepeats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("repeats");
        // Being in column 0 is not enough to repeat: btn0_8 sits there too and fires once.
        QTest::newRow("btn5") << "btn5" << true;
        QTest::newRow("btn1") << "btn1" << true;
        QTest::newRow("btnDot") << "btnDot" << true;
        QTest::newRow("btn0_8") << "btn0_8" << false;
        QTest::newRow("btn5_5") << "btn5_5" << false;
        QTest::newRow("btnOther12_5") << "btnOther12_5" << false;
        QTest::newRow("btnDot_7") << "btnDot_7" << false;
    }
    void longPressRepeats()
    {
        QFETCH(QString, name);
        QFETCH(bool, repeats);
        QCOMPARE(answerPadKeyRepeats(name), repeats);
        serveAnswerField();
        QPushButton *held = pad->findChild<QPushButton *>(name);
        // The spy must exist before the press. A plain button emits clicked on release, so signals
        // that arrive while it is held come from the repeat.
        QSignalSpy clicks(held, &QPushButton::clicked);
        QTest::mousePress(held, Qt::LeftButton);
        QCOMPARE(pad->repeatActive(), repeats);
        if (repeats) {
            QCOMPARE(pad->repeatInterval(), 500);
            // Wait for the first repeat, then the pace is 30 ms.
            QVERIFY(clicks.wait(5000));
            QCOMPARE(pad->repeatInterval(), 30);
            QVERIFY(clicks.wait(5000));
            QVERIFY(clicks.count() >= 2);
        }
        QTest::mouseRelease(held, Qt::LeftButton);
        QVERIFY(!pad->repeatActive());
        // Counted after the release, so that a click emitted by the release itself is not mistaken
        // for a late repeat.
        const int afterRelease = clicks.count();
        // No repeat comes after the release: none is queued, none is timed.
        QVERIFY(settleQueuedEvents());
        QCOMPARE(clicks.count(), afterRelease);
        QVERIFY(!pad->repeatActive());
        // The next press starts again with the long first delay.
        if (repeats) {
            QTest::mousePress(held, Qt::LeftButton);
            QCOMPARE(pad->repeatInterval(), 500);
            QTest::mouseRelease(held, Qt::LeftButton);
        }
    }

    void destroyedFieldThenConfirm()
    {
        serveAnswerField();
        QTest::mouseClick(key("btn4"), Qt::LeftButton);
        delete screen; // the field's window goes away while the pad serves it
        screen = nullptr;
        // The pad must drop its reference when the field is destroyed; confirm and clear would
        // otherwise reach a deleted editor.
        QCOMPARE(pad->currentEditor(), nullptr);
        key("btnClose_2")->click();
        key("btnClose_4")->click();
        QCOMPARE(pad->columnText(0), QString());
        screen = new AnswerScreen; // for cleanup
    }

    void dragMovesPad()
    {
        serveAnswerField();
        const QPoint start = pad->pos();
        const QPoint inside(pad->width() - 5, pad->height() - 5);
        QTest::mousePress(pad, Qt::LeftButton, Qt::NoModifier, inside);
        // Built by hand so that the event carries the held left button and the same shift of (40,
        // 30) in local and global coordinates; the pad has to move by exactly that much.
        QMouseEvent move(QEvent::MouseMove, QPointF(inside + QPoint(40, 30)),
                         QPointF(pad->mapToGlobal(inside) + QPoint(40, 30)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(pad, &move);
        QTest::mouseRelease(pad, Qt::LeftButton, Qt::NoModifier, inside + QPoint(40, 30));
        QCOMPARE(pad->pos(), start + QPoint(40, 30));
    }
};

// Creates the application object before the first slot runs. The .moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_answerpad)
#include "tst_answerpad.moc"
