/*
 * Reads result columns by name and builds the assignment text of an UPDATE. The position found in
 * the record is used on the query, so both must describe the same result.
 */
#include "store/storeutil.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

namespace StoreUtil {

QString textValue(const QSqlQuery &query, const QSqlRecord &record, const char *column)
{
    const int index = record.indexOf(QLatin1String(column));
    if (index < 0)
        return QString();
    const QVariant value = query.value(index);
    return value.isNull() ? QString() : value.toString();
}

int intValue(const QSqlQuery &query, const QSqlRecord &record, const char *column)
{
    const int index = record.indexOf(QLatin1String(column));
    if (index < 0)
        return 0;
    // Going through text lets " 12 " give 12, while "3.5" gives 0.
    return query.value(index).toString().trimmed().toInt();
}

QString assignmentList(const QVariantMap &columns, const QStringList &allowed)
{
    if (columns.isEmpty())
        return QString();
    QStringList parts;
    // Keys come in ascending order, so the caller must bind its values in that order too.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        if (!allowed.contains(it.key())) {
            qDebug() << "refused to write unknown column" << it.key();
            return QString();
        }
        parts << it.key() + QLatin1String(" = ?");
    }
    return parts.join(QLatin1String(", "));
}

} // namespace StoreUtil
