#include "ColumnKinds.h"

#include "Baza.h"
#include "Record.h"
#include "SqlQuery.h"

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

struct KindTable
{
    QHash<QString, ColumnKinds::Kind> kinds;
    // BIGINT columns take the whole 64-bit range, the others 32 bits.
    QSet<QString> wide;
};

QMutex kindMutex;
QHash<QString, KindTable> kindCache;

// Far beyond any amount, quantity or rate a row holds: a value this large
// is no figure but an overflow waiting to happen.
const double largestColumnNumber = 1e15;

KindTable readKinds(const QString &table)
{
    KindTable result;
    QSqlDatabase db = Baza::instance()->database();
    // The name is only used once the schema knows it.
    if (Record::columns(table).isEmpty() || !db.driver())
        return result;
    QSqlQuery query = sqlQuery(db);
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    if (sqlite) {
        if (!query.exec(QStringLiteral("PRAGMA table_info(%1)")
                            .arg(db.driver()->escapeIdentifier(table, QSqlDriver::TableName))))
            return result;
        while (query.next()) {
            const QString type = query.value(2).toString();
            result.kinds.insert(query.value(1).toString(), ColumnKinds::kindOf(type));
            if (type.contains(QLatin1String("BIGINT"), Qt::CaseInsensitive))
                result.wide.insert(query.value(1).toString());
        }
        return result;
    }
    query.prepare(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS"
                                 " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"));
    query.addBindValue(table);
    if (!execQuery(query))
        return result;
    while (query.next()) {
        const QString type = query.value(1).toString();
        result.kinds.insert(query.value(0).toString(), ColumnKinds::kindOf(type));
        if (type.contains(QLatin1String("bigint"), Qt::CaseInsensitive))
            result.wide.insert(query.value(0).toString());
    }
    return result;
}

KindTable kindsOf(const QString &table)
{
    const QSqlDatabase db = Baza::instance()->database();
    const QString key = db.driverName() + QLatin1Char('\n') + db.databaseName() + QLatin1Char('\n') + table;
    {
        QMutexLocker lock(&kindMutex);
        const auto found = kindCache.constFind(key);
        if (found != kindCache.constEnd())
            return *found;
    }
    const KindTable read = readKinds(table);
    if (!read.kinds.isEmpty()) {
        QMutexLocker lock(&kindMutex);
        kindCache.insert(key, read);
    }
    return read;
}

bool readsAsColumnDate(const QString &text, ColumnKinds::Kind kind)
{
    const QString value = text.trimmed();
    // MariaDB's zero date stands for none.
    if (value.isEmpty() || value.startsWith(QLatin1String("0000-00-00")))
        return true;
    if (kind == ColumnKinds::Time)
        return QTime::fromString(value, Qt::ISODateWithMs).isValid() || QTime::fromString(value, QStringLiteral("HH:mm")).isValid();
    if (QDate::fromString(value.left(10), Qt::ISODate).isValid() && value.size() == 10)
        return true;
    if (kind == ColumnKinds::Date)
        return false;
    return QDateTime::fromString(value, Qt::ISODateWithMs).isValid()
        || QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()
        || QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid();
}

QString shownValue(const QJsonValue &value)
{
    QString text = value.isString() ? value.toString() : value.toVariant().toString();
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    return QStringLiteral("\"%1\"").arg(text);
}

} // namespace

ColumnKinds::Kind ColumnKinds::kindOf(const QString &declaredType)
{
    const QString type = declaredType.toLower();
    if (type.contains(QLatin1String("int")) || type.startsWith(QLatin1String("bool")) || type.startsWith(QLatin1String("bit")))
        return Whole;
    if (type.startsWith(QLatin1String("float")) || type.startsWith(QLatin1String("double"))
        || type.startsWith(QLatin1String("real")) || type.startsWith(QLatin1String("decimal"))
        || type.startsWith(QLatin1String("numeric")))
        return Number;
    if (type.startsWith(QLatin1String("datetime")) || type.startsWith(QLatin1String("timestamp")))
        return DateTime;
    if (type.startsWith(QLatin1String("date")))
        return Date;
    if (type.startsWith(QLatin1String("time")))
        return Time;
    if (type.contains(QLatin1String("blob")) || type.contains(QLatin1String("binary")))
        return Bytes;
    return Text;
}

QHash<QString, ColumnKinds::Kind> ColumnKinds::of(const QString &table)
{
    return kindsOf(table).kinds;
}

QString ColumnKinds::valueProblem(const QString &column, Kind kind, const QJsonValue &value, bool wide)
{
    if (value.isNull() || value.isUndefined())
        return QString();
    if (value.isObject() || value.isArray())
        return QStringLiteral("kolona %1: vrijednost nije pojedinačna").arg(column);
    const bool isId = column == QLatin1String("id");
    const bool isReference = column.endsWith(QLatin1String("_id"));
    switch (kind) {
    case Whole: {
        double number = 0;
        bool ok = true;
        if (value.isDouble()) {
            number = value.toDouble();
        } else if (value.isBool()) {
            number = value.toBool() ? 1 : 0;
        } else {
            const qlonglong parsed = value.toString().trimmed().toLongLong(&ok);
            number = double(parsed);
        }
        const double limit = wide ? 9.2e18 : double(std::numeric_limits<int>::max());
        if (!ok || !std::isfinite(number) || std::floor(number) != number || std::abs(number) > limit)
            return QStringLiteral("kolona %1: vrijednost %2 nije cio broj").arg(column, shownValue(value));
        if (isId && number < 1)
            return QStringLiteral("kolona %1: vrijednost %2 nije pozitivan cio broj").arg(column, shownValue(value));
        if (isReference && number < 0)
            return QStringLiteral("kolona %1: vrijednost %2 nije ispravan id").arg(column, shownValue(value));
        return QString();
    }
    case Number: {
        bool ok = value.isDouble();
        double number = value.toDouble();
        if (value.isString())
            number = value.toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number) || std::abs(number) >= largestColumnNumber)
            return QStringLiteral("kolona %1: vrijednost %2 nije broj").arg(column, shownValue(value));
        return QString();
    }
    case Date:
    case DateTime:
    case Time:
        if (!value.isString() || !readsAsColumnDate(value.toString(), kind))
            return QStringLiteral("kolona %1: vrijednost %2 nije datum").arg(column, shownValue(value));
        return QString();
    case Bytes:
        if (!value.isString())
            return QStringLiteral("kolona %1: vrijednost %2 nije tekst").arg(column, shownValue(value));
        return QString();
    case Text:
        return QString();
    }
    return QString();
}

QString ColumnKinds::problem(const QString &table, const QJsonObject &row)
{
    const KindTable kinds = kindsOf(table);
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        const auto kind = kinds.kinds.constFind(it.key());
        if (kind == kinds.kinds.constEnd())
            continue;
        const QString problem = valueProblem(it.key(), *kind, it.value(), kinds.wide.contains(it.key()));
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

void ColumnKinds::clearCache()
{
    QMutexLocker lock(&kindMutex);
    kindCache.clear();
}
