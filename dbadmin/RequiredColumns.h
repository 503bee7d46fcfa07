#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The columns a new row of a table must be given by whoever inserts it:
// those that may not be NULL and that the database fills neither with a
// default nor by itself (an auto-increment or SQLite's row id). A table
// whose id the database does not number (taxes keep the ids the fiscal
// printer's groups and the central server know them by) lists its id here.
//
// Read from the schema as the connection reports it now, in column order;
// empty for a table the connection does not have, for a driver it cannot
// ask, and when the schema cannot be read (the database then judges the row
// itself).
class RequiredColumns
{
public:
    static QStringList of(const QString &table, const QSqlDatabase &db);
};
