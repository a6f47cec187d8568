#include "results/test_review.h"

#include "app/navigation.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

test_review::test_review(QWidget *parent)
    : QDialog(parent)
{
    connectRecordDatabase();
    setWindowTitle(UiState::windowTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QPushButton::clicked, this, [this] { openScreen(Screen::PaperList, this); });
    layout->addWidget(back, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(QStringLiteral("Review list."), this));
    layout->addStretch();
}

void test_review::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}

void test_review::keyPressEvent(QKeyEvent *event)
{
    // A full-window screen is left only by its own buttons.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
