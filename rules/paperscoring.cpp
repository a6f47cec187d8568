#include "rules/paperscoring.h"

#include "store/paperstore.h"
#include "store/questionstore.h"

#include <QDebug>

PaperScoring scoreAndStorePaper(int testId)
{
    PaperScoring scoring;
    const RecordRead<QVector<QuestionRecord>> rows =
        QuestionStore::listQuestions(QuestionTable::Mock, testId);
    scoring.rowsRead = !rows.failed();
    scoring.readFailure = rows.failure;
    scoring.rows = rows.value;
    scoring.tally = scoreMockPaper(scoring.rows, testId);
    if (!scoring.rowsRead) {
        qDebug() << "score not stored: the paper's questions could not be read";
        return scoring;
    }
    scoring.scoreWrite =
        PaperStore::updatePaper(testId, {{QStringLiteral("Score"), scoring.tally.totalScoreText}});
    if (!scoring.scoreWrite)
        qDebug() << "sql_query2.lastError";
    return scoring;
}
