#pragma once

#include "store/examsession.h"
#include "store/practicesection.h"

#include <optional>

// The practice set as the session hands it over when a practice screen
// opens, its tables resolved once. `section` starts as handed over and is
// refined by the rows' own kind ("Math _Calculator", ...).
struct HandedOverPracticeSet
{
    HandedOverPracticeSet()
        : setId(ExamSession::testId)
        , setName(ExamSession::testName)
        , origin(ExamSession::listOrigin)
        , tables(practiceTablesFor(ExamSession::section))
        , section(ExamSession::section)
    {
    }

    const int setId;
    const QString setName;
    const QString origin;
    const std::optional<PracticeTables> tables;
    QString section;
};
