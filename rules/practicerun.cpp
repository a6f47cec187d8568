#include "rules/practicerun.h"

#include "store/practicesection.h"
#include "store/practicesetstore.h"

#include <QDebug>

namespace PracticeRun {

Screen endTarget(const QString &listOrigin)
{
    if (listOrigin == QLatin1String("practice_Ctb"))
        return Screen::PracticeWrongBook;
    if (listOrigin == QLatin1String("practice_Scb"))
        return Screen::PracticeCollectBook;
    return Screen::PracticeList;
}

RecordRead<QString> locationTotal(const QString &section, int testId, const QString &handedOver)
{
    const std::optional<PracticeTables> tables = practiceTablesFor(section);
    if (!tables) {
        qDebug() << "sql_query.lastError()"
                 << "no practice section" << section;
        return RecordRead<QString>::of(handedOver);
    }
    // A set without rows keeps the count handed over.
    const RecordRead<int> count = PracticeSetStore::questionCount(*tables, testId);
    if (count.failed())
        return RecordRead<QString>::unreadable(count.failure);
    return RecordRead<QString>::of(*count > 0 ? QString::number(*count) : handedOver);
}

// The pictures are centred on their line ("middle"; Qt knows no
// "absmiddle" and stood them on the baseline, up into the line before).
QString helpText()
{
    return QStringLiteral(
        "•右上角的时钟图标<img src=':/image/time.png' align='middle'/>点击可以打开和关闭计时器<br>"
        "•右上角的文件夹<img src=':/image/num.png' align='middle'/>点击可以打开和关闭当前题号<br>"
        "•点击右下角<img src=':/image/next.png' align='middle'/>图标可以进入下一题。"
        "注意：如果你没有做当前题目，你将不可以进入下一题<br>"
        "•点击左下角的<img src=':/image/end.png' align='middle'/>即可退出练习");
}

} // namespace PracticeRun
