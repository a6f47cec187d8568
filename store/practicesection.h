#pragma once

#include "store/questionstore.h"

#include <QString>

#include <optional>

// The practice tables of one section. ExamSession::section chooses them,
// compared exactly: "Reading" -> Practice_R and TestContext_R, "Writing and
// Language" -> Practice_W and TestContext_W, "Math _NoCalculator",
// "Math _Calculator" and "Math" -> Practice_M and TestContext_M. Any other
// text chooses none, so the caller forms no statement at all. Every
// practice screen takes its table names from here and nowhere else.
enum class PracticeSection { Reading, Writing, Math };

struct PracticeTables
{
    PracticeSection section = PracticeSection::Reading;
    QString setTable;                                             // "Practice_R"
    QuestionTable questionTable = QuestionTable::PracticeReading; // TestContext_R
    QString uploadType;                                           // "reading" or "math"
};

// The tables of a section value; nothing for an unknown value.
std::optional<PracticeTables> practiceTablesFor(const QString &sectionName);
// The tables of a known section.
PracticeTables practiceTables(PracticeSection section);
// The section value a section tab writes: "Reading", "Writing and
// Language" or "Math".
QString practiceSectionName(PracticeSection section);
// Both values name known sections with the same tables (a row's kind
// "Math _Calculator" against the handed-over "Math", for example).
bool sharesQuestionTable(const QString &sectionName, const QString &otherName);
// One of the three math section values.
bool isMathSection(const QString &sectionName);
