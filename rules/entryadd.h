#pragma once

#include <QString>

// The rules every add button applies to its entry line before anything is
// looked up or written.
enum class AddVariant {
    WordBook,           // word book: a word
    SentenceBook,       // sentence book: a sentence
    DictionaryWord,     // dictionary window: the searched word
    DictionarySentence, // dictionary window: the searched text as a sentence
};

struct EntryCheck
{
    bool accepted = false;
    QString entry;          // the line's text without blanks at either end
    QString message;        // error box text when refused
    bool clearLine = false; // refused in a way that empties the entry line
};

// Blank means U+0020 only; tabs and other white space are ordinary
// characters here.
EntryCheck checkEntry(const QString &lineText, AddVariant variant);

// The stored form: every "'" as "*" (the books' tables keep it so).
QString storedEntryForm(const QString &entry);
// The shown form: every "*" as "'".
QString shownEntryForm(const QString &stored);

// A typed paraphrase: blanks at either end removed, then every blank
// removed ("n. 苹果" -> "n.苹果").
QString typedParaphrase(const QString &lineText);

// Blanks (U+0020 only) removed from both ends.
QString trimBlanks(const QString &text);

// The texts of the add flows.
QString addedToastText(AddVariant variant); // "单词添加成功" / "句子添加成功"
QString presentMessage(AddVariant variant); // the entry is already in its table
bool addsToWordBook(AddVariant variant);
