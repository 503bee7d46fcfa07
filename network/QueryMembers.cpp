/*
 * Copies the query items of an address into a JSON object; a name that comes twice keeps its last
 * value.
 */
#include "QueryMembers.h"

#include <QStringList>

void QueryMembers::insert(QJsonObject *object, const QString &url)
{
    const QStringList parts = url.split(QLatin1Char('?'));
    if (parts.size() != 2)
        return;
    for (const QString &item : parts.at(1).split(QLatin1Char('&'))) {
        const QStringList pair = item.split(QLatin1Char('='));
        if (pair.size() == 2)
            object->insert(pair.at(0), pair.at(1));
    }
}
