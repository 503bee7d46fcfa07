#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlQuery;

// Reads the rows of a few ids: `select` is the statement up to its WHERE
// ("SELECT id, quantity FROM item_stock"), the rows chosen by their id column; `row` gets each
// row found, in no particular order. SQLite runs one prepared statement per
// id: it has no round trips to save, and a list of values (IN) costs it a
// temporary table on every run. A server gets the list in one statement.
// False with the database's reason in `error` when a statement fails.
bool selectByIds(const QSqlDatabase &db, const QString &select, const QList<int> &ids,
                 const std::function<void(const QSqlQuery &)> &row, QString *error);
