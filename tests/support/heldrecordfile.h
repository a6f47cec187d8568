#pragma once

#include "store/recorddatabase.h"

#include <QString>

#include <functional>

// What a press (a click, an opening) gave the candidate while another
// program held or took the record file: how many boxes it showed (each
// answered with OK) and the last one's text, the reads and writes that
// waited for the file and failed (busyWaitsIn), all those that found it
// held, waited or not (heldFileFailuresIn), and whether the other program
// held the file by the end.
struct HeldFileOutcome
{
    int boxes = 0;
    QString lastBox;
    int busyWaits = 0;
    int heldFailures = 0;
    bool otherHeld = false;
};

// Runs `press` while another program holds the record file past the wait
// (RecordFileHolder, taken first), answering boxes with OK.
HeldFileOutcome pressWhileFileHeld(const std::function<void()> &press);

// Runs `press` while another program takes the record file at the first
// `step` of the program's reads for which `when` answers true (null:
// the first one), as RecordFileTaker does, answering boxes with OK; then
// gives the other program up to 5 s to hold the file, before it lets go.
HeldFileOutcome pressWhileFileTaken(RecordReadStep step, const std::function<bool()> &when,
                                    const std::function<void()> &press);

// What a press confirmed with YES gave when its read inside its own group of
// writes failed (GroupReadFailure on `table`), each box after it answered
// with OK: whether that read failed, how many requests to the maker's
// service the press started, the boxes after the confirmation and the last
// one's text.
struct GroupReadOutcome
{
    bool readFailed = false;
    int requestsStarted = 0;
    int boxes = 0;
    QString lastBox;
};
GroupReadOutcome pressWithGroupReadFailing(const QString &table, const std::function<void()> &press);
