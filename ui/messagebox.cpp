#include "ui/messagebox.h"

#include "ui_messagebox.h"

#include "ui/ownwindowsontop.h"
#include "ui/screengeometry.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"
#include "ui/windowkeys.h"

#include <QMouseEvent>

namespace {
const QString confirmedText = QStringLiteral("确定");
const QString cancelledText = QStringLiteral("取消");
} // namespace

frmMessageBox::frmMessageBox(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::frmMessageBox)
{
    ui->setupUi(this);
    // The form's own icons would be new ones for every box, each leaving
    // what Qt caches of it behind.
    ui->btnOk->setIcon(sharedIcon(QStringLiteral(":/image/right.png")));
    ui->btnCancel->setIcon(sharedIcon(QStringLiteral(":/image/wrong.png")));
    // Whatever an earlier box left behind must not confirm this one.
    UiState::messageBoxResult = cancelledText;
    dragging = false;
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // On top of the program's own windows, and only while it is in use.
    keepOverOwnWindows(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->lab_Title->setFont(UiState::uiFont);
    ui->labInfo->setFont(UiState::uiFont);

    const MessageBoxGeometry geometry = messageBoxGeometry(referenceScreenSize());
    setFixedSize(geometry.box.size());
    ui->labInfo->setFixedWidth(geometry.infoWidth);
    // The picture keeps its shape however tall a long text makes the box.
    ui->labIcoMain->setFixedSize(ui->labIcoMain->minimumSize());
    connect(ui->btnCancel, &QPushButton::clicked, this, &QWidget::close);
    move(geometry.box.topLeft());
}

frmMessageBox::~frmMessageBox()
{
    delete ui;
}

void frmMessageBox::setTextAndKind(const QString &text, int kind)
{
    switch (kind) {
    case 0:
        ui->labIcoMain->setStyleSheet(QStringLiteral("border-image: url(:/image/info.png);"));
        ui->lab_Title->setText(QStringLiteral("提示"));
        ui->btnCancel->setVisible(false);
        break;
    case 1:
        ui->labIcoMain->setStyleSheet(QStringLiteral("border-image: url(:/image/question.png);"));
        ui->lab_Title->setText(QStringLiteral("询问"));
        break;
    case 2:
        ui->labIcoMain->setStyleSheet(QStringLiteral("border-image: url(:/image/error.png);"));
        ui->lab_Title->setText(QStringLiteral("错误"));
        ui->btnCancel->setVisible(false);
        break;
    default: break;
    }
    if (kind >= 0 && kind <= 2)
        ui->lab_Title->setTextFormat(Qt::PlainText);
    ui->labInfo->setText(text);
    growToShowText();
}

void frmMessageBox::startOnCancel()
{
    // Enter presses the default button only where no other one has the
    // focus: both go to Cancel.
    ui->btnCancel->setDefault(true);
    ui->btnCancel->setFocus();
}

void frmMessageBox::growToShowText()
{
    // A long reason is shown whole: the box keeps its width and grows
    // downwards, as far as the screen allows, staying centred.
    const QSize screen = referenceScreenSize();
    const MessageBoxGeometry geometry = messageBoxGeometry(screen);
    ui->labInfo->setMinimumHeight(ui->labInfo->heightForWidth(ui->labInfo->width()));
    layout()->invalidate();
    const int needed = layout()->totalMinimumSize().height();
    setFixedHeight(qBound(geometry.box.height(), needed, qMax(geometry.box.height(), screen.height())));
    move(centredPosition(screen, size()));
}

int frmMessageBox::exec()
{
    // As the box goes, the window system gives the keys to no window
    // (without a window manager they follow the pointer, into whatever lies
    // under the box's buttons) or to one of its own choosing.
    const KeysBackAfterModal keysBack(this, nullptr);
    return QDialog::exec();
}

void frmMessageBox::reject()
{
    UiState::messageBoxResult = cancelledText;
    QDialog::reject();
}

void frmMessageBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        dragOffset = event->globalPos() - pos();
        event->accept();
    }
}

void frmMessageBox::mouseReleaseEvent(QMouseEvent *)
{
    dragging = false;
}

void frmMessageBox::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging && event->buttons() != Qt::NoButton) {
        move(event->screenPos().toPoint() - dragOffset);
        event->accept();
    }
}

void frmMessageBox::on_btnOk_clicked()
{
    done(1);
    UiState::messageBoxResult = confirmedText;
    close();
}

void frmMessageBox::on_btnCancel_clicked()
{
    UiState::messageBoxResult = cancelledText;
}

namespace {

void runMessageBox(const QString &text, int kind, bool onCancel, QPointer<QDialog> *shown = nullptr)
{
    auto *box = new frmMessageBox;
    box->setStyleSheet(UiState::styleSheet);
    box->setTextAndKind(text, kind);
    if (onCancel)
        box->startOnCancel();
    if (shown)
        *shown = box;
    box->exec();
}

} // namespace

void showMessageBoxOfKind(const QString &text, int kind)
{
    runMessageBox(text, kind, false);
}

void showMessageBox(const QString &text)
{
    showMessageBoxOfKind(text, 2);
}

bool confirmMessageBox(const QString &text)
{
    runMessageBox(text, 1, false);
    return UiState::messageBoxResult == confirmedText;
}

bool confirmDestructiveMessageBox(const QString &text)
{
    runMessageBox(text, 1, true);
    return UiState::messageBoxResult == confirmedText;
}

bool confirmDestructiveMessageBox(const QString &text, QPointer<QDialog> *shown)
{
    runMessageBox(text, 1, true, shown);
    return UiState::messageBoxResult == confirmedText;
}
