#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Every benchmark runs once, small, when ZELK_BENCH_QUICK is set or
// "--quick" is its first argument (CI does so, so none of them rots); the
// figures it prints then mean nothing.
inline bool benchQuickMode(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--quick") == 0)
        return true;
    const QByteArray value = qgetenv("ZELK_BENCH_QUICK");
    return !value.isEmpty() && value != "0";
}

// Rounds from the first argument (when a number), else `normal`; 1 in quick
// mode.
inline int benchRounds(int argc, char **argv, int normal)
{
    if (benchQuickMode(argc, argv))
        return 1;
    if (argc > 1) {
        const int asked = std::atoi(argv[1]);
        if (asked > 0)
            return asked;
    }
    return std::max(1, normal);
}
