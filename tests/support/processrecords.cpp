#include "support/processrecords.h"

#include "store/appconfig.h"
#include "store/essaydraftkeeper.h"
#include "store/examsession.h"
#include "store/questionrecord.h"
#include "store/recordfilestamp.h"
#include "store/recordstall.h"

void resetProcessRecords()
{
    // No draft kept for an earlier test reaches this one's records.
    EssayDraftKeeper::finish();
    resetExamSession();
    currentQuestion.clear();
    // Tests change their record files from outside the program.
    RecordFileChanges::noteReplaced();
    // A test that shortened the wait for a busy file ends it with itself,
    // and a press of it that met a held file ends with it too.
    AppConfig::recordConnectOptions.clear();
    RecordStall::end();
}
