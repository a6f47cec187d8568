#include "app/questionrecord.h"

void QuestionRecord::clear()
{
    *this = QuestionRecord();
}
