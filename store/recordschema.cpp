#include "store/recordschema.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <functional>

namespace {

struct Column
{
    const char *name;
    const char *type;
};

struct Table
{
    const char *name;
    QList<Column> columns;
};

// Question rows of the mock tests and of the three practice sections.
QList<Column> questionColumns()
{
    return {
        {"AnswerId", "INTEGER"},    {"TestId", "INTEGER"},
        {"Q_number", "INTEGER"},    {"Question", "TEXT"},
        {"Answer_A", "TEXT"},       {"Answer_B", "TEXT"},
        {"Answer_C", "TEXT"},       {"Answer_D", "TEXT"},
        {"Answer_E", "TEXT"},       {"Solution", "TEXT"},
        {"TrueAnswer", "TEXT"},     {"QuestionKind", "TEXT"},
        {"QuestionType", "TEXT"},   {"QuestionRefId", "INTEGER"},
        {"PersonalAnswer", "TEXT"}, {"Answered", "TEXT"},
        {"Collect", "TEXT"},        {"Note", "TEXT"},
        {"Wrong", "TEXT"},          {"Time", "TEXT"},
        {"CostTime", "TEXT"},
    };
}

QList<Column> practiceSetColumns()
{
    return {{"TestId", "INTEGER"}, {"TestName", "TEXT"}, {"Status", "TEXT"}};
}

const QList<Table> &tables()
{
    static const QList<Table> all = {
        {"Test",
         {{"TestId", "INTEGER"},
          {"TestName", "TEXT"},
          {"TestKind", "TEXT"},
          {"Score", "TEXT"},
          {"TestDate", "TEXT"},
          {"Choice", "TEXT"}}},
        {"TestContext", questionColumns()},
        {"TestContextIR",
         {{"AnswerId", "INTEGER"},
          {"Colum1", "TEXT"},
          {"Colum2", "TEXT"},
          {"Colum3", "TEXT"},
          {"Colum4", "TEXT"},
          {"Colum5", "TEXT"},
          {"Colum6", "TEXT"},
          {"Colum7", "TEXT"},
          {"Colum8", "TEXT"},
          {"Colum9", "TEXT"}}},
        {"PassageContext", {{"QuestionRefId", "INTEGER"}, {"RefPassageContext", "TEXT"}}},
        {"Practice_R", practiceSetColumns()},
        {"Practice_W", practiceSetColumns()},
        {"Practice_M", practiceSetColumns()},
        {"TestContext_R", questionColumns()},
        {"TestContext_W", questionColumns()},
        {"TestContext_M", questionColumns()},
        {"Dictionary", {{"Name", "TEXT"}, {"Paraphrasing", "TEXT"}, {"Biaoji", "TEXT"}, {"Shanchu", "TEXT"}}},
        // The word and sentence books are filled by position: keep this order.
        {"Dictionary_Us",
         {{"Id", "INTEGER"},
          {"Name", "TEXT"},
          {"Phonetic", "TEXT"},
          {"Paraphrasing", "TEXT"},
          {"Fenlei", "TEXT"},
          {"Biaoji", "TEXT"},
          {"Shanchu", "TEXT"}}},
        {"Juziben",
         {{"Id", "INTEGER"},
          {"Name", "TEXT"},
          {"Phonetic", "TEXT"},
          {"Paraphrasing", "TEXT"},
          {"Fenlei", "TEXT"}}},
    };
    return all;
}

// Tables of the candidate's own records that a bank need not hold: create()
// makes them with the others, and a record file made without them gets
// them at the first entry (addMissingTables), as it gets the indexes.
const QList<Table> &recordTables()
{
    static const QList<Table> all = {
        // The essay being written, apart from its handed-in answer
        // (TestContext.PersonalAnswer): its text and the seconds its clock
        // had, NULL when none were kept.
        {"EssayDraft", {{"TestId", "INTEGER PRIMARY KEY"}, {"Essay", "TEXT"}, {"SecondsLeft", "INTEGER"}}},
        // The seconds of the latest keep of a draft, in a row of their own:
        // the clock is kept every few seconds while the essay stands still,
        // and a row that shares its pages with a long text would write
        // them all again each time. Where it has a row it wins over
        // EssayDraft.SecondsLeft, which an earlier version reads.
        {"EssayDraftClock", {{"TestId", "INTEGER PRIMARY KEY"}, {"SecondsLeft", "INTEGER"}}},
    };
    return all;
}

QString tableStatement(const Table &table)
{
    QStringList columns;
    for (const Column &column : table.columns)
        columns << QStringLiteral("%1 %2").arg(QLatin1String(column.name), QLatin1String(column.type));
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(QLatin1String(table.name), columns.join(QStringLiteral(", ")));
}

struct Index
{
    const char *name;
    const char *table;
    const char *columns;
    const char *where = nullptr; // partial index: only rows that match
};

// The shown or answered rows, all that a list's figures count or judge
// besides the number of rows.
const char progressRows[] = "Answered = '已做' OR PersonalAnswer <> ''";
// What the books list, and the rows each one lists, so that a book reads
// its marked rows from its index alone and never a row's texts.
const char wrongBookColumns[] =
    "Wrong, TestId, Q_number, AnswerId, QuestionKind, QuestionType, PersonalAnswer, TrueAnswer";
const char wrongBookRows[] = "Wrong <> ''";
const char collectBookColumns[] = "Collect, TestId, Q_number, AnswerId, QuestionKind, QuestionType";
const char collectBookRows[] = "Collect = '收藏'";

const QList<Index> &indexes()
{
    static const QList<Index> all = {
        {"idx_Test_TestId", "Test", "TestId"},
        {"idx_TestContext_Paper", "TestContext", "TestId, Q_number"},
        {"idx_TestContext_AnswerId", "TestContext", "AnswerId"},
        {"idx_TestContext_RefId", "TestContext", "QuestionRefId"},
        // The paper list counts each paper's rows on idx_TestContext_Paper
        // and its shown and right ones on this small one.
        {"idx_TestContext_Progress", "TestContext",
         "TestId, Answered, PersonalAnswer, TrueAnswer, QuestionType", progressRows},
        {"idx_TestContext_WrongBook", "TestContext", wrongBookColumns, wrongBookRows},
        {"idx_TestContext_CollectBook", "TestContext", collectBookColumns, collectBookRows},
        {"idx_TestContextIR_AnswerId", "TestContextIR", "AnswerId"},
        {"idx_PassageContext_RefId", "PassageContext", "QuestionRefId"},
        {"idx_Practice_R_TestId", "Practice_R", "TestId"},
        {"idx_Practice_W_TestId", "Practice_W", "TestId"},
        {"idx_Practice_M_TestId", "Practice_M", "TestId"},
        // Each practice table as the mock tests' one: its sets' rows
        // counted on its _Set index, shown and right ones on _Progress.
        {"idx_TestContext_R_Set", "TestContext_R", "TestId, Q_number"},
        {"idx_TestContext_R_AnswerId", "TestContext_R", "AnswerId"},
        {"idx_TestContext_R_Progress", "TestContext_R", "TestId, Answered, PersonalAnswer, TrueAnswer",
         progressRows},
        {"idx_TestContext_R_WrongBook", "TestContext_R", wrongBookColumns, wrongBookRows},
        {"idx_TestContext_R_CollectBook", "TestContext_R", collectBookColumns, collectBookRows},
        {"idx_TestContext_W_Set", "TestContext_W", "TestId, Q_number"},
        {"idx_TestContext_W_AnswerId", "TestContext_W", "AnswerId"},
        {"idx_TestContext_W_Progress", "TestContext_W", "TestId, Answered, PersonalAnswer, TrueAnswer",
         progressRows},
        {"idx_TestContext_W_WrongBook", "TestContext_W", wrongBookColumns, wrongBookRows},
        {"idx_TestContext_W_CollectBook", "TestContext_W", collectBookColumns, collectBookRows},
        {"idx_TestContext_M_Set", "TestContext_M", "TestId, Q_number"},
        {"idx_TestContext_M_AnswerId", "TestContext_M", "AnswerId"},
        {"idx_TestContext_M_Progress", "TestContext_M", "TestId, Answered, PersonalAnswer, TrueAnswer",
         progressRows},
        {"idx_TestContext_M_WrongBook", "TestContext_M", wrongBookColumns, wrongBookRows},
        {"idx_TestContext_M_CollectBook", "TestContext_M", collectBookColumns, collectBookRows},
        {"idx_Dictionary_Name", "Dictionary", "Name"},
        {"idx_Dictionary_Us_Name", "Dictionary_Us", "Name"},
        {"idx_Juziben_Name", "Juziben", "Name"},
        // What the word and sentence books list, so that a list never
        // reaches its columns through a long meaning stored before them.
        {"idx_Dictionary_Us_Listed", "Dictionary_Us", "Fenlei, Shanchu, Name"},
        {"idx_Juziben_Listed", "Juziben", "Fenlei, Name"},
    };
    return all;
}

// Indexes earlier versions made and this one no longer does: a record file
// that still has them keeps them up to date at every write for nothing.
// Kept apart from indexes(), whose names are never dropped.
const char *const retiredIndexes[] = {
    "idx_TestContext_Shown",     "idx_TestContext_Answers",   "idx_TestContext_Wrong",
    "idx_TestContext_Collect",   "idx_TestContext_R_Wrong",   "idx_TestContext_R_Collect",
    "idx_TestContext_W_Wrong",   "idx_TestContext_W_Collect", "idx_TestContext_M_Wrong",
    "idx_TestContext_M_Collect",
};

QString indexStatement(const Index &index)
{
    QString statement =
        QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
            .arg(QLatin1String(index.name), QLatin1String(index.table), QLatin1String(index.columns));
    if (index.where)
        statement += QStringLiteral(" WHERE ") + QString::fromUtf8(index.where);
    return statement;
}

QStringList definitionStatements()
{
    QStringList statements;
    for (const QList<Table> *group : {&tables(), &recordTables()}) {
        for (const Table &table : *group)
            statements << tableStatement(table);
    }
    for (const Index &index : indexes())
        statements << indexStatement(index);
    return statements;
}

} // namespace

bool RecordSchema::create(QSqlDatabase db, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!db.isOpen())
        return fail(QStringLiteral("database is not open"));
    if (!db.transaction())
        return fail(db.lastError().text());
    QSqlQuery query(db);
    for (const QString &statement : definitionStatements()) {
        if (!query.exec(statement)) {
            const QString text = query.lastError().text();
            query.finish();
            db.rollback();
            return fail(text);
        }
    }
    query.finish();
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        return fail(text);
    }
    return true;
}

QStringList RecordSchema::tableNames()
{
    QStringList names;
    for (const Table &table : tables())
        names << QLatin1String(table.name);
    return names;
}

QStringList RecordSchema::recordTableNames()
{
    QStringList names;
    for (const Table &table : recordTables())
        names << QLatin1String(table.name);
    return names;
}

QStringList RecordSchema::columnNames(const QString &table)
{
    for (const QList<Table> *group : {&tables(), &recordTables()}) {
        for (const Table &t : *group) {
            if (table == QLatin1String(t.name)) {
                QStringList names;
                for (const Column &column : t.columns)
                    names << QLatin1String(column.name);
                return names;
            }
        }
    }
    return {};
}

namespace {

// Every object name of `db` by its type ("table", "index", ...).
bool readSchemaNames(QSqlDatabase &db, QSet<QString> *tables, QSet<QString> *others, QString *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select type, name from sqlite_master"))) {
        *error = query.lastError().text();
        return false;
    }
    while (query.next())
        (query.value(0).toString() == QLatin1String("table") ? tables : others)
            ->insert(query.value(1).toString());
    return true;
}

using SchemaStatements = QList<QPair<QString, QString>>; // table or index name, statement

// Runs `statements` each on its own: one that fails (a table of an odd
// shape, a full disk) is reported and the rest still run. `together`: all
// in one transaction, each in a savepoint of its own, so that the file is
// synced once rather than after each of them; false when that transaction
// was lost (SQLite rolls back all of it on some failures).
bool runSchemaStatements(QSqlDatabase &db, const SchemaStatements &statements, bool together,
                         QStringList *failures)
{
    QSqlQuery query(db);
    for (const auto &statement : statements) {
        if (together && !query.exec(QStringLiteral("SAVEPOINT schema_change")))
            return false;
        const bool done = query.exec(statement.second);
        if (!done)
            *failures << QStringLiteral("%1: %2").arg(statement.first, query.lastError().text());
        if (together && !done && !query.exec(QStringLiteral("ROLLBACK TO schema_change")))
            return false;
        if (together && !query.exec(QStringLiteral("RELEASE schema_change")))
            return false;
    }
    return true;
}

// Runs the statements `plan` makes from the names in `db`'s schema, each on
// its own and all in one transaction (see runSchemaStatements).
bool changeSchema(QSqlDatabase db, QString *error,
                  const std::function<void(const QSet<QString> &tables, const QSet<QString> &present,
                                           SchemaStatements *statements)> &plan)
{
    QStringList failures;
    if (!db.isOpen()) {
        failures << QStringLiteral("database is not open");
    } else {
        QSet<QString> tables;
        QSet<QString> present;
        QString why;
        if (!readSchemaNames(db, &tables, &present, &why)) {
            failures << why;
        } else {
            SchemaStatements statements;
            plan(tables, present, &statements);
            bool together = !statements.isEmpty() && db.transaction();
            if (together) {
                QStringList inOne;
                together = runSchemaStatements(db, statements, true, &inOne);
                if (together && db.commit()) {
                    failures << inOne;
                } else {
                    // Nothing of it is kept: each on its own again.
                    db.rollback();
                    together = false;
                }
            }
            if (!together)
                runSchemaStatements(db, statements, false, &failures);
        }
    }
    if (error)
        *error = failures.join(QStringLiteral("; "));
    return failures.isEmpty();
}

} // namespace

bool RecordSchema::addMissingIndexes(QSqlDatabase db, QString *error)
{
    // An index that cannot be made costs only the reads it serves.
    return changeSchema(db, error,
                        [](const QSet<QString> &tables, const QSet<QString> &present,
                           SchemaStatements *statements) {
                            for (const Index &index : indexes()) {
                                if (!present.contains(QLatin1String(index.name))
                                    && tables.contains(QLatin1String(index.table)))
                                    statements->append({QLatin1String(index.name), indexStatement(index)});
                            }
                        });
}

bool RecordSchema::addMissingTables(QSqlDatabase db, QString *error)
{
    // Made as the indexes are: each on its own, only where it is missing.
    return changeSchema(db, error,
                        [](const QSet<QString> &tables, const QSet<QString> &, SchemaStatements *statements) {
                            for (const Table &table : recordTables()) {
                                if (!tables.contains(QLatin1String(table.name)))
                                    statements->append({QLatin1String(table.name), tableStatement(table)});
                            }
                        });
}

bool RecordSchema::dropRetiredIndexes(QSqlDatabase db, QString *error)
{
    return changeSchema(
        db, error, [](const QSet<QString> &, const QSet<QString> &present, SchemaStatements *statements) {
            const QStringList current = indexNames();
            for (const char *name : retiredIndexes) {
                const QString index = QLatin1String(name);
                if (present.contains(index) && !current.contains(index))
                    statements->append({index, QStringLiteral("DROP INDEX IF EXISTS %1").arg(index)});
            }
        });
}

QString RecordSchema::progressRows()
{
    return QString::fromUtf8(::progressRows);
}

QString RecordSchema::wrongBookRows()
{
    return QString::fromUtf8(::wrongBookRows);
}

QString RecordSchema::collectBookRows()
{
    return QString::fromUtf8(::collectBookRows);
}

QStringList RecordSchema::retiredIndexNames()
{
    QStringList names;
    for (const char *name : retiredIndexes)
        names << QLatin1String(name);
    return names;
}

QStringList RecordSchema::indexNames()
{
    QStringList names;
    for (const Index &index : indexes())
        names << QLatin1String(index.name);
    return names;
}
