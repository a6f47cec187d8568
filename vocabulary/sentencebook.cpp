/*
 * Fills in the shared book window for sentences: three columns, the middle one taking what the two
 * 50-pixel columns leave, no width limit on the entry line, and a hidden translation line.
 */
#include "vocabulary/sentencebook.h"

JuZiBen_Widget::JuZiBen_Widget(QWidget *parent)
    : VocabularyBook(Layout{VocabularyStore::Book::Sentences,
                            AddVariant::SentenceBook,
                            QStringLiteral("句子本"),
                            QStringLiteral("sentenceEdit"),
                            QStringLiteral("句子"),
                            QStringLiteral("color:black;"),
                            0,
                            QStringLiteral("添加到句子本"),
                            {QStringLiteral("NO."), QStringLiteral("句子"), QStringLiteral("删除")},
                            {50, -1, 50},
                            false},
                     parent)
{
}
