/*
 * Hands VocabularyBook the fixed settings that make it the word book and adds no behaviour of its
 * own. Layout is filled by position, so the values must stay in the order Layout expects.
 */
#include "vocabulary/wordbook.h"

DanCiBen::DanCiBen(QWidget *parent)
    : VocabularyBook(Layout{VocabularyStore::Book::Words,
                            AddVariant::WordBook,
                            QStringLiteral("生词本"),
                            QStringLiteral("wordEdit"),
                            QStringLiteral("单词"),
                            QString(),
                            180,
                            QStringLiteral("添加到生词本"),
                            {QStringLiteral("NO."), QStringLiteral("单词"), QStringLiteral("释义"),
                             QStringLiteral("分类"), QStringLiteral("删除")},
                            {50, 150, -1, 100, 50},
                            true},
                     parent)
{
}
