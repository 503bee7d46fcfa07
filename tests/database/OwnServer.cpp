/*
 * Installs a MariaDB data folder, runs a server process on it, and can redirect the test's server
 * settings to that process. The folder and port are settled once at construction, so a server
 * killed abruptly can be started again on the same data and port. A failed installation shows only
 * when start() returns false. The override works through environment variables, which it saves
 * first and writes back at its end.
 */
#include "OwnServer.h"

#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

#include <csignal>

OwnServer::OwnServer(const QString &folder, const QStringList &options)
    : m_folder(folder)
    , m_options(options)
{
    // A temporary folder of its own, for the set-up's server too: a server
    // deletes every "#sql" file of its temporary folder when it starts, and
    // a shared /tmp would take the temporary tables of every other server
    // running beside it.
    QDir().mkpath(m_folder + "/tmp");
    int code = -1;
    TestEnv::run("mariadb-install-db",
                 {"--no-defaults", "--datadir=" + m_folder + "/data", "--user=root",
                  "--auth-root-authentication-method=normal", "--tmpdir=" + m_folder + "/tmp"},
                 {}, &code, 120000);
    QTcpServer probe;
    // Port 0 lets the system pick a free port; the probe then closes so that the server can bind
    // it.
    probe.listen(QHostAddress::LocalHost, 0);
    m_port = probe.serverPort();
    probe.close();
    m_installed = code == 0;
}

OwnServer::~OwnServer()
{
    kill();
}

bool OwnServer::start()
{
    if (!m_installed)
        return false;
    // Each start gets a new process object, while the log files are opened for appending and keep
    // the output of earlier runs.
    m_process.reset(new QProcess);
    m_process->setStandardOutputFile(m_folder + "/server.log", QIODevice::Append);
    m_process->setStandardErrorFile(m_folder + "/server.log", QIODevice::Append);
    // MariaDB accepts --no-defaults only as the first option. The caller's options come last, so a
    // setting repeated there wins over the one given here.
    m_process->start("mariadbd", QStringList{"--no-defaults", "--datadir=" + m_folder + "/data",
                                             "--socket=" + m_folder + "/sock", "--tmpdir=" + m_folder + "/tmp",
                                             "--port=" + QString::number(m_port),
                                             "--bind-address=127.0.0.1", "--user=root", "--skip-log-bin",
                                             "--innodb-buffer-pool-size=32M"}
                                     + m_options);
    if (!m_process->waitForStarted(10000))
        return false;
    QElapsedTimer waited;
    waited.start();
    // A started process does not accept connections at once, so it is pinged over TCP until one
    // ping succeeds. The limit of 60 seconds is checked between pings, and a single ping may add
    // up to 5 seconds.
    while (waited.elapsed() < 60000) {
        int code = -1;
        TestEnv::run("mariadb-admin",
                     {"--no-defaults", "--protocol=tcp", "-h", "127.0.0.1", "-P", QString::number(m_port), "-u", "root",
                      "ping"},
                     {}, &code, 5000);
        if (code == 0)
            return true;
        // A server that has already exited, say over a bad option, ends the wait early.
        if (m_process->state() == QProcess::NotRunning)
            return false;
        QThread::msleep(100);
    }
    return false;
}

void OwnServer::kill()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process->processId()), SIGKILL);
    // Waits for the process to be gone, so that a following start() does not meet the old server
    // on the same data folder and port.
    m_process->waitForFinished(30000);
}

// The initialisers save the old values before the body overwrites them. Nested overrides must
// therefore end in reverse order, or an outer value is written back too early.
ServerOverride::ServerOverride(int port)
    : m_port(qgetenv("PELKARI_TEST_MYSQL_PORT"))
    , m_host(qgetenv("PELKARI_TEST_MYSQL_HOST"))
    , m_user(qgetenv("PELKARI_TEST_MYSQL_USER"))
    , m_password(qgetenv("PELKARI_TEST_MYSQL_PASSWORD"))
{
    qputenv("PELKARI_TEST_MYSQL_PORT", QByteArray::number(port));
    qputenv("PELKARI_TEST_MYSQL_HOST", "127.0.0.1");
    qputenv("PELKARI_TEST_MYSQL_USER", "root");
    qputenv("PELKARI_TEST_MYSQL_PASSWORD", "");
}

ServerOverride::~ServerOverride()
{
    qputenv("PELKARI_TEST_MYSQL_PORT", m_port);
    qputenv("PELKARI_TEST_MYSQL_HOST", m_host);
    qputenv("PELKARI_TEST_MYSQL_USER", m_user);
    qputenv("PELKARI_TEST_MYSQL_PASSWORD", m_password);
}
