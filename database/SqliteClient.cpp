/*
 * Asks the SQLite C library directly about a Qt connection, through functions looked up by name at
 * run time. Both public methods first get the raw handle from connection() and only then call
 * library(), so the single lookup waits for an open SQLite connection.
 */
#include "SqliteClient.h"

#include "DriverLibrary.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

namespace {

struct Library
{
    void *(*nextStatement)(void *, void *) = nullptr;
    int (*busy)(void *) = nullptr;
    const char *(*text)(void *) = nullptr;
    int (*autocommit)(void *) = nullptr;

    // All four or nothing: callers test this before using any pointer, since a failed lookup may
    // leave one null.
    bool known() const { return nextStatement && busy && text && autocommit; }
};

// Looked up once an SQLite connection exists, so that the driver plugin has
// brought the library in.
const Library &library()
{
    // The static runs the lookup once per process, so a failed one is not tried again and its
    // warning is logged once.
    static const Library found = [] {
        Library library;
        // Qt's own builds for Windows compile SQLite into the plugin: there
        // is no library to ask there.
        const DriverLibrary loaded("libsqlite3.so.0", nullptr);
        loaded.resolve(library.nextStatement, "sqlite3_next_stmt");
        loaded.resolve(library.busy, "sqlite3_stmt_busy");
        loaded.resolve(library.text, "sqlite3_sql");
        loaded.resolve(library.autocommit, "sqlite3_get_autocommit");
        if (!library.known())
            qWarning() << "SQLite biblioteka ne kaze stanje veze: naredbe ostavljene aktivne se ne mogu navesti";
        return library;
    }();
    return found;
}

void *connection(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen() || !db.driver())
        return nullptr;
    return DriverLibrary::handle(db.driver()->handle(), "sqlite3*");
}

} // namespace

QStringList SqliteClient::activeStatements(const QSqlDatabase &db)
{
    QStringList active;
    void *sqlite = connection(db);
    if (!sqlite)
        return active;
    const Library &client = library();
    if (!client.known())
        return active;
    // Passing null yields the connection's first statement, passing a statement yields the one
    // after it, and null ends the walk.
    for (void *statement = client.nextStatement(sqlite, nullptr); statement;
         statement = client.nextStatement(sqlite, statement)) {
        if (client.busy(statement))
            active << QString::fromUtf8(client.text(statement));
    }
    return active;
}

bool SqliteClient::inTransaction(const QSqlDatabase &db)
{
    void *sqlite = connection(db);
    if (!sqlite)
        return false;
    const Library &client = library();
    // SQLite reports nonzero in autocommit mode, so 0 means a BEGIN is still open.
    return client.known() && client.autocommit(sqlite) == 0;
}
