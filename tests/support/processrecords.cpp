#include "support/processrecords.h"

#include "store/examsession.h"
#include "store/paperstore.h"
#include "store/questionrecord.h"

void resetProcessRecords()
{
    resetExamSession();
    currentQuestion.clear();
    // Tests change their record files from outside the program.
    PaperStore::forgetRowCounts();
}
