#pragma once

#include <QString>

// Makes the program's first read inside a transaction of its own (a
// press's group of writes) fail, as on a damaged file: `table` is taken
// away for that read alone (setRecordReadHook) and put back before the
// group ends, so what the group writes is kept as it would be.
class GroupReadFailure
{
public:
    explicit GroupReadFailure(const QString &table);
    ~GroupReadFailure();
    GroupReadFailure(const GroupReadFailure &) = delete;
    GroupReadFailure &operator=(const GroupReadFailure &) = delete;

    // Whether such a read came, failed and the table is back.
    bool hasFailedRead() const { return failed; }

private:
    QString table;
    bool away = false;
    bool failed = false;
};
