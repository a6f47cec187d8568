/*
 * Shows the name of the current paper under a Back button that returns to the paper list. The
 * constructor also records this screen in the shared ExamSession::listOrigin and sets menuMode to
 * 0. The record connection it opens is closed in closeEvent().
 */
#include "app/navigation.h"
#include "results/test_pingfen.h"

#include "app/examsession.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"
#include "mocktest/screenswitch.h"
#include "mocktest/test_list.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

test_pingfen::test_pingfen(QWidget *parent)
    : FullWindowScreen(parent)
{
    // The origin is compared as text, as test_jiexi::fanhui_clicked() does with "test_List", so
    // the spelling matters.
    ExamSession::listOrigin = QStringLiteral("test_Pingfen");
    UiState::menuMode = 0;
    connectRecordDatabase();

    setWindowTitle(UiState::windowTitle);
    setWindowState(UiState::fullScreen ? Qt::WindowFullScreen : Qt::WindowMaximized);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QPushButton::clicked, this, [this] { openScreen(Screen::PaperList, this); });
    auto *title = new QLabel(ExamSession::testName, this);
    // A paper name is text, never markup.
    title->setTextFormat(Qt::PlainText);
    title->setFont(UiState::largeFont);
    layout->addWidget(back, 0, Qt::AlignLeft);
    layout->addWidget(title);
    layout->addStretch();
}

void test_pingfen::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
