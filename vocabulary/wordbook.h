#pragma once

#include "vocabulary/vocabularybook.h"

// The word book ("生词本"): the Dictionary_Us table, with a visible meaning
// line next to the word line.
class DanCiBen : public VocabularyBook
{
    Q_OBJECT

public:
    explicit DanCiBen(QWidget *parent = nullptr);

    QString wordText() const { return entryLineText(); }
};
