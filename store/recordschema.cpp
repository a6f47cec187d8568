#include "store/recordschema.h"

#include <QSqlError>
#include <QSqlQuery>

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

struct Index
{
    const char *name;
    const char *table;
    const char *columns;
    const char *where = nullptr; // partial index: only rows that match
};

const QList<Index> &indexes()
{
    static const QList<Index> all = {
        {"idx_Test_TestId", "Test", "TestId"},
        {"idx_TestContext_Paper", "TestContext", "TestId, Q_number"},
        {"idx_TestContext_AnswerId", "TestContext", "AnswerId"},
        {"idx_TestContext_RefId", "TestContext", "QuestionRefId"},
        // The paper list's figures: counts per paper from a narrow index,
        // and the answered rows it judges from a smaller one.
        {"idx_TestContext_Shown", "TestContext", "TestId, Answered"},
        {"idx_TestContext_Answers", "TestContext", "TestId, PersonalAnswer, TrueAnswer, QuestionType",
         "PersonalAnswer <> ''"},
        // The wrong-answer and collection books read only marked rows.
        {"idx_TestContext_Wrong", "TestContext", "Wrong"},
        {"idx_TestContext_Collect", "TestContext", "Collect"},
        {"idx_TestContextIR_AnswerId", "TestContextIR", "AnswerId"},
        {"idx_PassageContext_RefId", "PassageContext", "QuestionRefId"},
        {"idx_Practice_R_TestId", "Practice_R", "TestId"},
        {"idx_Practice_W_TestId", "Practice_W", "TestId"},
        {"idx_Practice_M_TestId", "Practice_M", "TestId"},
        {"idx_TestContext_R_Set", "TestContext_R", "TestId, Q_number"},
        {"idx_TestContext_R_AnswerId", "TestContext_R", "AnswerId"},
        {"idx_TestContext_R_Wrong", "TestContext_R", "Wrong"},
        {"idx_TestContext_R_Collect", "TestContext_R", "Collect"},
        {"idx_TestContext_W_Set", "TestContext_W", "TestId, Q_number"},
        {"idx_TestContext_W_AnswerId", "TestContext_W", "AnswerId"},
        {"idx_TestContext_W_Wrong", "TestContext_W", "Wrong"},
        {"idx_TestContext_W_Collect", "TestContext_W", "Collect"},
        {"idx_TestContext_M_Set", "TestContext_M", "TestId, Q_number"},
        {"idx_TestContext_M_AnswerId", "TestContext_M", "AnswerId"},
        {"idx_TestContext_M_Wrong", "TestContext_M", "Wrong"},
        {"idx_TestContext_M_Collect", "TestContext_M", "Collect"},
        {"idx_Dictionary_Name", "Dictionary", "Name"},
        {"idx_Dictionary_Us_Name", "Dictionary_Us", "Name"},
        {"idx_Juziben_Name", "Juziben", "Name"},
    };
    return all;
}

QStringList definitionStatements()
{
    QStringList statements;
    for (const Table &table : tables()) {
        QStringList columns;
        for (const Column &column : table.columns)
            columns << QStringLiteral("%1 %2").arg(QLatin1String(column.name), QLatin1String(column.type));
        statements << QStringLiteral("CREATE TABLE %1 (%2)")
                          .arg(QLatin1String(table.name), columns.join(QStringLiteral(", ")));
    }
    for (const Index &index : indexes()) {
        QString statement =
            QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                .arg(QLatin1String(index.name), QLatin1String(index.table), QLatin1String(index.columns));
        if (index.where)
            statement += QStringLiteral(" WHERE ") + QLatin1String(index.where);
        statements << statement;
    }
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

QStringList RecordSchema::columnNames(const QString &table)
{
    for (const Table &t : tables()) {
        if (table == QLatin1String(t.name)) {
            QStringList names;
            for (const Column &column : t.columns)
                names << QLatin1String(column.name);
            return names;
        }
    }
    return {};
}
