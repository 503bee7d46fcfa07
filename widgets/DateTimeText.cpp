#include "DateTimeText.h"

#include "StoredTime.h"

#include <QRegularExpression>

namespace {

// A date, "T" or a blank, a time to at least the minute, optional fraction
// and offset: the forms the databases and the JSON peers write.
const QRegularExpression &isoDateTime()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?(Z|[+-]\\d{2}:?\\d{2})?$"));
    return pattern;
}

// The locale's short date and its time to the second. Its long time format
// names the time zone as well; the lists need the time alone. Worked out
// once per locale: every painted cell asks (views paint in the GUI thread
// only).
QString displayFormat(const QLocale &locale)
{
    static QString name;
    static QString format;
    if (format.isEmpty() || locale.name() != name) {
        static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
        QString time = locale.timeFormat(QLocale::LongFormat);
        time.remove(zone);
        name = locale.name();
        format = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time.trimmed();
    }
    return format;
}

} // namespace

QDateTime DateTimeText::moment(const QVariant &value)
{
    if (value.type() == QVariant::DateTime)
        return value.toDateTime();
    if (value.type() != QVariant::String)
        return QDateTime();
    // Read as the database layer reads it (the hour an autumn change
    // repeats included); a date alone is no date-time here.
    const QString text = value.toString().trimmed();
    if (!isoDateTime().match(text).hasMatch())
        return QDateTime();
    return StoredTime::parse(text);
}

QString DateTimeText::display(const QVariant &value, const QLocale &locale)
{
    const QDateTime at = moment(value);
    if (!at.isValid())
        return QString();
    return locale.toString(at.toLocalTime(), displayFormat(locale));
}
