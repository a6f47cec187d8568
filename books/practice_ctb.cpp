/*
 * Shows a fixed label and a back button that opens the practice list, and keeps the record
 * database connected from construction until the window is closed.
 */
#include "books/practice_ctb.h"

#include "app/navigation.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

practice_ctb::practice_ctb(QWidget *parent)
    : FullWindowScreen(parent)
{
    connectRecordDatabase();
    setWindowTitle(UiState::windowTitle);
    // Closing also destroys the screen, so a pointer kept to it elsewhere dangles unless it is
    // guarded.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QPushButton::clicked, this, [this] { openScreen(Screen::PracticeList, this); });
    layout->addWidget(back, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(QStringLiteral("Practice wrong-answer book."), this));
    layout->addStretch();
}

void practice_ctb::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
