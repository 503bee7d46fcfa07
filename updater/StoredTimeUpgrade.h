#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QSqlDatabase;

// Brings the date-time columns of a database written before StoredTime to
// its one stored form, keeping every value's moment.
//
// SQLite: every text of a DATETIME or TIMESTAMP column, in whatever form it
// was written (with an offset, with "Z", local time without a zone, with
// milliseconds, with a blank for the "T"), becomes UTC in the one form.
// Texts already in it are not touched, so a second run changes nothing.
// MariaDB: DATETIME values were written as the till's local time and become
// UTC; TIMESTAMP columns keep moments, which the UTC session reads as UTC.
//
// The version is recorded in the same transaction as the conversion, and a
// version already recorded converts nothing: the values never move twice.
// A value that cannot be read stays as it is and is logged.
class StoredTimeUpgrade
{
public:
    StoredTimeUpgrade(const QString &version, const QString &logName);

    bool run();
    QString lastError() const { return m_lastError; }
    int converted() const { return m_converted; }
    int unreadable() const { return m_unreadable; }

    // A change of the local offset: from `wall` on (local date and time, as
    // a DATETIME compares), local times are `after` seconds ahead of UTC
    // instead of `before`.
    struct Change {
        QDateTime wall;
        int before = 0;
        int after = 0;
    };
    // The changes of the local zone between two local times, in order.
    static QList<Change> offsetChanges(const QDateTime &from, const QDateTime &to);

private:
    bool convertSqlite(QSqlDatabase &db);
    bool convertMysql(QSqlDatabase &db);
    bool convertMysqlColumn(QSqlDatabase &db, const QString &table, const QString &column);
    bool alreadyRecorded(QSqlDatabase &db, bool *recorded);
    bool fail(const QString &error);

    QString m_version;
    QString m_logName;
    QString m_lastError;
    int m_converted = 0;
    int m_unreadable = 0;
};
