/*
 * Decides whether the text of an add line may be taken as a word or a sentence, and turns entries
 * between their typed, stored and shown forms. checkEntry trims the line with trimBlanks, then
 * tries its refusals in order, and the first that applies sets the message. The other functions
 * work on their arguments alone, and no state is kept between calls.
 */
#include "rules/entryadd.h"

QString trimBlanks(const QString &text)
{
    int begin = 0;
    int end = text.size();
    // Both loops stop where the indexes meet, so a line of blanks only ends with begin == end and
    // gives empty text.
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

bool addsToWordBook(AddVariant variant)
{
    return variant == AddVariant::WordBook || variant == AddVariant::DictionaryWord;
}

EntryCheck checkEntry(const QString &lineText, AddVariant variant)
{
    EntryCheck check;
    check.entry = trimBlanks(lineText);
    QString withoutBlanks = check.entry;
    withoutBlanks.remove(QLatin1Char(' '));
    if (withoutBlanks.isEmpty()) {
        check.message = QStringLiteral("请输入内容后再添加");
        check.clearLine = true;
        return check;
    }
    // The ends are already trimmed, so a blank found here stands between characters: "ice cream"
    // is refused as a word but passes as a sentence. clearLine stays false, so the typed text is
    // not emptied.
    if (addsToWordBook(variant) && check.entry.contains(QLatin1Char(' '))) {
        check.message = QStringLiteral("您输入的是句子，请添加到句子本");
        return check;
    }
    // Only these five marks are taken out, and only from a copy: "..." leaves nothing and is
    // refused, while "don't" is accepted with its mark still in check.entry.
    QString letters = withoutBlanks;
    for (const QChar mark :
         {QLatin1Char(','), QLatin1Char('.'), QLatin1Char(':'), QLatin1Char('?'), QLatin1Char('\'')})
        letters.remove(mark);
    if (letters.isEmpty()) {
        switch (variant) {
        case AddVariant::WordBook: check.message = QStringLiteral("您输入的单词不合法"); break;
        case AddVariant::SentenceBook: check.message = QStringLiteral("您输入的句子不合法"); break;
        case AddVariant::DictionaryWord:
        case AddVariant::DictionarySentence:
            check.message = QStringLiteral("您输入的单词或句子不合法");
            break;
        }
        check.clearLine = true;
        return check;
    }
    check.accepted = true;
    return check;
}

QString storedEntryForm(const QString &entry)
{
    QString stored = entry;
    return stored.replace(QLatin1Char('\''), QLatin1Char('*'));
}

QString shownEntryForm(const QString &stored)
{
    QString shown = stored;
    return shown.replace(QLatin1Char('*'), QLatin1Char('\''));
}

QString typedParaphrase(const QString &lineText)
{
    QString paraphrase = trimBlanks(lineText);
    return paraphrase.remove(QLatin1Char(' '));
}

QString addedToastText(AddVariant variant)
{
    return addsToWordBook(variant) ? QStringLiteral("单词添加成功") : QStringLiteral("句子添加成功");
}

QString presentMessage(AddVariant variant)
{
    return addsToWordBook(variant) ? QStringLiteral("单词已经存在，无需添加，请在单词本中查看。")
                                   : QStringLiteral("句子已经存在，无需添加，请在句子本中查看。");
}
