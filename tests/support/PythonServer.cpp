#include "PythonServer.h"

#include "TestEnv.h"

#include <QFileInfo>
#include <QtTest>

PythonServer::PythonServer(const QString &script, const QStringList &arguments)
{
    // A missing script has failed the test already, naming the file.
    const QString path = TestEnv::sourceFile("tests/" + script);
    if (!QFileInfo::exists(path))
        return;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(TestEnv::python(), QStringList{path} + arguments);
    if (!m_process.waitForStarted(5000)) {
        TestEnv::referenceUnreachable(script + QStringLiteral(": python cannot be started: ") + m_process.errorString());
        return;
    }
    // Without its first line the server has no port: 0 tells the caller,
    // and the test fails with the reason (its standard error is above).
    QTest::qWaitFor([this]() { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, 10000);
    if (m_process.canReadLine())
        m_port = m_process.readLine().trimmed().toInt();
    if (m_port > 0)
        return;
    const QString why = m_process.state() == QProcess::NotRunning
                            ? QStringLiteral("it ended with exit code %1").arg(m_process.exitCode())
                            : QStringLiteral("it named no port");
    TestEnv::referenceUnreachable(QStringLiteral("the peer %1 did not start: %2").arg(script, why));
}

PythonServer::~PythonServer()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

QStringList PythonServer::lines(int count, int timeoutMs)
{
    // Fewer lines than asked for are the caller's to judge by what it gets.
    [[maybe_unused]] const bool all = QTest::qWaitFor([this, count]() {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine().trimmed());
        return m_lines.size() >= count;
    }, timeoutMs);
    return m_lines;
}

bool PythonServer::waitForLine(const QString &line, int timeoutMs)
{
    return QTest::qWaitFor([this, &line]() {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine().trimmed());
        return m_lines.contains(line);
    }, timeoutMs);
}
