#pragma once

#include <QString>

// The initial-letter filter of the word book and the sentence book: "All"
// or one capital letter, one value for both windows. GUI thread only.
inline QString letterFilter = QStringLiteral("All");
