#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QSqlQuery;
class QSqlRecord;

// Small helpers shared by the data-access functions.
namespace StoreUtil {

// The column's value as text; empty when the column is missing or NULL.
QString textValue(const QSqlQuery &query, const QSqlRecord &record, const char *column);
// The column's value as an integer (stored texts are converted); 0 when
// missing, NULL or not a number.
int intValue(const QSqlQuery &query, const QSqlRecord &record, const char *column);

// "A = ?, B = ?" for the keys of `columns` in map order. Column names come
// only from `allowed`; an unknown name or an empty map gives an empty text
// (and a debug line), so the caller writes nothing.
QString assignmentList(const QVariantMap &columns, const QStringList &allowed);

} // namespace StoreUtil
