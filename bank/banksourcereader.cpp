/*
 * Parses a line-based text of "[type argument]" headers, each followed by "key: value" fields,
 * into a list of entries that remember their line numbers. readFile() decodes the bytes and hands
 * the text to readText(), which goes through it once, gathering multi-line blocks as it goes. The
 * first error stops the reading and is kept as "file:line: message". Entries parsed before a
 * syntax error stay in the list, so it is complete only when the call returned true.
 */
#include "bank/banksourcereader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>

bool BankSourceEntry::has(const QString &key) const
{
    for (const BankSourceField &f : fields)
        if (f.key == key)
            return true;
    return false;
}

// A missing key and a field without a value both give an empty string; has() tells them apart.
QString BankSourceEntry::value(const QString &key) const
{
    for (const BankSourceField &f : fields)
        if (f.key == key)
            return f.value;
    return QString();
}

int BankSourceEntry::lineOf(const QString &key) const
{
    for (const BankSourceField &f : fields)
        if (f.key == key)
            return f.line;
    // Without the field, the entry's header line is the nearest place a message can point to.
    return line;
}

bool BankSourceReader::fail(int line, const QString &message)
{
    m_error = QStringLiteral("%1:%2: %3").arg(m_file).arg(line).arg(message);
    return false;
}

bool BankSourceReader::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_file = path;
        // Drops the entries of an earlier read, which would otherwise pass for this file's.
        m_entries.clear();
        return fail(0, QStringLiteral("cannot read the file (%1)").arg(file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // Sources are UTF-8; reject anything else instead of guessing.
    QTextCodec::ConverterState state;
    QTextCodec *codec = QTextCodec::codecForName("UTF-8");
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    // The decoder does not stop at bad bytes but counts them in the state, so the count has to be
    // checked before the text is used.
    if (state.invalidChars > 0) {
        m_file = path;
        m_entries.clear();
        return fail(0, QStringLiteral("the file is not valid UTF-8"));
    }
    return readText(text, path);
}

// Blank lines between text lines stay: "a", "", "b", "" becomes "a\n\nb".
static QString dropTrailingBlankLines(QStringList lines)
{
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

bool BankSourceReader::readText(const QString &text, const QString &fileLabel)
{
    m_file = fileLabel;
    m_entries.clear();
    m_error.clear();

    static const QRegularExpression headerRx(
        QStringLiteral("^\\[([A-Za-z][A-Za-z0-9_-]*)(?:\\s+([^\\]]*))?\\]\\s*$"));
    // The colon needs white space or the line's end after it: "a: b" and "a:" match, "a:b" does
    // not.
    static const QRegularExpression fieldRx(QStringLiteral("^([A-Za-z][A-Za-z0-9_-]*):(?:\\s(.*))?$"));

    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = body.split(QLatin1Char('\n'));

    QString blockKey;
    int blockLine = 0;
    QStringList blockLines;
    auto finishBlock = [&]() -> bool {
        if (blockKey.isEmpty())
            return true;
        BankSourceField f;
        f.key = blockKey;
        f.value = dropTrailingBlankLines(blockLines);
        f.line = blockLine;
        blockKey.clear();
        blockLines.clear();
        if (f.value.trimmed().isEmpty())
            return fail(f.line, QStringLiteral("field \"%1\" has an empty block").arg(f.key));
        m_entries.last().fields.append(f);
        return true;
    };

    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString &line = lines.at(i);
        if (!blockKey.isEmpty()) {
            // Whether a blank line is inside the block or trails it shows only later, so it is
            // kept here and trimmed at the end.
            if (line.trimmed().isEmpty()) {
                blockLines.append(QString());
                continue;
            }
            // Only two spaces are taken off, so deeper indentation survives. An indented "//" is
            // block text, not a comment.
            if (line.startsWith(QLatin1String("  "))) {
                blockLines.append(line.mid(2));
                continue;
            }
            // The first unindented line ends the block and is then parsed below as a line of its
            // own. This comes before a new header is appended, so the block goes to the entry that
            // opened it.
            if (!finishBlock())
                return false;
        }
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        if (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t')))
            return fail(lineNo, QStringLiteral("indented text outside a block field"));

        const QRegularExpressionMatch header = headerRx.match(line);
        if (header.hasMatch()) {
            BankSourceEntry entry;
            entry.type = header.captured(1);
            entry.argument = header.captured(2).trimmed();
            entry.line = lineNo;
            m_entries.append(entry);
            continue;
        }
        const QRegularExpressionMatch field = fieldRx.match(line);
        if (!field.hasMatch())
            return fail(lineNo, QStringLiteral("expected \"[entry]\" or \"key: value\""));
        if (m_entries.isEmpty())
            return fail(lineNo, QStringLiteral("field \"%1\" before the first entry").arg(field.captured(1)));
        const QString key = field.captured(1);
        // An earlier block field is already stored by now, so a repeat of its key is found too.
        if (m_entries.last().has(key))
            return fail(lineNo, QStringLiteral("field \"%1\" given twice in [%2 %3]")
                                    .arg(key, m_entries.last().type, m_entries.last().argument));
        const QString value = field.captured(2).trimmed();
        // Only a lone "|" opens a block; "| text" is an ordinary value.
        if (value == QLatin1String("|")) {
            blockKey = key;
            blockLine = lineNo;
            continue;
        }
        BankSourceField f;
        f.key = key;
        f.value = value;
        f.line = lineNo;
        m_entries.last().fields.append(f);
    }
    // A block that runs to the end of the text has no following line to close it.
    return finishBlock();
}
