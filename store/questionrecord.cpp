/*
 * Resets a record by assigning a newly built one over it.
 */
#include "store/questionrecord.h"

void QuestionRecord::clear()
{
    *this = QuestionRecord();
}
