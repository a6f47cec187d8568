#pragma once

#include "bank/banksourcereader.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Plain content of the question bank as it goes into the database: every
// column already in the stored form that the screens read.
struct BankQuestion
{
    int qNumber = 0;
    QString question;
    QStringList answers; // Answer_A .. Answer_E, always five entries
    QString solution;
    QString trueAnswer;
    QString kind;
    QString type;
    int passage = -1;             // index into BankContent::passages, -1: none
    QVector<QStringList> irTable; // "IR-04": heading row first, nine columns each
    QString origin;               // "file:line [question n]" for messages
};

struct BankPassage
{
    QString text;
    QString origin;
};

struct BankQuestionGroup // a mock-test paper or a practice set
{
    QString name;
    QVector<BankQuestion> questions;
    QString origin;
};

struct BankWord
{
    QString name;
    QString phonetic;
    QString meaning;
};

struct BankContent
{
    QVector<BankQuestionGroup> papers;
    QVector<BankQuestionGroup> readingSets; // Practice_R
    QVector<BankQuestionGroup> writingSets; // Practice_W
    QVector<BankQuestionGroup> mathSets;    // Practice_M
    QVector<BankPassage> passages;          // QuestionRefId = index + 1
    QVector<BankWord> dictionary;           // Dictionary
    QVector<BankWord> wordBook;             // Dictionary_Us, built-in words
    QVector<BankWord> sentences;            // Juziben, built-in sentences
    QStringList imageFiles;                 // absolute paths of the images to ship
};

// Reads the readable sources of the question bank (data/), checks them and
// writes the encrypted shipped database with its images and exam date into an
// install folder. Nothing is written unless every source is sound.
class QuestionBankBuilder
{
public:
    // 0 keeps the papers of the sources; more papers are made from the same
    // sources with other seeds for the generated questions (scale banks).
    void setPaperCount(int count) { m_paperCount = count; }
    // Every practice set is written this many times (scale banks).
    void setScaleCopies(int copies) { scaleCopies = copies; }

    bool load(const QString &dataDir);
    // Checks the content as it stands (load() runs it too).
    bool validate();
    bool write(const QString &installDir, const QString &passPhrase, const QDate &examDate);

    const BankContent &content() const { return m_content; }
    BankContent &content() { return m_content; }
    QString errorString() const { return m_error; }

    // A Saturday about three months ahead: the demo exam date.
    static QDate defaultExamDate(const QDate &today);
    static QString databasePath(const QString &installDir);
    static QString imageFolder(const QString &installDir);
    static QString dateFilePath(const QString &installDir);

    // Section of a practice table and the question kinds its rows may carry.
    static QStringList practiceKinds(const QString &section);

private:
    struct SourceFile
    {
        QString path;
        QVector<BankSourceEntry> entries;
    };

    bool fail(const QString &message);
    bool failAt(const QString &file, int line, const QString &what, const QString &message);
    bool readSourceFile(const QString &path, SourceFile &out);
    bool buildGroup(const SourceFile &source, quint64 seedOffset, bool practice, const QString &section,
                    BankQuestionGroup &group);
    bool buildQuestion(const SourceFile &source, const BankSourceEntry &entry, bool practice,
                       const QString &defaultKind, const QHash<QString, int> &passageIndex, BankQuestion &q);
    bool readWordList(const QString &path, int pieces, QVector<BankWord> &out);
    bool validateGroup(const BankQuestionGroup &group, bool paper, const QString &section);
    bool validateQuestion(const BankQuestion &q, bool paper);
    bool writeDatabase(const QString &path, const QString &passPhrase);

    int m_paperCount = 0;
    int scaleCopies = 1;
    QString m_dataDir;
    BankContent m_content;
    QString m_error;
};
