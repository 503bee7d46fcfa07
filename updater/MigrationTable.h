#pragma once

#include <QMap>
#include <QString>

// The table `migration` on the calling thread's own connection: which
// database versions are applied, and recording a new one.
class MigrationTable
{
public:
    struct Row {
        QString version;
        qint64 applyTime = 0; // 0 for a row listed without an apply time
    };

    // Every row in version order; empty when the table is missing or empty.
    static QList<Row> rows();
    // Inserts the version with the current time (seconds on MySQL,
    // milliseconds on SQLite); true when the row is there afterwards, also
    // when it already was. Why it is not goes to *error.
    static bool record(const QString &version, QString *error = nullptr);
    // The resource path of a version's patch script for the running driver.
    static QString patchPath(const QString &version);
};
