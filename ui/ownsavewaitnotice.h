#pragma once

#include "store/recorddatabaseerror.h"

#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

// A list screen whose rows could not be read because a save of the
// program's own still holds the record file (the essay's keep stuck in a
// disk that does not answer: RecordFailure::OwnSaveUnfinished) says so on
// itself, below its table, and reads them again once that save has let go
// of the file (OwnRecordHold::whenLetGo).
// Nothing else of the program holds the file then, and the list fills by
// itself; a box would say the same less truly and take the keys. Any other
// failure of a read is the screen's to tell.
class OwnSaveWaitNotice
{
public:
    explicit OwnSaveWaitNotice(QWidget *screen);

    // After a read of the rows that failed: true when the program's own
    // save held it up; then it is said here, and `readAgain` runs once that
    // save has ended (unless the screen is gone by then).
    bool waitFor(const RecordWrite &failure, std::function<void()> readAgain);
    // The rows were read: nothing is said.
    void clear();

    // What is said meanwhile.
    static QString text();

private:
    QWidget *screen;
    QPointer<QLabel> label;
};
