#pragma once

#include <QString>

// Phonetics and sound links of the latest dictionary answer of any client.
// Written by YoudaoAPI, emptied before each look-up and read by the
// dictionary window. GUI thread only.
namespace WordLookup {

inline QString firstPhonetic;
inline QString lastPhonetic;
inline QString firstPronUrl;
inline QString lastPronUrl;

inline void clear()
{
    firstPhonetic.clear();
    lastPhonetic.clear();
    firstPronUrl.clear();
    lastPronUrl.clear();
}

} // namespace WordLookup
