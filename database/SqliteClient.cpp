#include "SqliteClient.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

namespace {

struct Library
{
    void *(*nextStatement)(void *, void *) = nullptr;
    int (*busy)(void *) = nullptr;
    const char *(*text)(void *) = nullptr;
    int (*autocommit)(void *) = nullptr;

    bool known() const { return nextStatement && busy && text && autocommit; }
};

template<typename F>
void resolve(F &function, void *address)
{
    function = reinterpret_cast<F>(address);
}

// Looked up once an SQLite connection exists, so that the driver plugin has
// brought the library in.
const Library &library()
{
    static const Library found = [] {
        Library library;
#if defined(Q_OS_UNIX)
        // The library the driver plugin brought in, not a copy of our own.
        void *loaded = dlopen("libsqlite3.so.0", RTLD_LAZY | RTLD_NOLOAD);
        auto symbol = [loaded](const char *name) { return loaded ? dlsym(loaded, name) : nullptr; };
        resolve(library.nextStatement, symbol("sqlite3_next_stmt"));
        resolve(library.busy, symbol("sqlite3_stmt_busy"));
        resolve(library.text, symbol("sqlite3_sql"));
        resolve(library.autocommit, symbol("sqlite3_get_autocommit"));
#endif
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
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<void *const *>(handle.constData());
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
    return client.known() && client.autocommit(sqlite) == 0;
}
