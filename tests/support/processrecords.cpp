#include "support/processrecords.h"

#include "store/examsession.h"
#include "store/questionrecord.h"
#include "store/recordfilestamp.h"

void resetProcessRecords()
{
    resetExamSession();
    currentQuestion.clear();
    // Tests change their record files from outside the program.
    RecordFileChanges::noteReplaced();
}
