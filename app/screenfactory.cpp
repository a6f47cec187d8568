#include "app/navigation.h"

#include "app/mainwindow.h"
#include "books/practice_ctb.h"
#include "books/practice_scb.h"
#include "books/test_ctb.h"
#include "books/test_scb.h"
#include "mocktest/test.h"
#include "mocktest/test_jieshao.h"
#include "mocktest/test_list.h"
#include "mocktest/test_xiezuo.h"
#include "mocktest/test_xuanze.h"
#include "practice/practice.h"
#include "practice/practice_list.h"
#include "results/practice_jiexi.h"
#include "results/practice_pingfen.h"
#include "results/practice_review.h"
#include "results/test_jiexi.h"
#include "results/test_pingfen.h"
#include "results/test_review.h"

#include <QHash>
#include <QString>

QWidget *createScreen(Screen screen)
{
    switch (screen) {
    case Screen::Home: return new MainWindow(nullptr);
    case Screen::PaperList: return new test_list(nullptr);
    case Screen::OrderChoice: return new test_xuanze(nullptr);
    case Screen::Instructions: return new test_jieshao(nullptr);
    case Screen::Runner: return new test(nullptr);
    case Screen::Essay: return new test_xiezuo(nullptr);
    case Screen::ScoreReport: return new test_pingfen(nullptr);
    case Screen::Review: return new test_review(nullptr);
    case Screen::AnalysisViewer: return new test_jiexi(nullptr);
    case Screen::WrongBook: return new test_ctb(nullptr);
    case Screen::CollectBook: return new test_scb(nullptr);
    case Screen::PracticeList: return new practice_list(nullptr);
    case Screen::PracticeRunner: return new practice(nullptr);
    case Screen::PracticeReport: return new practice_pingfen(nullptr);
    case Screen::PracticeReview: return new practice_review(nullptr);
    case Screen::PracticeViewer: return new practice_jiexi(nullptr);
    case Screen::PracticeWrongBook: return new practice_ctb(nullptr);
    case Screen::PracticeCollectBook: return new practice_scb(nullptr);
    }
    return nullptr;
}

QWidget *openScreen(Screen next, QWidget *current, LeaveMode mode)
{
    return handOverScreen(current, mode, [next] { return createScreen(next); });
}

bool screenForOrigin(const QString &origin, Screen *screen)
{
    static const QHash<QString, Screen> origins = {
        {QStringLiteral("test_List"), Screen::PaperList},
        {QStringLiteral("test_Ctb"), Screen::WrongBook},
        {QStringLiteral("test_Scb"), Screen::CollectBook},
        {QStringLiteral("test_Pingfen"), Screen::ScoreReport},
        {QStringLiteral("test_Jiexi"), Screen::AnalysisViewer},
        {QStringLiteral("test"), Screen::Runner},
        {QStringLiteral("practice_List"), Screen::PracticeList},
        {QStringLiteral("practice_Ctb"), Screen::PracticeWrongBook},
        {QStringLiteral("practice_Scb"), Screen::PracticeCollectBook},
        {QStringLiteral("practice_Pingfen"), Screen::PracticeReport},
        {QStringLiteral("practice_Jiexi"), Screen::PracticeViewer},
        {QStringLiteral("practice"), Screen::PracticeRunner},
    };
    const auto it = origins.constFind(origin);
    if (it == origins.constEnd())
        return false;
    if (screen)
        *screen = it.value();
    return true;
}
