#pragma once

#include <QString>

class QInputDialog;

// Asks a person for the MySQL server's root account: user name first, then
// the password. Kept open between attempts so a retry keeps the last name.
class RootLogin
{
public:
    RootLogin();
    ~RootLogin();
    RootLogin(const RootLogin &) = delete;
    RootLogin &operator=(const RootLogin &) = delete;

    // False when either question is cancelled.
    bool ask();
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }

private:
    QInputDialog *m_dialog;
    QString m_userName = QStringLiteral("root");
    QString m_password;
};
