#include "support/processmemory.h"

#include <QByteArray>
#include <QList>

#include <cstdio>

qint64 residentBytes()
{
    // Read with stdio: the status file is small, and this must not
    // depend on the program's own file helpers it is used to test.
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    qint64 bytes = 0;
    while (std::fgets(line, sizeof line, status)) {
        const QByteArray text(line);
        if (text.startsWith("VmRSS:")) {
            bytes = text.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
            break;
        }
    }
    std::fclose(status);
    return bytes;
}
