#pragma once

#include <QStringList>

class QSqlDatabase;

// What the SQLite library knows of a connection and Qt's driver does not
// tell, asked of the library the driver plugin loaded. Where the library
// cannot be asked (another driver, a platform without the lookup) every
// answer is "cannot tell": empty or false.
class SqliteClient
{
public:
    // The text of every statement on the connection that has begun reading
    // and was neither read to its end nor finished. Each holds the
    // connection's read snapshot: once another connection commits, this one
    // can no longer begin a write.
    static QStringList activeStatements(const QSqlDatabase &db);
    // Whether a transaction is open on the connection (it is out of
    // autocommit), whoever began it.
    static bool inTransaction(const QSqlDatabase &db);
};
