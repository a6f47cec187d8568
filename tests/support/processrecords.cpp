#include "support/processrecords.h"

#include "store/examsession.h"
#include "store/questionrecord.h"

void resetProcessRecords()
{
    resetExamSession();
    currentQuestion.clear();
}
