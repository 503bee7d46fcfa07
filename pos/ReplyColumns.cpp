#include "ReplyColumns.h"

#include "Record.h"

#include <QDebug>

bool ReplyColumns::allowed(const QString &table, const QString &column)
{
    if (column == QLatin1String("id") || column == QLatin1String("status") || column == QLatin1String("type_id"))
        return false;
    return Record::hasColumn(table, column);
}

int ReplyColumns::apply(Record *record, const QJsonObject &values, const QString &table)
{
    if (!record)
        return 0;
    int written = 0;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (it.value().isObject() || it.value().isArray())
            continue;
        if (!allowed(table, it.key())) {
            qDebug() << "Odgovor servera: kolona nije dozvoljena" << table << it.key();
            continue;
        }
        record->setValue(it.key(), it.value().toVariant());
        ++written;
    }
    return written;
}

QString ReplyColumns::errorText(const QJsonValue &error)
{
    const QString text = error.toObject().value(QStringLiteral("text")).toString();
    if (!text.isEmpty())
        return text;
    if (error.isString() && !error.toString().isEmpty())
        return error.toString();
    return QStringLiteral("Server je odbio zahtjev");
}
