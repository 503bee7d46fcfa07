/*
 * Runs a Python service as a child process and exchanges files with it in a temporary folder:
 * mode.json and release go in, request-N.json and request-N.xml are read back. start() has to
 * succeed before url() is of use, since the port becomes known from the child's first output line.
 */
#include "EfiServiceImitation.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

EfiServiceImitation::EfiServiceImitation(const QString &trustedCertificate, const QString &tlsCertificate,
                                         const QString &tlsKey)
    : m_trusted(trustedCertificate)
    , m_tlsCertificate(tlsCertificate)
    , m_tlsKey(tlsKey)
{
}

EfiServiceImitation::~EfiServiceImitation()
{
    // Stopped before the members are destroyed, so the child has ended, or had five seconds to,
    // when its folder is removed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool EfiServiceImitation::start()
{
    QStringList arguments{TestEnv::sourceFile(QStringLiteral("tests/fiscal/efi_service.py")),
                          QStringLiteral("--dir"), m_dir.path(), QStringLiteral("--trusted"), m_trusted};
    // Without a certificate the service gets no TLS arguments; url() picks http or https by the
    // same test.
    if (!m_tlsCertificate.isEmpty())
        arguments << QStringLiteral("--tls-cert") << m_tlsCertificate << QStringLiteral("--tls-key") << m_tlsKey;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(TestEnv::python(), arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("the imitation did not start: ") + m_process.errorString();
        return false;
    }
    // Output may arrive in pieces, so waiting goes on until a whole line is there. The ten seconds
    // start again after every piece.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(10000)) {
            m_error = QStringLiteral("the imitation did not announce its port");
            return false;
        }
    }
    const QByteArray line = m_process.readLine().trimmed();
    if (!line.startsWith("PORT ")) {
        m_error = QStringLiteral("unexpected first line: ") + QString::fromUtf8(line);
        return false;
    }
    // "PORT " is five characters, so "PORT 8123" gives 8123. Text that is no number gives 0, which
    // counts as not started.
    m_port = line.mid(5).toInt();
    return m_port > 0;
}

QString EfiServiceImitation::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2/fs-v1")
        .arg(m_tlsCertificate.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(m_port);
}

void EfiServiceImitation::setMode(const QJsonObject &mode)
{
    QFile file(m_dir.filePath(QStringLiteral("mode.json")));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(mode).toJson());
}

void EfiServiceImitation::release()
{
    QFile file(m_dir.filePath(QStringLiteral("release")));
    // Opening for writing creates the file, and nothing is written into it.
    file.open(QIODevice::WriteOnly);
}

int EfiServiceImitation::requestCount() const
{
    // lastRecord() and lastBody() take this count as the newest request's number, which holds
    // while requests are numbered from 1 without gaps.
    return QDir(m_dir.path()).entryList({QStringLiteral("request-*.json")}, QDir::Files).size();
}

QJsonObject EfiServiceImitation::record(int number) const
{
    QFile file(m_dir.filePath(QStringLiteral("request-%1.json").arg(number)));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray EfiServiceImitation::body(int number) const
{
    QFile file(m_dir.filePath(QStringLiteral("request-%1.xml").arg(number)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
