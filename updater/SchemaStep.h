#pragma once

#include <QList>
#include <QString>

// One step of the built-in schema upgrade: a version, what runs before its
// patch, and its statements (empty: the driver's patch script of that
// version). The statements are MariaDB's, written so that a step can run
// again after a partial failure; the few steps an SQLite database of the
// patch era still meets carry SQLite's own text beside them.
struct SchemaStep {
    enum Local { None, DeleteReports, DeleteReportsNewer, MoveLegacyConfig, StoredTimeForm };

    QString version;
    Local local = None;
    QString sql;
    QString sqlite; // empty: the same text on SQLite

    // The chain up to the build's database version, in ascending order.
    static const QList<SchemaStep> &chain();
};
