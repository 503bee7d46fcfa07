#pragma once

#include <QByteArray>
#include <QProcess>
#include <QScopedPointer>
#include <QString>
#include <QStringList>

// A MariaDB server of the test's own, for what the shared test server must
// not see: being killed with SIGKILL, or running with settings of its own
// (`options`, added to the server's command line).
class OwnServer
{
public:
    explicit OwnServer(const QString &folder, const QStringList &options = {});
    ~OwnServer();
    bool start();
    void kill();
    int port() const { return m_port; }

private:
    QString m_folder;
    QStringList m_options;
    int m_port = 0;
    bool m_installed = false;
    QScopedPointer<QProcess> m_process;
};

// Points the test command's MariaDB settings at another server while it lives.
class ServerOverride
{
public:
    explicit ServerOverride(int port);
    ~ServerOverride();

private:
    QByteArray m_port, m_host, m_user, m_password;
};
