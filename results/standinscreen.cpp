/*
 * Builds a placeholder screen in its constructor: a Back button that leads to the practice list,
 * above a label with the given title. The record connection opened there is closed again in
 * closeEvent().
 */
#include "results/standinscreen.h"

#include "app/navigation.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StandInScreen::StandInScreen(const QString &title, QWidget *parent)
    : FullWindowScreen(parent)
{
    connectRecordDatabase();
    setWindowTitle(UiState::windowTitle);
    // An accepted close deletes the object, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QPushButton::clicked, this, [this] { openScreen(Screen::PracticeList, this); });
    layout->addWidget(back, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(title, this));
    layout->addStretch();
}

void StandInScreen::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
