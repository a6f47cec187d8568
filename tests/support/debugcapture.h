#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Captures the lines written to Qt's debug output (the program's failure
// channel: "connect failed", "sql_query.lastError", ...) while it lives.
// The previous message handler is restored on destruction; captures nest.
// By default every line is passed on to the previous handler as well, so
// QTest::ignoreMessage() and the test log keep working.
class DebugCapture
{
public:
    struct Entry
    {
        QtMsgType type;
        QString text;
    };

    explicit DebugCapture(bool forward = true);
    ~DebugCapture();

    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    QStringList lines() const;
    QList<Entry> entries() const;
    // True when some line contains `text`.
    bool contains(const QString &text) const;
    // Number of lines that contain `text`.
    int count(const QString &text) const;
    // True when some line contains any of `texts` (for example a secret
    // that must never be written).
    bool containsAny(const QStringList &texts) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text);

    QtMessageHandler m_previous = nullptr;
    DebugCapture *outer = nullptr;
    bool m_forward;
    QList<Entry> m_entries;
};
