#include "PythonClient.h"

#include "TestEnv.h"

#include <QtTest>

PythonClient::PythonClient(const QString &script, const QStringList &arguments)
{
    // A bare name is a script of this folder; a path is one of the source tree.
    const QString path = script.contains('/') ? TestEnv::sourceFile(script)
                                              : TestEnv::sourceFile("tests/network/" + script);
    m_process.start(TestEnv::python(), QStringList{path} + arguments);
    if (!m_process.waitForStarted(10000))
        TestEnv::referenceUnreachable(script + QStringLiteral(": python cannot be started: ") + m_process.errorString());
}

PythonClient::~PythonClient()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void PythonClient::collect()
{
    m_partial += m_process.readAllStandardOutput();
    int feed;
    while ((feed = m_partial.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_partial.left(feed)));
        m_partial.remove(0, feed + 1);
    }
}

QStringList PythonClient::lines(int count, int timeoutMs)
{
    // Fewer lines than asked for are the caller's to judge by what it gets.
    [[maybe_unused]] const bool all = QTest::qWaitFor([&] {
        collect();
        return m_lines.size() >= count || m_process.state() == QProcess::NotRunning;
    }, timeoutMs);
    collect();
    return m_lines;
}

int PythonClient::finish(int timeoutMs)
{
    const bool ended = QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    collect();
    if (!ended)
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}
