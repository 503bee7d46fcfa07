/*
 * Filters the keys of a server reply before they become column values of a local record. apply
 * walks the keys and asks allowed whether the column may be written at all, then keptOnceSet
 * whether it may only be filled while empty; such columns also need a value that fits. The record
 * is changed in memory only, and saving is left to the caller.
 */
#include "ReplyColumns.h"

#include "Record.h"
#include "ServerReplyCheck.h"

#include <QDateTime>
#include <QDebug>

bool ReplyColumns::allowed(const QString &table, const QString &column)
{
    if (column == QLatin1String("id") || column == QLatin1String("status") || column == QLatin1String("type_id"))
        return false;
    return Record::hasColumn(table, column);
}

bool ReplyColumns::keptOnceSet(const QString &table, const QString &column)
{
    if (table != QLatin1String("document"))
        return false;
    // The suffix takes in each document column ending in _date, so a new date column falls under
    // the rule without being listed.
    return column == QLatin1String("number") || column == QLatin1String("code")
        || column == QLatin1String("fiscal_id") || column == QLatin1String("fiscal_closure_id")
        || column.endsWith(QLatin1String("_date"));
}

namespace {

bool isSet(const QVariant &value)
{
    // Null, an empty string and a numeric zero count as empty. A value that does not convert to a
    // number, such as a date, counts as set, and so does the text "0".
    if (value.isNull() || !value.isValid())
        return false;
    if (value.userType() == QMetaType::QString)
        return !value.toString().isEmpty();
    bool number = false;
    const double asNumber = value.toDouble(&number);
    return !number || asNumber != 0;
}

// The value a kept column may take: a positive whole id or number, a
// non-empty code, a readable date and time.
bool fitsColumn(const QString &column, const QJsonValue &value)
{
    if (column.endsWith(QLatin1String("_date")))
        return value.isString() && QDateTime::fromString(value.toString(), Qt::ISODate).isValid();
    if (column == QLatin1String("code"))
        return value.isString() && !value.toString().trimmed().isEmpty();
    return ServerReplyCheck::isPositiveId(value);
}

} // namespace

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
        if (keptOnceSet(table, it.key())) {
            if (isSet(record->value(it.key()))) {
                // The same value again is skipped silently; only a differing one is logged.
                // Neither is written.
                if (record->value(it.key()) != it.value().toVariant())
                    qWarning() << "Odgovor servera: kolona se ne mijenja" << table << it.key();
                continue;
            }
            if (!fitsColumn(it.key(), it.value())) {
                qWarning() << "Odgovor servera: neispravna vrijednost kolone" << table << it.key();
                continue;
            }
        }
        record->setValue(it.key(), it.value().toVariant());
        ++written;
    }
    return written;
}

QString ReplyColumns::errorText(const QJsonValue &error)
{
    // toObject() on a non-object gives an empty object, so a plain string falls through to the
    // next test.
    const QString text = error.toObject().value(QStringLiteral("text")).toString();
    if (!text.isEmpty())
        return text;
    if (error.isString() && !error.toString().isEmpty())
        return error.toString();
    return QStringLiteral("Server je odbio zahtjev");
}
