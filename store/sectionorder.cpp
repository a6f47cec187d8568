/*
 * Converts between the stored comma-separated text and three orders of 81 entries each. Parsing
 * fills a local array and validates all of it before returning, so a bad item never leaves a
 * half-read order; formatting writes the items back in the same sequence.
 */
#include "store/sectionorder.h"

#include <QStringList>

bool isValidSectionOrder(const SectionOrder &order)
{
    if (order[0] != 0)
        return false;
    std::array<bool, 81> seen{};
    for (int p = 1; p <= 80; ++p) {
        const int q = order[p];
        // The range test must come first: it keeps seen[q] within its 81 entries. Eighty distinct
        // values from 1..80 leave none out, so no second pass is needed.
        if (q < 1 || q > 80 || seen[q])
            return false;
        seen[q] = true;
    }
    return true;
}

SectionOrders parseSectionOrders(const QString &choice, bool *ok)
{
    if (ok)
        *ok = false;
    if (choice == QLatin1String("1")) {
        if (ok)
            *ok = true;
        return defaultSectionOrders;
    }
    // The first 243 items are the three orders; anything after them (a
    // trailing comma, an extra number) is ignored.
    const QStringList items = choice.split(QLatin1Char(','));
    if (items.size() < 243)
        return defaultSectionOrders;
    SectionOrders orders{};
    for (int i = 0; i < 243; ++i) {
        bool isNumber = false;
        const int value = items.at(i).toInt(&isNumber);
        if (!isNumber)
            return defaultSectionOrders;
        // Item 100 goes to orders[1][19], since 100 / 81 = 1 and 100 % 81 = 19.
        orders[i / 81][i % 81] = value;
    }
    for (const SectionOrder &order : orders) {
        if (!isValidSectionOrder(order))
            return defaultSectionOrders;
    }
    if (ok)
        *ok = true;
    return orders;
}

QString formatSectionOrders(const SectionOrders &orders)
{
    QStringList items;
    items.reserve(243);
    for (const SectionOrder &order : orders) {
        for (int value : order)
            items << QString::number(value);
    }
    return items.join(QLatin1Char(','));
}

int sectionOrderIndex(const QString &testKind)
{
    if (testKind == QLatin1String("1"))
        return 0;
    if (testKind == QLatin1String("2"))
        return 1;
    if (testKind == QLatin1String("3"))
        return 2;
    return -1;
}
