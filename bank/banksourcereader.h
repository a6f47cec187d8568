#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One "[type argument]" entry of a bank source file with its fields.
struct BankSourceField
{
    QString key;
    QString value;
    int line = 0;
};

struct BankSourceEntry
{
    QString type;     // the word after "["
    QString argument; // the rest of the header, trimmed
    int line = 0;     // line of the header
    QVector<BankSourceField> fields;

    bool has(const QString &key) const;
    QString value(const QString &key) const;
    int lineOf(const QString &key) const;
};

// Reads the line format of the bank sources:
//   // comment            (only at the start of a line, outside block values)
//   [type argument]       starts an entry
//   key: value            one-line field
//   key: |                block field: the following lines indented by two
//                         spaces (blank lines allowed) up to the first line
//                         that is not indented
// Fields before the first entry, duplicate keys and unindented stray text are
// errors. Errors name the file and the line.
class BankSourceReader
{
public:
    bool readFile(const QString &path);
    bool readText(const QString &text, const QString &fileLabel);

    const QVector<BankSourceEntry> &entries() const { return m_entries; }
    QString errorString() const { return m_error; }

private:
    bool fail(int line, const QString &message);

    QString m_file;
    QVector<BankSourceEntry> m_entries;
    QString m_error;
};
