#pragma once

#include <QString>

// The texts of the exam instruction screen: thirteen general pages shown at
// the start of a test and one page per section, which also sets the
// section's clock.

namespace InstructionPages {

constexpr int generalPageCount = 13;

// "ZELK考试说明(N)" and the HTML of general page N (1 to 13); empty outside.
QString generalTitle(int page);
QString generalText(int page);

struct SectionPage
{
    QString title;
    QString text;
    int clockSeconds = 0;
};

// The page of the section that question number q (1 to 80) belongs to;
// false for any other number.
bool sectionPageFor(int questionNumber, SectionPage *page);

} // namespace InstructionPages
