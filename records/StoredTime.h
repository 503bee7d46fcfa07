#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class QSqlDatabase;
class QSqlDriver;

// How a date-time is kept in the database: the one path that every write of
// a date-time column, every bound comparison with one and every read of one
// goes through.
//
// SQLite keeps text and compares it as text. Every date-time column there
// holds UTC to the whole second in one fixed-width form,
// "yyyy-MM-ddTHH:mm:ssZ" (2026-12-15T11:25:49Z), so that text order is time
// order whatever zone a till ran in and across the summer-time changes,
// when local clocks skip or repeat an hour.
//
// MariaDB keeps DATETIME, which carries no zone: it holds the UTC date and
// time to the whole second. Every connection runs with time_zone '+00:00',
// so NOW(), column defaults and TIMESTAMP columns agree with it. The Qt
// driver binds a QDateTime by its own date and time fields and reads a
// DATETIME back as local time with the stored fields; the write path below
// hands it UTC fields and the read path takes the fields back as UTC.
//
// Milliseconds are dropped on both engines, so one sale has the same time
// on either. In memory a date-time is local time: screens, printouts and the
// JSON sent to the central server see it as they always did.
class StoredTime
{
public:
    // The value to bind for a date-time column or for a comparison with
    // one: the one text on SQLite, a UTC date-time elsewhere; a null value
    // for an invalid date-time.
    static QVariant bound(const QSqlDatabase &db, const QDateTime &value);
    static QVariant bound(const QSqlDriver *driver, const QDateTime &value);
    static QVariant bound(const QString &driverName, const QDateTime &value);
    // The SQLite text of a valid date-time.
    static QString text(const QDateTime &value);

    // A value a driver read from a date-time column, as local time: the one
    // form, and every form rows were written in before it (with an offset,
    // with "Z", without a zone meaning local time, with or without
    // milliseconds, with a blank instead of the "T"). Invalid for null and
    // for what cannot be read.
    static QDateTime read(const QString &driverName, const QVariant &stored);
    static QDateTime read(const QSqlDriver *driver, const QVariant &stored);
    // A date-time given as text (a stored row, a pulled row, an intake
    // file) in any of the forms above, as local time; invalid when the text
    // is none of them.
    static QDateTime parse(const QString &text);
    // Whether a text stands for no date-time at all: empty, or MariaDB's
    // zero date.
    static bool isNone(const QString &text);
    // Whether a text is already in the one SQLite form.
    static bool isStoredText(const QString &text);
    // "QSQLITE", "QMYSQL" or empty: the driver name of a statement's driver.
    static QString driverName(const QSqlDriver *driver);
};
