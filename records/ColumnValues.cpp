/*
 * Sorts declared type texts into kinds and judges single JSON values against a kind.
 * valueProblem() settles null and nested values first, as these do not depend on the kind, then
 * applies the rule of the kind; its answer is empty for a fitting value, otherwise a message with
 * the column and the shortened value. Nothing here touches the database or keeps state.
 */
#include "ColumnKinds.h"

#include "StoredTime.h"

#include <QDate>
#include <QJsonValue>
#include <QTime>

#include <cmath>
#include <limits>

// The checks of single values, apart from the schema look-ups so that they
// can be tried alone (the reply fuzzer runs them on every member).
namespace {

// Far beyond any amount, quantity or rate a row holds: a value this large
// is no figure but an overflow waiting to happen.
const double largestColumnNumber = 1e15;

bool readsAsColumnDate(const QString &text, ColumnKinds::Kind kind)
{
    // Empty text passes for dates and times, whereas in number columns it is refused because it
    // does not parse.
    const QString value = text.trimmed();
    // MariaDB's zero date stands for none.
    if (value.isEmpty() || value.startsWith(QLatin1String("0000-00-00")))
        return true;
    if (kind == ColumnKinds::Time)
        return QTime::fromString(value, Qt::ISODateWithMs).isValid() || QTime::fromString(value, QStringLiteral("HH:mm")).isValid();
    // Qt's ISO parsing can ignore what follows the date, so the length is tested too:
    // "2024-05-01T10:00" has 16 characters and is refused.
    if (kind == ColumnKinds::Date)
        return value.size() == 10 && QDate::fromString(value, Qt::ISODate).isValid();
    // Exactly what the store reads back: a row accepted here is written.
    return StoredTime::parse(value).isValid();
}

QString shownValue(const QJsonValue &value)
{
    // toString() of a JSON number or bool is empty, so those go through QVariant to appear in the
    // message.
    QString text = value.isString() ? value.toString() : value.toVariant().toString();
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    return QStringLiteral("\"%1\"").arg(text);
}

} // namespace

ColumnKinds::Kind ColumnKinds::kindOf(const QString &declaredType)
{
    // The order of the tests matters: "datetime(6)" also starts with "date" and "timestamp" with
    // "time", so the longer names must come first. A type that matches no test counts as Text,
    // which accepts any single value.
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
            // The whole text must be an integer: "12" passes, while "12.0" and "" clear ok and are
            // refused.
            const qlonglong parsed = value.toString().trimmed().toLongLong(&ok);
            number = double(parsed);
        }
        // Without wide the limit is 2147483647, so 2147483648 is refused. The wide limit lies just
        // below 2^63, about 9.22e18, because a double cannot hold the exact maximum.
        const double limit = wide ? 9.2e18 : double(std::numeric_limits<int>::max());
        if (!ok || !std::isfinite(number) || std::floor(number) != number || std::abs(number) > limit)
            return QStringLiteral("kolona %1: vrijednost %2 nije cio broj").arg(column, shownValue(value));
        // Only a column named exactly "id" is held to this; -3 passes in a column such as
        // "store_id".
        if (isId && number < 1)
            return QStringLiteral("kolona %1: vrijednost %2 nije pozitivan cio broj").arg(column, shownValue(value));
        return QString();
    }
    case Number: {
        // A JSON bool is refused here, although a Whole column takes it as 1 or 0. Text is read
        // with a decimal point whatever the locale, so "1.50" passes and "1,50" does not.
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
        // Dates must arrive as text; a numeric timestamp is refused.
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
    // Reached only when kind holds a value outside the enum, since each case above returns.
    return QString();
}

