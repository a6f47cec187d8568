#include "rules/paperscoring.h"

#include "store/questionstore.h"
#include "store/recordreadtransaction.h"

#include <QDebug>

PaperScoring scoreAndStorePaper(int testId)
{
    PaperScoring scoring;
    // The questions and the paper are read as one: another program that
    // takes the file between them waits for both, and a file held already
    // costs the first read's wait alone.
    RecordRead<QVector<QuestionRecord>> rows;
    scoring.readFailure = readRecordsTogether([&] {
        rows = QuestionStore::listQuestions(QuestionTable::Mock, testId);
        if (rows.failed())
            return rows.failure;
        scoring.paper = PaperStore::loadPaper(testId);
        return scoring.paper.failure;
    });
    scoring.rowsRead = bool(scoring.readFailure);
    if (!scoring.rowsRead) {
        scoring.paper = RecordRead<PaperRow>::unreadable(scoring.readFailure);
        qDebug() << "score not stored: the paper's questions could not be read";
        return scoring;
    }
    scoring.rows = rows.value;
    scoring.tally = scoreMockPaper(scoring.rows, testId);
    scoring.scoreWrite =
        PaperStore::updatePaper(testId, {{QStringLiteral("Score"), scoring.tally.totalScoreText}});
    if (!scoring.scoreWrite)
        qDebug() << "sql_query2.lastError";
    return scoring;
}
