#include "practice/practice_list.h"

#include "app/examsession.h"
#include "app/mainwindow.h"
#include "app/recorddatabase.h"
#include "app/screenhandover.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

practice_list::practice_list(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    connectRecordDatabase();
    ExamSession::listOrigin = QStringLiteral("practice_List");
    ExamSession::currentScreen = QString();

    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("fanhuiButton"));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QPushButton::clicked, this, &practice_list::fanhui_clicked);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(back, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
}

void practice_list::fanhui_clicked()
{
    handOverScreen(this, LeaveMode::Close, [] {
        ExamSession::listOrigin = QString();
        ExamSession::questionNumber = 1;
        auto *home = new MainWindow(nullptr);
        home->show();
        return home;
    });
}

void practice_list::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
