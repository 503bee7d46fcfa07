#pragma once

class QSqlDatabase;
class QSqlDriver;
class QVariant;

// What the MariaDB client library knows of a connection and its prepared
// statements and Qt's driver does not tell, asked of the library the driver
// plugin loaded, mostly without a round trip to the server. Where the
// library cannot be asked (another client library, a platform without the
// lookup) every answer is "cannot tell": null, 0 or false.
class MariadbClient
{
public:
    // The driver's MYSQL handle, or null for other drivers and closed ones.
    static void *connection(const QSqlDriver *driver);
    static void *connection(const QSqlDatabase &db);
    // A statement's MYSQL_STMT handle out of a result's handle, or null.
    static void *statement(const QVariant &handle);

    // The server's id of the connection the handle holds now; 0 when the
    // library cannot say or has found the connection lost.
    static unsigned long serverConnection(void *mysql);
    // A statement's error mark: 0 while it is prepared on a live connection.
    static unsigned int statementError(void *statement);

    // The server has ended the connection: the library found it lost on a
    // command, or the server closed it while it stood idle (a restart, the
    // idle time-out, a KILL), which shows as a socket that can be read with
    // no answer awaited and is confirmed by a ping. The library no longer
    // opens a lost connection by itself (the new session would lack the
    // program's settings); whoever asks opens it again.
    static bool sessionEnded(const QSqlDatabase &db);
};
