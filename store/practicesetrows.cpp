/*
 * Reads a set's question rows from the table its section selects, and translates running numbers
 * into stored question numbers.
 */
#include "store/practicesetrows.h"

#include "store/practicesection.h"
#include "store/questionstore.h"

#include <QDebug>

int PracticeSetRows::questionNumberOf(int runningNumber) const
{
    if (runningNumber < 1 || runningNumber > rows.size())
        return 0;
    // Running numbers start at 1 and the vector at 0, so number 1 is rows.at(0).
    return rows.at(runningNumber - 1).rowQNumber;
}

PracticeSetRows readPracticeSetRows(const QString &section, int testId)
{
    PracticeSetRows set;
    const std::optional<PracticeTables> tables = practiceTablesFor(section);
    if (!tables) {
        qDebug() << "sql_query.lastError"
                 << "no practice section" << section;
        // Here read stays false while failure keeps its initial value.
        return set;
    }
    const RecordRead<QVector<QuestionRecord>> rows =
        QuestionStore::listQuestions(tables->questionTable, testId);
    set.read = !rows.failed();
    set.failure = rows.failure;
    set.rows = rows.value;
    return set;
}
