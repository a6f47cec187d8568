#pragma once

#include "vocabulary/vocabularybook.h"

// The sentence book ("句子本"): the Juziben table; the translation line is
// kept hidden and filled by the look-up alone.
class JuZiBen_Widget : public VocabularyBook
{
    Q_OBJECT

public:
    explicit JuZiBen_Widget(QWidget *parent = nullptr);

    QString sentenceText() const { return entryLineText(); }
};
