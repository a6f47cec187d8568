/*
 * Runs a press while the record file is held, taken or unreadable, and gathers what came of it.
 * Answers for the boxes are queued before the press, and the ones left over are dropped after it.
 * The holder, taker or failure lives in the calling function, so it stays in force until the
 * outcome is complete.
 */
#include "support/heldrecordfile.h"

#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/groupreadfailure.h"
#include "support/recordfileholder.h"
#include "support/recordfiletaker.h"
#include "support/screentesthelpers.h"

#include "platform/servicerequest.h"
#include "store/appconfig.h"

#include <QCoreApplication>
#include <QtTest>

namespace {

// More boxes than any press shows: a missing one is no failure.
const int kBoxesAnswered = 4;

HeldFileOutcome press(const std::function<void()> &action, const std::function<bool()> &otherHeld)
{
    DialogDriver driver;
    for (int i = 0; i < kBoxesAnswered; ++i)
        driver.clickButton(QStringLiteral("btnOk"));
    DebugCapture capture;
    action();
    // A box a screen shows once it is drawn.
    QCoreApplication::processEvents();
    HeldFileOutcome outcome;
    // Boxes and failures are read before the wait below, which runs events again.
    outcome.boxes = driver.handledCount();
    outcome.lastBox = outcome.boxes > 0 ? driver.dialogText() : QString();
    outcome.busyWaits = busyWaitsIn(capture);
    outcome.heldFailures = heldFileFailuresIn(capture);
    outcome.otherHeld = QTest::qWaitFor(otherHeld, 5000);
    driver.dropPendingSteps();
    return outcome;
}

} // namespace

HeldFileOutcome pressWhileFileHeld(const std::function<void()> &action)
{
    // The program's own connection is opened before the holder takes the file.
    connectRecordDatabase();
    openRecordDatabase();
    RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
    return press(action, [&holder] { return holder.isHolding(); });
}

HeldFileOutcome pressWhileFileTaken(RecordReadStep step, const std::function<bool()> &when,
                                    const std::function<void()> &action)
{
    RecordFileTaker taker(
        step, when ? when : [] { return true; });
    return press(action, [&taker] { return taker.isHolding(); });
}

GroupReadOutcome pressWithGroupReadFailing(const QString &table, const std::function<void()> &press)
{
    GroupReadFailure unreadable(table);
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    for (int i = 0; i < kBoxesAnswered; ++i)
        driver.clickButton(QStringLiteral("btnOk"));
    press();
    GroupReadOutcome outcome;
    // Counted before events run again, so the number is what the press itself left under the
    // application object.
    outcome.readFailed = unreadable.hasFailedRead();
    // Started within the press, were they sent at all.
    outcome.requestsStarted = QCoreApplication::instance()
                                  ->findChildren<ServiceRequest *>(QString(), Qt::FindDirectChildrenOnly)
                                  .size();
    // A box a screen shows once it is drawn.
    QCoreApplication::processEvents();
    driver.dropPendingSteps();
    // The confirmation answered with YES is not counted: three boxes handled give 2.
    outcome.boxes = driver.handledCount() - 1;
    outcome.lastBox = outcome.boxes > 0 ? driver.dialogText() : QString();
    return outcome;
}
