#include "PythonServer.h"

#include "TestEnv.h"

#include <QtTest>

PythonServer::PythonServer(const QString &script, const QStringList &arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(TestEnv::python(), QStringList{TestEnv::sourceDir() + "/tests/" + script} + arguments);
    if (!m_process.waitForStarted(5000))
        return;
    // Without its first line the server has no port: 0 tells the caller.
    if (!QTest::qWaitFor([this]() { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, 10000))
        return;
    m_port = m_process.readLine().trimmed().toInt();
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
