#pragma once

#include "store/recorddatabase.h"

#include <QString>

#include <functional>

class QObject;

// Provisioning the records (the first copy, a migration, the indexes an
// older file lacks) can take seconds on a long history. It runs here, on a
// thread of its own, while the GUI thread keeps painting: the work opens
// and removes its own connections in that thread and never touches the
// screens' connection "QBond", which the caller releases first. One at a
// time in a process. The program's end stops it (stop()).
namespace RecordPreparation {

using Work = std::function<ProvisionOutcome(QString *message)>;
using Done = std::function<void(ProvisionOutcome outcome, const QString &message)>;

// Starts `work` on a thread of its own; `done` runs on `receiver`'s thread
// once it has ended, unless `receiver` is gone by then or the work was
// stopped. False, and nothing started, while an earlier one still runs.
bool start(QObject *receiver, Work work, Done done);
// The same with the program's provisioning (provisionRecordDatabase).
bool start(QObject *receiver, Done done);

// Whether a preparation is under way (its `done` not yet delivered).
bool isRunning();

// Blocks until the running preparation, if any, has ended; its `done` is
// still delivered through the event loop.
void waitForEnd();

// Asks the running preparation, if any, to stop at its next step and
// blocks until it has (RecordWorkStop), for at most `timeoutMs`; its `done`
// is not delivered. False when it has not stopped by then (a step held up
// by a disk that does not answer): it keeps nothing half done, so the
// program may end without it.
bool stop(int timeoutMs);

} // namespace RecordPreparation
