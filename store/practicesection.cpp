/*
 * Turns section names into the tables and upload type of a practice section, and a section back
 * into its name. The three math names fall together into one section, so the way back gives "Math"
 * for each of them. Names are compared exactly, so another case or spacing selects no tables.
 */
#include "store/practicesection.h"

std::optional<PracticeTables> practiceTablesFor(const QString &sectionName)
{
    if (sectionName == QLatin1String("Reading"))
        return practiceTables(PracticeSection::Reading);
    if (sectionName == QLatin1String("Writing and Language"))
        return practiceTables(PracticeSection::Writing);
    if (isMathSection(sectionName))
        return practiceTables(PracticeSection::Math);
    return std::nullopt;
}

PracticeTables practiceTables(PracticeSection section)
{
    switch (section) {
    case PracticeSection::Reading:
        return {section, QStringLiteral("Practice_R"), QuestionTable::PracticeReading,
                QStringLiteral("reading")};
    case PracticeSection::Writing:
        return {section, QStringLiteral("Practice_W"), QuestionTable::PracticeWriting,
                QStringLiteral("reading")};
    case PracticeSection::Math:
        return {section, QStringLiteral("Practice_M"), QuestionTable::PracticeMath, QStringLiteral("math")};
    }
    // Reached just for a value outside the enumerators. The result then has an empty setTable and
    // uploadType, but keeps the Reading defaults in its other members.
    return {};
}

QString practiceSectionName(PracticeSection section)
{
    switch (section) {
    case PracticeSection::Reading: return QStringLiteral("Reading");
    case PracticeSection::Writing: return QStringLiteral("Writing and Language");
    case PracticeSection::Math: return QStringLiteral("Math");
    }
    return {};
}

bool sharesQuestionTable(const QString &sectionName, const QString &otherName)
{
    const std::optional<PracticeTables> tables = practiceTablesFor(sectionName);
    const std::optional<PracticeTables> other = practiceTablesFor(otherName);
    // Both names must be known before the tables are compared, so two equal but unknown names give
    // false.
    return tables && other && tables->questionTable == other->questionTable;
}

bool isMathSection(const QString &sectionName)
{
    return sectionName == QLatin1String("Math _NoCalculator")
           || sectionName == QLatin1String("Math _Calculator") || sectionName == QLatin1String("Math");
}
