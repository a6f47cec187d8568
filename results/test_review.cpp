/*
 * Puts a Back button to the paper list above a fixed label. The constructor opens the record
 * connection, and closeEvent() closes it before accepting the close.
 */
#include "results/test_review.h"

#include "app/navigation.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

test_review::test_review(QWidget *parent)
    : FullWindowScreen(parent)
{
    connectRecordDatabase();
    setWindowTitle(UiState::windowTitle);
    // Accepting the close also deletes the screen, so pointers to it must not be used past that.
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
