/*
 * Drives the answer pad from two application-wide hooks: focusChanged picks the field to serve and
 * places the pad, and the event filter sees mouse and key presses before their receivers do. A
 * column key only fills its display label; the field is written when the confirm key joins the
 * four labels, or emptied by the re-enter key. m_editorKind is the switch between these parts:
 * while it is empty, key clicks are ignored and a mouse press does not bring the pad back.
 */
#include "ui/inputpad.h"

#include "ui_inputpad.h"

#include "rules/answerpadrules.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace {
const int kFirstRepeatMs = 500;
const int kNextRepeatMs = 30;
const int kAnswerFieldWidth = 80;
} // namespace

frmInput::frmInput(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::frmInput)
{
    ui->setupUi(this);
    ui->btnClose->hide();
    displays[0] = ui->label;
    displays[1] = ui->label_2;
    displays[2] = ui->label_3;
    displays[3] = ui->label_4;

    // Keys that repeat while held.
    ui->btnDot->setProperty("btnOther", true);
    QPushButton *const digitKeys[] = {ui->btn1, ui->btn2, ui->btn3, ui->btn4, ui->btn5,
                                      ui->btn6, ui->btn7, ui->btn8, ui->btn9};
    for (QPushButton *key : digitKeys)
        key->setProperty("btnNum", true);

    dragging = false;
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        deskSize = screen->availableGeometry().size();
    // The size the form gave the pad, kept so that placePad starts from it each time and not from
    // an earlier placement.
    m_padSize = size();
    firstFocus = true;
    longPress = false;
    repeatTimer = new QTimer(this);
    connect(repeatTimer, &QTimer::timeout, this, &frmInput::reClicked);

    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        connect(button, &QPushButton::clicked, this, [this, button] { btn_clicked(button); });

    connect(qApp, &QApplication::focusChanged, this, &frmInput::focusChanged);
    qApp->installEventFilter(this);

    applyColorScheme();
    // close() therefore destroys the pad; stopServing hides it instead, so that it can serve the
    // next field.
    setAttribute(Qt::WA_DeleteOnClose);
}

frmInput::~frmInput()
{
    // Unhooked before ui goes, because eventFilter reads ui->btnClose for mouse presses anywhere
    // in the application.
    qApp->removeEventFilter(this);
    delete ui;
}

QString frmInput::columnText(int column) const
{
    if (column < 0 || column > 3)
        return QString();
    return displays[column]->text();
}

int frmInput::repeatInterval() const
{
    return repeatTimer->interval();
}

bool frmInput::repeatActive() const
{
    return repeatTimer->isActive();
}

// The colours and fonts change at once; the placement mode is only stored and counts from the next
// focus change, when placePad reads it.
void frmInput::setKeyboardOptions(const QString &placementMode, const QString &colorScheme,
                                  int buttonPointSize, int labelPointSize)
{
    m_placementMode = placementMode;
    m_colorScheme = colorScheme;
    m_buttonPointSize = buttonPointSize;
    m_labelPointSize = labelPointSize;
    applyColorScheme();

    const QString family = font().family();
    const QList<QPushButton *> keys = ui->widgetMain->findChildren<QPushButton *>();
    for (QPushButton *key : keys)
        key->setFont(QFont(family, m_buttonPointSize));
    const QList<QLabel *> labels = ui->widgetTop->findChildren<QLabel *>();
    for (QLabel *label : labels)
        label->setFont(QFont(family, m_labelPointSize));
}

// Replaces the whole style sheet, so a scheme applied later by setKeyboardOptions takes the place
// of these colours.
void frmInput::changeStyle(QString topColor, QString bottomColor, QString borderColor, QString textColor)
{
    setStyleSheet(answerPadStyle(topColor, bottomColor, borderColor, textColor));
}

void frmInput::applyColorScheme()
{
    const QString style = answerPadSchemeStyle(m_colorScheme);
    // A scheme without a style of its own leaves the present look alone.
    if (!style.isEmpty())
        setStyleSheet(style);
}

void frmInput::stopServing()
{
    // With the kind cleared too, btn_clicked drops key clicks until a field of the answer width
    // gets the focus again.
    m_currentEditor = nullptr;
    m_editorKind.clear();
    m_letterCase = QStringLiteral("min");
    hide();
}

void frmInput::focusChanged(QWidget *oldWidget, QWidget *nowWidget)
{
    // Focus moving onto the pad or its keys must not end the service, or the confirm key would
    // find no field to write to.
    if (!nowWidget || nowWidget == this || isAncestorOf(nowWidget))
        return;
    // A modal message box takes over: the pad gets out of its way. Checked
    // before the "focus from nowhere" rule below, because some platforms
    // switch windows through a moment without focus, and the pad (always on
    // top, blocked by the modal box) would otherwise cover the box.
    const auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (modal && modal->windowModality() == Qt::ApplicationModal) {
        firstFocus = false;
        stopServing();
        return;
    }
    // Focus from nowhere, as when the application becomes active again, changes nothing; only the
    // very first focus is let through, since it has no old widget either.
    if (!oldWidget && !firstFocus)
        return;
    firstFocus = false;

    if (auto *editor = qobject_cast<QLineEdit *>(nowWidget)) {
        m_currentEditor = editor;
        if (editor->frameGeometry().width() == kAnswerFieldWidth) {
            m_editorKind = QStringLiteral("QLineEdit");
            show();
        }
    } else {
        stopServing();
    }
    placePad(nowWidget);
}

void frmInput::placePad(QWidget *nowWidget)
{
    // The point just under the field's lower left corner, in screen coordinates: a field 30 px
    // high gives the local point (0, 31).
    const QPoint anchor = nowWidget->mapToGlobal(QPoint(0, nowWidget->height() + 1));
    const QRect target = answerPadGeometry(m_placementMode, deskSize, m_padSize, anchor);
    // Without a valid target the pad stays where it is, perhaps where the user dragged it.
    if (target.isValid())
        setGeometry(target);
}

void frmInput::btn_clicked(QPushButton *key)
{
    if (m_editorKind.isEmpty())
        return;
    if (!key)
        return;
    const QString name = key->objectName();
    const int column = answerPadColumnOf(name);
    // One choice per column: a second key of the same column overwrites the first, and the field
    // itself stays untouched until the confirm key.
    if (column >= 0) {
        QFont displayFont;
        displayFont.setPointSize(15);
        QLabel *display = displays[column];
        display->setFont(displayFont);
        display->setAlignment(Qt::AlignHCenter);
        display->setText(key->text());
    } else if (name == QLatin1String("btnClose_2")) {
        if (m_currentEditor)
            m_currentEditor->setText(answerPadAnswer(displays[0]->text(), displays[1]->text(),
                                                     displays[2]->text(), displays[3]->text()));
    } else if (name == QLatin1String("btnClose_4")) {
        for (QLabel *display : displays)
            display->clear();
        if (m_currentEditor)
            m_currentEditor->setText(QString());
    }
}

// The filter sees the buttons of every window, so a key must lie inside the pad as well as carry
// one of the two marks set in the constructor.
bool frmInput::isRepeatKey(const QObject *object) const
{
    const auto *key = qobject_cast<const QPushButton *>(object);
    return key && isAncestorOf(key)
           && (key->property("btnNum").toBool() || key->property("btnOther").toBool());
}

void frmInput::reClicked()
{
    // The guarded pointer is null once the held key has been destroyed; a tick after the release
    // finds longPress false.
    if (!longPress || !longPressButton)
        return;
    // The first tick comes after the long delay and switches to the short one: a held key clicks
    // at about 500, 530, 560 ms and so on, until the release stops the timer.
    repeatTimer->setInterval(kNextRepeatMs);
    longPressButton->click();
}

// Returns true when the pad has used the key. Typed text is put into the current letter case and
// compared with the captions; the first key that matches is clicked, so typing takes the same path
// as the mouse.
bool frmInput::handleKeyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_CapsLock) {
        m_letterCase = m_letterCase == QLatin1String("min") ? QStringLiteral("max") : QStringLiteral("min");
        return true;
    }
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape)
        return false;
    const QString text =
        m_letterCase == QLatin1String("min") ? event->text().toLower() : event->text().toUpper();
    // Keys without text, such as Shift or the arrows, stop here; otherwise they would match a key
    // with no caption.
    if (text.isEmpty())
        return false;
    const QList<QPushButton *> keys = findChildren<QPushButton *>();
    for (QPushButton *key : keys) {
        if (key->text() == text) {
            key->click();
            return true;
        }
    }
    return false;
}

bool frmInput::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A press anywhere brings a hidden pad back while it still has a field to serve.
        if (!m_editorKind.isEmpty() && watched != ui->btnClose)
            show();
        if (isRepeatKey(watched)) {
            longPressButton = static_cast<QPushButton *>(watched);
            longPress = true;
            // Starting with the long delay again also undoes the short interval left by the
            // previous hold.
            repeatTimer->start(kFirstRepeatMs);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (isRepeatKey(watched)) {
            longPress = false;
            repeatTimer->stop();
        }
        break;
    case QEvent::KeyPress:
        // Consuming the event keeps the character out of the focused field, which gets its text
        // from the confirm key. A hidden pad leaves typing alone.
        if (isVisible() && handleKeyPress(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void frmInput::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        // Where the pad was gripped: with the pad at (300, 200) and the mouse at (310, 215) the
        // offset is (10, 15), and moving the mouse to (400, 300) puts the pad at (390, 285).
        dragOffset = event->globalPos() - pos();
    }
    event->accept();
}

void frmInput::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging && event->buttons() != Qt::NoButton)
        move(event->screenPos().toPoint() - dragOffset);
    event->accept();
}

void frmInput::mouseReleaseEvent(QMouseEvent *event)
{
    dragging = false;
    event->accept();
}
