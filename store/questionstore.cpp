/*
 * Turns rows of the question tables, PassageContext and TestContextIR into records for the screens
 * and lists, and writes the candidate's columns back. A single question is loaded through
 * loadOne(), which reads the row first and then fetches the passage and table it points to; the
 * lists stop at the rows. The SQL is put together here, with the table name from
 * questionTableName() and every value bound, and runs through the helpers of recorddatabase.h,
 * which open the shared connection. Nothing is cached, so a record loaded earlier does not show a
 * later write. Updates pass through updateWhere() and its fixed list of columns.
 */
#include "store/questionstore.h"

#include "store/answercheck.h"
#include "store/recorddatabase.h"
#include "store/storeutil.h"

#include <QSqlQuery>
#include <QSqlRecord>

// SQL cannot bind a table name to a placeholder, so the name is inserted into the statement as
// text. That is why it has to come from these literals and never from data.
QString questionTableName(QuestionTable table)
{
    switch (table) {
    case QuestionTable::Mock: return QStringLiteral("TestContext");
    case QuestionTable::PracticeReading: return QStringLiteral("TestContext_R");
    case QuestionTable::PracticeWriting: return QStringLiteral("TestContext_W");
    case QuestionTable::PracticeMath: return QStringLiteral("TestContext_M");
    }
    // Reached only by a value outside the enum, which then reads as the mock table. The switch has
    // no default, so a compiler can warn when a new enumerator lacks its case.
    return QStringLiteral("TestContext");
}

namespace {

using StoreUtil::intValue;
using StoreUtil::textValue;

// The answers as the database's judgement reads them, so a screen and a
// list judge a number or a BLOB alike.
QString answerValue(const QSqlQuery &query, const QSqlRecord &record, const char *column)
{
    // A column the query did not select has index -1 and gives a null text, not a read at a wrong
    // position.
    const int index = record.indexOf(QLatin1String(column));
    return index < 0 ? QString() : storedAnswerText(query.value(index));
}

// Columns are looked up by name, so one reader serves both "select *" and the shorter column
// lists. It leaves status, passage and irTableRows at their start values; loadOne() fills the last
// two.
QuestionRecord readQuestion(const QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QuestionRecord row;
    row.answerId = intValue(query, record, "AnswerId");
    row.rowTestId = intValue(query, record, "TestId");
    row.rowQNumber = intValue(query, record, "Q_number");
    row.questionRefId = intValue(query, record, "QuestionRefId");
    row.question = textValue(query, record, "Question");
    row.answerA = textValue(query, record, "Answer_A");
    row.answerB = textValue(query, record, "Answer_B");
    row.answerC = textValue(query, record, "Answer_C");
    row.answerD = textValue(query, record, "Answer_D");
    row.answerE = textValue(query, record, "Answer_E");
    row.personalAnswer = answerValue(query, record, "PersonalAnswer");
    row.trueAnswer = answerValue(query, record, "TrueAnswer");
    row.wrong = textValue(query, record, "Wrong");
    row.questionKind = textValue(query, record, "QuestionKind");
    row.questionType = textValue(query, record, "QuestionType");
    row.note = textValue(query, record, "Note");
    row.collect = textValue(query, record, "Collect");
    row.solution = textValue(query, record, "Solution");
    row.answered = textValue(query, record, "Answered");
    row.time = intValue(query, record, "Time");
    return row;
}

// The columns an update may touch; the question's own texts and TrueAnswer are not among them.
// CostTime can be written, but readQuestion() does not read it back.
const QStringList &writableQuestionColumns()
{
    static const QStringList columns = {QStringLiteral("PersonalAnswer"), QStringLiteral("Answered"),
                                        QStringLiteral("Collect"),        QStringLiteral("Note"),
                                        QStringLiteral("Wrong"),          QStringLiteral("Time"),
                                        QStringLiteral("CostTime")};
    return columns;
}

// Makes up to three reads, one after another: the row, its passage, its table. The follow-up reads
// wait until the row's query has ended, because they need the QuestionRefId and AnswerId it
// delivered.
RecordRead<QuestionRecord> loadOne(const QString &sql, const QVariantList &values)
{
    QuestionRecord row;
    const RecordReadOutcome read =
        readFirstRecordRow(sql, values, [&row](const QSqlQuery &query) { row = readQuestion(query); });
    // The outcome itself is handed on, so the caller can still tell a missing row from a failed
    // read.
    if (!read)
        return RecordRead<QuestionRecord>(read);
    // 0 means the question belongs to no passage group. A group whose passage row is missing is no
    // failure: the passage stays empty and the question still loads.
    if (row.questionRefId != 0) {
        // A question shown without the passage it asks about is not the
        // question: the read failed.
        const RecordRead<QString> passage = QuestionStore::loadPassage(row.questionRefId);
        if (passage.failed())
            return RecordRead<QuestionRecord>::unreadable(passage.failure);
        row.passage = passage.value;
    }
    // The kind must match exactly, while the type only has to contain "IR-04", so a type text with
    // more around that code also gets its table.
    if (row.questionKind == QLatin1String("IR") && row.questionType.contains(QLatin1String("IR-04"))) {
        // Nor is a table question without its table.
        const RecordRead<QVector<QStringList>> table = QuestionStore::loadIrTableRows(row.answerId);
        if (table.failed())
            return RecordRead<QuestionRecord>::unreadable(table.failure);
        row.irTableRows = table.value;
    }
    return RecordRead<QuestionRecord>::of(row);
}

// Unlike loadOne(), this fetches neither passage nor table, so a list over a whole table costs one
// query, not one more for each row.
QVector<QuestionRecord> listAll(const QString &sql, const QVariantList &values = {})
{
    QVector<QuestionRecord> rows;
    readRecordRows(sql, values, [&rows](const QSqlQuery &query) { rows << readQuestion(query); });
    return rows;
}

// The key column becomes part of the SQL text, so pass only a literal. For example, Note "x" and
// Wrong "1" for AnswerId 12 bind "x", "1" and then 12, the key last. A key that matches no row
// still counts as a successful write.
RecordWrite updateWhere(QuestionTable table, const char *keyColumn, int key, const QVariantMap &columns)
{
    return updateRecordColumns(questionTableName(table), keyColumn, key, columns, writableQuestionColumns());
}

} // namespace

namespace QuestionStore {

RecordRead<QuestionRecord> loadQuestion(QuestionTable table, int testId, int qNumber)
{
    // If several rows share the number, the lowest rowid wins, so repeated loads show the same
    // row.
    return loadOne(QStringLiteral("select * from %1 where TestId = ? and Q_number = ? "
                                  "order by rowid limit 1")
                       .arg(questionTableName(table)),
                   {testId, qNumber});
}

// Keep the condition and order equal to those of loadQuestion(); otherwise an answer could be
// written to another row than the one shown. The id stays 0 when no row is found, so check the
// outcome before using it.
RecordRead<int> findAnswerId(QuestionTable table, int testId, int qNumber)
{
    int answerId = 0;
    const RecordReadOutcome read =
        readFirstRecordRow(QStringLiteral("select AnswerId from %1 where TestId = ? and Q_number = ? "
                                          "order by rowid limit 1")
                               .arg(questionTableName(table)),
                           {testId, qNumber}, [&answerId](const QSqlQuery &query) {
                               answerId = intValue(query, query.record(), "AnswerId");
                           });
    return RecordRead<int>(read, answerId);
}

// The type is compared as a whole here, not searched for a part as in loadOne().
RecordRead<QuestionRecord> loadQuestionOfType(QuestionTable table, int testId, const QString &questionType)
{
    return loadOne(QStringLiteral("select * from %1 where TestId = ? and QuestionType = ? "
                                  "order by rowid limit 1")
                       .arg(questionTableName(table)),
                   {testId, questionType});
}

RecordRead<QuestionRecord> loadQuestionByAnswerId(QuestionTable table, int answerId)
{
    return loadOne(QStringLiteral("select * from %1 where AnswerId = ? order by rowid limit 1")
                       .arg(questionTableName(table)),
                   {answerId});
}

RecordRead<QVector<QuestionRecord>> listQuestions(QuestionTable table, int testId)
{
    QVector<QuestionRecord> rows;
    const RecordWrite read =
        readRecordRows(QStringLiteral("select * from %1 where TestId = ? order by rowid")
                           .arg(questionTableName(table)),
                       {testId}, [&rows](const QSqlQuery &query) { rows << readQuestion(query); });
    // Rows read before a failure part-way are dropped, so a caller never takes half a paper for a
    // whole one.
    if (!read)
        return RecordRead<QVector<QuestionRecord>>::unreadable(read);
    return RecordRead<QVector<QuestionRecord>>::of(rows);
}

RecordRead<QStringList> listPersonalAnswers(QuestionTable table, int testId, const QString &kind)
{
    QStringList answers;
    const RecordWrite read =
        readRecordRows(QStringLiteral(
                           "select PersonalAnswer, QuestionKind from %1 where TestId = ? order by rowid")
                           .arg(questionTableName(table)),
                       {testId}, [&answers, &kind](const QSqlQuery &query) {
                           const QSqlRecord record = query.record();
                           // An unanswered question still adds its entry, which keeps the answers
                           // in step with the questions of that kind. With rows of kinds A, B, A
                           // and kind "A", the result has two entries, from the first and third
                           // rows.
                           if (kind.isEmpty() || textValue(query, record, "QuestionKind") == kind)
                               answers << answerValue(query, record, "PersonalAnswer");
                       });
    if (!read)
        return RecordRead<QStringList>::unreadable(read);
    return RecordRead<QStringList>::of(answers);
}

// AnswerId is not selected, so these records cannot supply the key for updateQuestion().
QVector<QuestionRecord> listAnswerStates(QuestionTable table)
{
    return listAll(QStringLiteral("select TestId, Q_number, QuestionRefId, Answered, "
                                  "PersonalAnswer, TrueAnswer, QuestionType from %1 "
                                  "order by rowid")
                       .arg(questionTableName(table)));
}

// NULL and empty text both count as unmarked, so a mark is cleared by writing an empty text. A
// Wrong of "0" is not empty and keeps its question in the list.
QVector<QuestionRecord> listMarkedQuestions(QuestionTable table)
{
    return listAll(QStringLiteral("select AnswerId, TestId, Q_number, QuestionRefId, "
                                  "PersonalAnswer, TrueAnswer, Wrong, Collect, QuestionKind, "
                                  "QuestionType, Answered from %1 "
                                  "where ifnull(Wrong, '') <> '' or ifnull(Collect, '') <> '' "
                                  "order by rowid")
                       .arg(questionTableName(table)));
}

RecordRead<QString> loadPassage(int questionRefId)
{
    QString passage;
    const RecordReadOutcome read =
        readFirstRecordRow(QStringLiteral("select RefPassageContext from PassageContext "
                                          "where QuestionRefId = ? order by rowid limit 1"),
                           {questionRefId}, [&passage](const QSqlQuery &query) {
                               const QVariant value = query.value(0);
                               // A NULL passage and a missing row both give empty text; only the
                               // outcome tells them apart.
                               passage = value.isNull() ? QString() : value.toString();
                           });
    return RecordRead<QString>(read, passage);
}

RecordRead<QVector<QStringList>> loadIrTableRows(int answerId)
{
    QVector<QStringList> rows;
    const RecordWrite read =
        readRecordRows(QStringLiteral("select Colum1, Colum2, Colum3, Colum4, Colum5, Colum6, "
                                      "Colum7, Colum8, Colum9 from TestContextIR "
                                      "where AnswerId = ? order by rowid"),
                       {answerId}, [&rows](const QSqlQuery &query) {
                           QStringList cells;
                           // Cells are read by position, so cell 0 is Colum1 and cell 8 is Colum9.
                           // The count must match the select list above; a NULL still takes its
                           // place, so later cells do not shift.
                           for (int i = 0; i < 9; ++i) {
                               const QVariant value = query.value(i);
                               cells << (value.isNull() ? QString() : value.toString());
                           }
                           rows << cells;
                       });
    if (!read)
        return RecordRead<QVector<QStringList>>::unreadable(read);
    return RecordRead<QVector<QStringList>>::of(rows);
}

RecordWrite updateQuestion(QuestionTable table, int answerId, const QVariantMap &columns)
{
    return updateWhere(table, "AnswerId", answerId, columns);
}

// One statement gives all rows of the test the same values, so SQLite changes either all of them
// or none.
RecordWrite updateQuestionsOfTest(QuestionTable table, int testId, const QVariantMap &columns)
{
    return updateWhere(table, "TestId", testId, columns);
}

} // namespace QuestionStore
