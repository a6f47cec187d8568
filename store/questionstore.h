#pragma once

#include "store/questionrecord.h"
#include "store/recorddatabaseerror.h"
#include "store/recordread.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <optional>

// Which question table: the mock tests' TestContext or one of the practice
// sections' tables. Table names come only from this fixed map.
enum class QuestionTable { Mock, PracticeReading, PracticeWriting, PracticeMath };

// "TestContext", "TestContext_R", "TestContext_W", "TestContext_M".
QString questionTableName(QuestionTable table);

// Data access for the question tables, PassageContext and TestContextIR on
// the shared connection (see recorddatabase.h). Each call opens the
// connection first; failures go to the debug output. The loads say whether
// the row was found, is not there (callers show empty and write nothing) or
// could not be read (callers write nothing and tell the candidate); the
// other reads give an empty result on a failure.
namespace QuestionStore {

// The first row in stored order with this TestId and Q_number, with the
// passage of its group when QuestionRefId is not 0 and, for an Integrated
// Reasoning table question, the rows of its table (a passage or table that
// could not be read fails the whole read).
RecordRead<QuestionRecord> loadQuestion(QuestionTable table, int testId, int qNumber);

// The AnswerId of the row loadQuestion() reads (the first in stored order
// with this TestId and Q_number), without its texts: found, not there, or a
// read that failed.
RecordRead<int> findAnswerId(QuestionTable table, int testId, int qNumber);

// The first row in stored order with this TestId and QuestionType (for
// example the essay prompt, type "WR"), with its passage as above.
RecordRead<QuestionRecord> loadQuestionOfType(QuestionTable table, int testId, const QString &questionType);

// The row with this AnswerId, with its passage as above.
RecordRead<QuestionRecord> loadQuestionByAnswerId(QuestionTable table, int answerId);

// Every question of one paper or practice set in stored order (no passage):
// found (empty for a test without rows) or failed.
RecordRead<QVector<QuestionRecord>> listQuestions(QuestionTable table, int testId);

// The candidate's answers to the questions of one paper or practice set in
// stored order, only those of QuestionKind `kind` when one is given (what a
// section's or a set's report sends): found (empty for a test without rows)
// or failed. Reads no question texts.
RecordRead<QStringList> listPersonalAnswers(QuestionTable table, int testId, const QString &kind = QString());

// The answer state of every question of a table in stored order, for the
// lists that sum up all papers at once: TestId, Q_number, QuestionRefId,
// Answered, PersonalAnswer, TrueAnswer and QuestionType (the rest empty).
QVector<QuestionRecord> listAnswerStates(QuestionTable table);

// The questions of a table that carry a wrong-attempt count or a
// collection mark, in stored order, without Question, options, Solution
// and passage: what the wrong-answer and collection books list.
QVector<QuestionRecord> listMarkedQuestions(QuestionTable table);

// RefPassageContext of the first PassageContext row in stored order with this
// QuestionRefId.
RecordRead<QString> loadPassage(int questionRefId);

// The TestContextIR rows of a question in stored order, each as its nine
// columns Colum1..Colum9 (a NULL column is empty text). The first row is the
// heading row. Found (perhaps without rows) or failed.
RecordRead<QVector<QStringList>> loadIrTableRows(int answerId);

// Writes the given columns of one question. Only PersonalAnswer, Answered,
// Collect, Note, Wrong, Time and CostTime can be written; anything else is
// refused and nothing is written.
RecordWrite updateQuestion(QuestionTable table, int answerId, const QVariantMap &columns);

// The same for every question of one paper or set (a redo).
RecordWrite updateQuestionsOfTest(QuestionTable table, int testId, const QVariantMap &columns);

} // namespace QuestionStore
