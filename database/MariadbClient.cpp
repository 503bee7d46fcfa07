#include "MariadbClient.h"

#include "DriverLibrary.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#if defined(Q_OS_UNIX)
#include <poll.h>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

namespace {

#if defined(Q_OS_WIN)
using Socket = qintptr; // SOCKET; INVALID_SOCKET reads as -1
#else
using Socket = int;
#endif

// CR_COMMANDS_OUT_OF_SYNC: a ping refused because rows of the last command
// are still unread; the connection itself is fine.
constexpr unsigned int commandsOutOfSync = 2014;

struct Library
{
    unsigned long (*threadId)(void *) = nullptr;
    Socket (*socket)(void *) = nullptr;
    unsigned int (*statementError)(void *) = nullptr;
    int (*ping)(void *) = nullptr;
    unsigned int (*errorNumber)(void *) = nullptr;

    bool known() const { return threadId && socket && statementError && ping && errorNumber; }
};

// Looked up once a MariaDB connection exists, so that the driver plugin has
// brought the library in: every caller holds a handle of it first.
const Library &library()
{
    static const Library found = [] {
        Library library;
        const DriverLibrary loaded("libmariadb.so.3", L"libmariadb.dll");
        loaded.resolve(library.threadId, "mysql_thread_id");
        loaded.resolve(library.socket, "mysql_get_socket");
        loaded.resolve(library.statementError, "mysql_stmt_errno");
        loaded.resolve(library.ping, "mysql_ping");
        loaded.resolve(library.errorNumber, "mysql_errno");
        if (!library.known())
            qWarning() << "MariaDB klijent ne kaze stanje veze: veza koju server prekine ostaje prekinuta";
        return library;
    }();
    return found;
}

} // namespace

void *MariadbClient::connection(const QSqlDriver *driver)
{
    return driver ? DriverLibrary::handle(driver->handle(), "MYSQL*") : nullptr;
}

void *MariadbClient::connection(const QSqlDatabase &db)
{
    return connection(db.driver());
}

void *MariadbClient::statement(const QVariant &handle)
{
    return DriverLibrary::handle(handle, "MYSQL_STMT*");
}

unsigned long MariadbClient::serverConnection(void *mysql)
{
    if (!mysql)
        return 0;
    const Library &client = library();
    if (!client.known() || client.socket(mysql) < 0)
        return 0;
    return client.threadId(mysql);
}

unsigned int MariadbClient::statementError(void *statement)
{
    if (!statement)
        return 0;
    const Library &client = library();
    return client.known() ? client.statementError(statement) : 0;
}

bool MariadbClient::sessionEnded(const QSqlDatabase &db)
{
    void *mysql = connection(db);
    if (!mysql || !db.isOpen())
        return false;
    const Library &client = library();
    if (!client.known())
        return false;
    // The library lets go of the socket when a command finds the
    // connection lost.
    const Socket socket = client.socket(mysql);
    if (socket < 0)
        return true;
#if defined(Q_OS_UNIX)
    // Between commands nothing is due from the server (the driver reads
    // every answer whole): what can be read is its end, or its last word
    // before it. The ping tells which; it is sent only then.
    pollfd waiting{socket, POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0)
        return false;
    if (client.ping(mysql) == 0)
        return false;
    return client.errorNumber(mysql) != commandsOutOfSync;
#else
    return false;
#endif
}
