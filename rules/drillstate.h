#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The word drill's place and list, shared by every drill window and kept
// for the whole run, so a drill opened again comes back to the same word.
// GUI thread only.
namespace DrillState {

inline int position = 0;
inline QStringList words;
inline QStringList paraphrases;
inline int unmasteredCount = 0;
inline int totalCount = 0;
// 1 while the word on screen carries a mark this window's button set.
inline int currentMarked = 0;
// Marks written since the list was read (name -> mastered), by any drill
// window: a move applies them to the list instead of reading it again.
inline QHash<QString, bool> marksSinceLoad;

} // namespace DrillState
