#pragma once

// The word and sentence book rows the vocabulary benchmarks fill their
// record databases with: every initial letter, one entry in five the
// candidate's own, the rest built in.

#include <QSqlQuery>
#include <QString>

inline bool insertBenchWords(QSqlQuery &q, int rows)
{
    if (rows <= 0)
        return true;
    q.prepare(QStringLiteral(
        "insert into Dictionary_Us (Id, Name, Phonetic, Paraphrasing, Fenlei, Biaoji, Shanchu) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
        "select i, char(97 + i % 26) || 'word' || i, '', 'n. the meaning of word ' || i, "
        "case when i % 5 = 0 then ? else ? end, '', '' from n"));
    q.addBindValue(rows);
    q.addBindValue(QStringLiteral("自定义"));
    q.addBindValue(QStringLiteral("ZEP词汇"));
    return q.exec();
}

inline bool insertBenchSentences(QSqlQuery &q, int rows)
{
    if (rows <= 0)
        return true;
    q.prepare(
        QStringLiteral("insert into Juziben (Id, Name, Phonetic, Paraphrasing, Fenlei) "
                       "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                       "select i, char(65 + i % 26) || 'entence number ' || i || ' is a sentence.', '', "
                       "'the translation ' || i, case when i % 5 = 0 then ? else ? end from n"));
    q.addBindValue(rows);
    q.addBindValue(QStringLiteral("自定义"));
    q.addBindValue(QStringLiteral("ZEP句子"));
    return q.exec();
}
