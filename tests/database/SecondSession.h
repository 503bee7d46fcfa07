#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// A session of another client on the test's MariaDB server, outside Baza
// and in the thread that makes it: what ends the program's connections as
// an administrator, a restart or the idle time-out would, and what holds a
// table so that the program's statements on it wait.
class SecondSession
{
public:
    // Opens on the server the test command names, in `database`.
    explicit SecondSession(const QString &database);
    ~SecondSession();
    SecondSession(const SecondSession &) = delete;
    SecondSession &operator=(const SecondSession &) = delete;

    bool isOpen() const;
    QSqlDatabase db() const;
    // A statement of this session; false, with a warning, when it fails.
    bool exec(const QString &statement);

    // Ends the connection and waits until the server has let it go: KILL
    // only marks it, and the victim's next statement could otherwise still
    // get through.
    bool killConnection(qint64 id);
    // The connection whose statement text is like `pattern` and whose
    // state is like `state`, once there is one; 0 after `timeoutMs`.
    qint64 waitForStatement(const QString &pattern, const QString &state = QStringLiteral("%"),
                            int timeoutMs = 30000);
    // The connection whose statement text is like `pattern` once the
    // server lists its transaction as waiting for a row lock; 0 after
    // `timeoutMs`.
    qint64 waitForLockWait(const QString &pattern, int timeoutMs = 30000);

    // The server's id of a connection, asked on it.
    static qint64 connectionId(const QSqlDatabase &db);

private:
    // The first column of the first row `select` finds with `binds`,
    // asked again until there is one; 0 after `timeoutMs`.
    qint64 pollForId(const QString &select, const QVariantList &binds, int timeoutMs);

    QString m_name;
};
