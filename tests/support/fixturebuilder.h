#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

// Builds small encrypted question banks and record databases from code,
// through the "SQLITECIPHER" driver and with the full table schema.
//
//     FixtureBuilder bank(env->recordDatabasePath()); // pass phrase from the settings
//     const auto paper = bank.addPaper("Paper A");
//     bank.setQuestion(paper.answerIds[14], {{"TrueAnswer", "B@C"}});
//     bank.close();                                  // before the program opens it
//
// A missing file is created with every table; an existing one is opened and
// added to. Each builder uses its own connection; close() (or destruction)
// releases it. Failures are warned about and reported by ok()/error().
class FixtureBuilder
{
public:
    enum class Practice { Reading, Writing, Math }; // Practice_R, Practice_W, Practice_M

    // One mock-test paper: Test row plus 80 TestContext rows.
    struct PaperOptions
    {
        QString testKind = QStringLiteral("1");
        QString score;    // Test.Score
        QString testDate; // Test.TestDate
        QString choice = QStringLiteral("1");
        // Column values per Q_number (1..80) that replace the defaults,
        // e.g. {14, {{"TrueAnswer", "0.25@1/4"}, {"PersonalAnswer", "1/4"}}}.
        QHash<int, QVariantMap> questions;
        // Q_numbers in the order their rows are stored (rowid order); the
        // numbers not listed follow in question order. Empty: 1..80.
        QVector<int> storedOrder;
    };
    struct Paper
    {
        int testId = 0;
        // AnswerId by Q_number: answerIds[n] for n in 1..80 (index 0 unused).
        QVector<int> answerIds;
        // QuestionRefId by Q_number (0 where there is no passage).
        QVector<int> refIds;
    };

    struct PracticeOptions
    {
        int questionCount = 5;
        QString status; // Practice_X.Status ("完成" or empty)
        // Column values per Q_number (1..questionCount).
        QHash<int, QVariantMap> questions;
    };
    struct PracticeSet
    {
        int testId = 0;
        QVector<int> answerIds; // by Q_number, index 0 unused
        QVector<int> refIds;
    };

    // Opens or creates `path`, encrypted with `passPhrase` (default: the
    // pass phrase in the settings, as TestEnvironment stores it).
    explicit FixtureBuilder(const QString &path, const QString &passPhrase = QString());
    ~FixtureBuilder();

    FixtureBuilder(const FixtureBuilder &) = delete;
    FixtureBuilder &operator=(const FixtureBuilder &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    bool createdNew() const { return m_createdNew; }
    QString path() const { return m_path; }
    QString passPhrase() const { return m_passPhrase; }
    QSqlDatabase database() const;

    Paper addPaper(const QString &name = QString());
    Paper addPaper(const QString &name, const PaperOptions &options);
    PracticeSet addPracticeSet(Practice section, const QString &name = QString());
    PracticeSet addPracticeSet(Practice section, const QString &name, const PracticeOptions &options);

    // The drill's word list (Dictionary).
    bool addDrillWord(const QString &name, const QString &paraphrasing, const QString &biaoji = QString(),
                      const QString &shanchu = QString());
    // The word book (Dictionary_Us); `name` in stored form ("'" as "*").
    // Returns the new Id (rows + 1), 0 on failure.
    int addBookWord(const QString &name, const QString &paraphrasing, const QString &phonetic = QString(),
                    const QString &fenlei = QStringLiteral("自定义"), const QString &shanchu = QString());
    // The sentence book (Juziben); returns the new Id, 0 on failure.
    int addSentence(const QString &name, const QString &paraphrasing,
                    const QString &fenlei = QStringLiteral("自定义"));

    // A passage group; returns its new QuestionRefId (0 on failure).
    int addPassage(const QString &text);
    // TestContextIR rows of one question: each row up to nine columns.
    bool addIrRows(int answerId, const QList<QStringList> &rows);

    // Changes columns of one question row (in TestContext, or the practice
    // table of `section` when given).
    bool setQuestion(int answerId, const QVariantMap &columns);
    bool setPracticeQuestion(Practice section, int answerId, const QVariantMap &columns);

    // Runs one statement with bound values (for anything else a test needs).
    bool exec(const QString &sql, const QVariantList &values = QVariantList());
    // First column of the first row of a query, invalid when none.
    QVariant scalar(const QString &sql, const QVariantList &values = QVariantList());

    // Releases the connection so that the code under test has the file to
    // itself. The builder cannot be used afterwards.
    void close();

    // True when `path` opens with `passPhrase` and its tables can be read.
    static bool canOpen(const QString &path, const QString &passPhrase);
    // Writes Version.txt content (no line end) into `folder`.
    static bool writeVersionMarker(const QString &folder, const QString &digits = QStringLiteral("103"));

    static QString practiceSetTable(Practice section);      // "Practice_R", ...
    static QString practiceQuestionTable(Practice section); // "TestContext_R", ...

private:
    bool fail(const QString &text);
    int nextId(const QString &table, const QString &column);
    bool insertRow(const QString &table, const QVariantMap &row);
    bool updateRow(const QString &table, int answerId, const QVariantMap &columns);
    QVariantMap paperQuestion(int testId, int number, int *refId, QList<QStringList> *irRows);
    QVariantMap practiceQuestion(Practice section, int testId, int number, int *refId);

    QString m_path;
    QString m_passPhrase;
    QString m_connection;
    QString m_error;
    bool m_createdNew = false;
    bool m_open = false;
};
