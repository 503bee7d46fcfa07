/*
 * Runs a temporary cupsd for a test and hands back the raw bytes sent to its queue. The
 * constructor calls start(), which checks the tools and the user, writes backend and
 * configuration, launches the server and adds the queue, stopping at the first failure with the
 * reason in m_whyNot. Jobs then pass from cupsd through the backend script into printed.bin, which
 * printed() reads and waitForPrinted() polls. The destructor ends the server before the temporary
 * directory goes away.
 */
#include "CupsQueue.h"

#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cups/cups.h>
#include <unistd.h>

namespace {

// Empty permissions mean the file keeps the mode it was created with. A short write counts as
// failure.
bool writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return permissions ? file.setPermissions(permissions) : true;
}

// Port 0 lets the system choose. The probe closes on return, which frees the port for cupsd; if
// listening fails the result is 0.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

CupsQueue::CupsQueue(const QString &queue)
    : m_queue(queue)
{
    m_valid = start();
}

CupsQueue::~CupsQueue()
{
    // Nothing to stop if start() gave up before launching cupsd. Otherwise the server gets 10
    // seconds to end by itself before it is killed, and the last wait collects the process.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000))
            m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

bool CupsQueue::start()
{
    // The sbin directories are named because they are often not in an ordinary PATH.
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/usr/local/sbin"});
    const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {"/usr/sbin", "/usr/bin"});
    if (cupsd.isEmpty() || lpadmin.isEmpty()) {
        m_whyNot = QStringLiteral("cupsd or lpadmin is not installed");
        return false;
    }
    if (geteuid() != 0) {
        m_whyNot = QStringLiteral("a private cupsd needs root here");
        return false;
    }
    const QString root = m_dir.path();
    QDir dir(root);
    // These names must match the paths written to cups-files.conf below.
    for (const char *sub : {"conf", "bin/backend", "bin/filter", "bin/daemon", "spool", "tmp", "cache", "state", "log"})
        dir.mkpath(QString::fromLatin1(sub));
    // cupsd looks for its helper programs under ServerBin, which points into this directory, so
    // the system's cups-exec is linked in.
    QFile::link(QStringLiteral("/usr/lib/cups/daemon/cups-exec"), root + "/bin/daemon/cups-exec");
    // CUPS runs a backend as root only when no one else may read or run it.
    const QByteArray backend = "#!/bin/sh\n"
                               "if [ $# -eq 0 ]; then echo 'direct tofile \"Unknown\" \"File writer\"'; exit 0; fi\n"
                               "out=\"${DEVICE_URI#tofile:}\"\n"
                               "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n";
    // Without arguments the script lists its device, as CUPS expects. For a job it strips the
    // scheme, so tofile:/tmp/x/printed.bin becomes /tmp/x/printed.bin, and appends the file named
    // by the sixth argument, or standard input if there is none.
    if (!writeFile(root + "/bin/backend/tofile", backend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_whyNot = QStringLiteral("cannot write the backend");
        return false;
    }
    m_port = freePort();
    // The open policy lets lpadmin add the queue without a password.
    const QByteArray conf = "Listen 127.0.0.1:" + QByteArray::number(m_port) + "\n"
                            "LogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n";
    const QByteArray files = "ServerRoot " + (root + "/conf").toUtf8() + "\n"
                             "ServerBin " + (root + "/bin").toUtf8() + "\n"
                             "DataDir /usr/share/cups\n"
                             "RequestRoot " + (root + "/spool").toUtf8() + "\n"
                             "TempDir " + (root + "/tmp").toUtf8() + "\n"
                             "CacheDir " + (root + "/cache").toUtf8() + "\n"
                             "StateDir " + (root + "/state").toUtf8() + "\n"
                             "ErrorLog " + (root + "/log/error_log").toUtf8() + "\n"
                             "AccessLog " + (root + "/log/access_log").toUtf8() + "\n"
                             "PageLog " + (root + "/log/page_log").toUtf8() + "\n"
                             "Group lp\nSystemGroup root\nFileDevice Yes\nSandboxing Relaxed\n";
    if (!writeFile(root + "/conf/cupsd.conf", conf) || !writeFile(root + "/conf/cups-files.conf", files)) {
        m_whyNot = QStringLiteral("cannot write the configuration");
        return false;
    }
    m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -f keeps cupsd in the foreground; if it went to the background, m_cupsd would lose sight of
    // the server and could not stop it.
    m_cupsd.start(cupsd, {"-f", "-c", root + "/conf/cupsd.conf", "-s", root + "/conf/cups-files.conf"});
    if (!m_cupsd.waitForStarted(10000)) {
        m_whyNot = QStringLiteral("cupsd did not start");
        return false;
    }
    // Ready once it accepts connections.
    QElapsedTimer clock;
    clock.start();
    bool listening = false;
    // Checking the process state ends the wait at once when cupsd exits, for example over a bad
    // configuration.
    while (!listening && clock.elapsed() < 20000 && m_cupsd.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        listening = probe.waitForConnected(500);
        if (!listening)
            QThread::msleep(100);
    }
    if (!listening) {
        m_whyNot = QStringLiteral("cupsd does not listen");
        return false;
    }
    const QString server = QStringLiteral("127.0.0.1:%1").arg(m_port);
    // Starts as a failure, so a run that never sets it is not taken for success.
    int exitCode = -1;
    // -E after -p enables the queue and makes it accept jobs; before -p it would ask for
    // encryption. The device path must be the file printed() reads.
    TestEnv::run(lpadmin, {"-h", server, "-p", m_queue, "-E", "-v", "tofile:" + root + "/printed.bin"},
                 QByteArray(), &exitCode);
    if (exitCode != 0) {
        m_whyNot = QStringLiteral("lpadmin could not add the queue");
        return false;
    }
    // Every CUPS call of this process goes to the private server.
    qputenv("CUPS_SERVER", server.toUtf8());
    // cupsSetServer() acts on the calling thread, while the variable reaches child processes.
    // Neither is undone by the destructor.
    cupsSetServer(server.toUtf8().constData());
    return true;
}

QByteArray CupsQueue::printed() const
{
    QFile file(m_dir.path() + "/printed.bin");
    // Before the first job the file does not exist, which also gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The size counts from the creation of the queue: after two jobs of 100 bytes, wait for 200.
bool CupsQueue::waitForPrinted(int size, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (printed().size() >= size)
            return true;
        QThread::msleep(50);
    }
    // One last look catches bytes that arrived during the final sleep.
    return printed().size() >= size;
}
