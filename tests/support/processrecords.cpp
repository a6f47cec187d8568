#include "support/processrecords.h"

#include "store/appconfig.h"
#include "store/essaydraftkeeper.h"
#include "store/examsession.h"
#include "store/programend.h"
#include "store/questionrecord.h"
#include "store/recordfilestamp.h"
#include "store/recordstall.h"

void resetProcessRecords()
{
    // An end asked for and left waiting by an earlier test is called off.
    ProgramEnd::callOff(nullptr);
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
