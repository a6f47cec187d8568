#include "app/navigation.h"
#include "practice/practice_list.h"

#include "app/appconfig.h"
#include "app/examsession.h"
#include "app/mainwindow.h"
#include "app/recorddatabase.h"
#include "app/screenhandover.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Names and states of one section's practice sets, in stored order.
QStringList practiceSets(const QString &table)
{
    QStringList sets;
    if (!openRecordDatabase())
        return sets;
    QSqlQuery query(AppConfig::database);
    if (!runRecordQuery(query, QStringLiteral("select TestName, Status from %1 order by rowid").arg(table)))
        return sets;
    while (query.next()) {
        const QString status = query.value(1).toString();
        sets << (status.isEmpty() ? query.value(0).toString()
                                  : query.value(0).toString() + QStringLiteral("  ") + status);
    }
    return sets;
}

} // namespace

practice_list::practice_list(QWidget *parent)
    : FullWindowScreen(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    connectRecordDatabase();
    ExamSession::listOrigin = QStringLiteral("practice_List");
    ExamSession::currentScreen = QString();

    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("fanhuiButton"));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QPushButton::clicked, this, &practice_list::fanhui_clicked);
    // Table names come from this fixed list only.
    const struct
    {
        const char *tab;
        const char *table;
    } sections[] = {{"Verbal", "Practice_R"}, {"Prep", "Practice_W"}, {"Quant", "Practice_M"}};
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("practiceTabs"));
    for (const auto &section : sections) {
        auto *list = new QListWidget(tabs);
        list->addItems(practiceSets(QLatin1String(section.table)));
        tabs->addTab(list, QLatin1String(section.tab));
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(back, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(tabs);
}

void practice_list::fanhui_clicked()
{
    ExamSession::listOrigin = QString();
    ExamSession::questionNumber = 1;
    openScreen(Screen::Home, this);
}

void practice_list::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
