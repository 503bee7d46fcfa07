#include "StoredTime.h"

#include <QChar>
#include <QDate>
#include <QLatin1String>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTime>

namespace {

const QLatin1String sqliteName("QSQLITE");
const QLatin1String mysqlName("QMYSQL");
// The one form's length: "2026-12-15T11:25:49Z".
const int storedLength = 20;
// No zone on earth is further from UTC; anything more is no offset.
const int largestOffset = 18 * 3600;

QDateTime wholeSeconds(const QDateTime &value)
{
    const QDateTime utc = value.toUTC();
    const QTime time = utc.time();
    return QDateTime(utc.date(), QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

void putDigits(QChar *&out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = QLatin1Char(char('0' + value % 10));
        value /= 10;
    }
    out += digits;
}

// Reads `count` digits at `at`; -1 when any of them is no digit.
int digits(const QString &text, int at, int count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isAt(const QString &text, int at, char c)
{
    return at < text.size() && text.at(at) == QLatin1Char(c);
}

// Reads an offset ("+01:00", "+0100", "+01", "-00:30") that fills the text
// from `at` to its end; false when it is none.
bool readOffset(const QString &text, int at, int *seconds)
{
    const int sign = isAt(text, at, '+') ? 1 : isAt(text, at, '-') ? -1 : 0;
    if (!sign)
        return false;
    const int hours = digits(text, at + 1, 2);
    int next = at + 3;
    int minutes = 0;
    if (next < text.size()) {
        if (isAt(text, next, ':'))
            ++next;
        minutes = digits(text, next, 2);
        next += 2;
    }
    if (hours < 0 || minutes < 0 || minutes > 59 || next != text.size())
        return false;
    *seconds = sign * (hours * 3600 + minutes * 60);
    return qAbs(*seconds) <= largestOffset;
}

int localOffsetAt(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).offsetFromUtc();
}

// A local date and time as a moment. The C library picks either pass of an
// hour that an autumn change repeats, depending on what it computed before;
// here it is always the first, the earlier moment. A time that a spring
// change skips is none.
QDateTime localMoment(const QDate &date, const QTime &time)
{
    const qint64 wall = QDateTime(date, QTime(time.hour(), time.minute(), time.second()), Qt::UTC).toSecsSinceEpoch();
    qint64 moment = 0;
    bool found = false;
    for (const int offset : {localOffsetAt(wall - 86400), localOffsetAt(wall), localOffsetAt(wall + 86400)}) {
        const qint64 candidate = wall - offset;
        if (localOffsetAt(candidate) == offset && (!found || candidate < moment)) {
            moment = candidate;
            found = true;
        }
    }
    if (!found)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(moment * 1000 + time.msec(), Qt::LocalTime);
}

// The one form, read without the general parse: every stored row of an
// SQLite date-time column takes this way.
QDateTime readStoredText(const QString &text)
{
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return QDateTime();
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC).toLocalTime();
}

} // namespace

QVariant StoredTime::bound(const QSqlDatabase &db, const QDateTime &value)
{
    return bound(db.driverName(), value);
}

QString StoredTime::driverName(const QSqlDriver *driver)
{
    if (!driver)
        return QString();
    switch (driver->dbmsType()) {
    case QSqlDriver::SQLite: return sqliteName;
    case QSqlDriver::MySqlServer: return mysqlName;
    default: return QString();
    }
}

QVariant StoredTime::bound(const QSqlDriver *driver, const QDateTime &value)
{
    return bound(driverName(driver), value);
}

QVariant StoredTime::bound(const QString &driverName, const QDateTime &value)
{
    if (driverName == sqliteName)
        return value.isValid() ? QVariant(text(value)) : QVariant(QVariant::String);
    if (!value.isValid())
        return QVariant(QVariant::DateTime);
    return wholeSeconds(value);
}

QString StoredTime::text(const QDateTime &value)
{
    const QDateTime utc = value.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    // Years beyond four digits have no fixed-width text; Qt's own is the
    // nearest there is.
    if (date.year() < 0 || date.year() > 9999)
        return wholeSeconds(value).toString(Qt::ISODate);
    QString result(storedLength, Qt::Uninitialized);
    QChar *out = result.data();
    putDigits(out, date.year(), 4);
    *out++ = QLatin1Char('-');
    putDigits(out, date.month(), 2);
    *out++ = QLatin1Char('-');
    putDigits(out, date.day(), 2);
    *out++ = QLatin1Char('T');
    putDigits(out, time.hour(), 2);
    *out++ = QLatin1Char(':');
    putDigits(out, time.minute(), 2);
    *out++ = QLatin1Char(':');
    putDigits(out, time.second(), 2);
    *out = QLatin1Char('Z');
    return result;
}

QDateTime StoredTime::read(const QSqlDriver *driver, const QVariant &stored)
{
    return read(driverName(driver), stored);
}

QDateTime StoredTime::read(const QString &driverName, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return QDateTime();
    switch (stored.userType()) {
    case QMetaType::QDateTime: {
        const QDateTime value = stored.toDateTime();
        // MariaDB's fields are UTC; the driver made them local time, which
        // for the hour a spring change skips is not even valid. Only the
        // driver's own values are local time: one read already (a model's
        // edit cache holds what its views were given) carries its offset.
        if (driverName == mysqlName && value.timeSpec() == Qt::LocalTime)
            return QDateTime(value.date(), value.time(), Qt::UTC).toLocalTime();
        return value.isValid() ? value.toLocalTime() : QDateTime();
    }
    case QMetaType::QDate:
        return stored.toDate().isValid() ? localMoment(stored.toDate(), QTime(0, 0)) : QDateTime();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parse(stored.toString());
    default:
        return QDateTime();
    }
}

QDateTime StoredTime::parse(const QString &input)
{
    if (isStoredText(input))
        return readStoredText(input);
    const QString text = input.trimmed();
    // yyyy-MM-dd, then optionally "T" or " ", HH:mm, optionally :ss and a
    // fraction, then optionally "Z" or an offset.
    const int year = digits(text, 0, 4);
    const int month = isAt(text, 4, '-') ? digits(text, 5, 2) : -1;
    const int day = isAt(text, 7, '-') ? digits(text, 8, 2) : -1;
    if (year < 0 || month < 0 || day < 0)
        return QDateTime();
    const QDate date(year, month, day);
    if (!date.isValid())
        return QDateTime();
    if (text.size() == 10)
        return localMoment(date, QTime(0, 0));
    if (!isAt(text, 10, 'T') && !isAt(text, 10, ' '))
        return QDateTime();
    const int hour = digits(text, 11, 2);
    const int minute = isAt(text, 13, ':') ? digits(text, 14, 2) : -1;
    if (hour < 0 || minute < 0)
        return QDateTime();
    int at = 16;
    int second = 0;
    int msec = 0;
    if (isAt(text, at, ':')) {
        second = digits(text, at + 1, 2);
        if (second < 0)
            return QDateTime();
        at += 3;
        if (isAt(text, at, '.')) {
            const int start = ++at;
            while (at < text.size() && text.at(at).isDigit())
                ++at;
            const int count = at - start;
            if (count == 0)
                return QDateTime();
            // Milliseconds: the first three digits, the rest cut off.
            msec = digits(text, start, qMin(count, 3));
            for (int i = count; i < 3; ++i)
                msec *= 10;
        }
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return QDateTime();
    // No zone: the till's own local time, as rows without one were written.
    if (at == text.size())
        return localMoment(date, time);
    if (isAt(text, at, 'Z'))
        return at + 1 == text.size() ? QDateTime(date, time, Qt::UTC).toLocalTime() : QDateTime();
    int offset = 0;
    if (!readOffset(text, at, &offset))
        return QDateTime();
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
}

bool StoredTime::isNone(const QString &text)
{
    const QString value = text.trimmed();
    return value.isEmpty() || value.startsWith(QLatin1String("0000-00-00"));
}

bool StoredTime::isStoredText(const QString &text)
{
    return text.size() == storedLength && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')
           && text.at(10) == QLatin1Char('T') && text.at(13) == QLatin1Char(':') && text.at(16) == QLatin1Char(':')
           && text.at(19) == QLatin1Char('Z');
}
