/*
 * Runs the two helper processes of a serial test: socat, which links two pseudo-terminals, and a
 * Python script that plays the device on one of them. Constructors wait until the helper is usable
 * and otherwise report through TestEnv and stay invalid, so callers check isValid() or isReady()
 * first.
 */
#include "SerialFixture.h"

#include "TestEnv.h"

#include <QFile>
#include <QtTest>

PtyPair::PtyPair()
{
    m_socat.setProgram("socat");
    m_socat.setArguments({"pty,raw,echo=0,link=" + a(), "pty,raw,echo=0,link=" + b()});
    m_socat.start();
    if (!m_socat.waitForStarted(5000)) {
        TestEnv::referenceUnreachable(QStringLiteral("socat cannot be started: ") + m_socat.errorString());
        return;
    }
    // A started socat has not necessarily made its links yet, so both paths must appear before
    // anyone opens them.
    m_valid = QTest::qWaitFor([this]() { return QFile::exists(a()) && QFile::exists(b()); }, 5000);
    if (!m_valid)
        TestEnv::referenceUnreachable(QStringLiteral("socat made no pty pair"));
}

PtyPair::~PtyPair()
{
    m_socat.terminate();
    if (!m_socat.waitForFinished(3000)) {
        m_socat.kill();
        m_socat.waitForFinished(3000);
    }
}

SerialPeer::SerialPeer(const QString &device, int baud, const QList<QPair<QByteArray, QByteArray>> &script)
{
    QStringList args{TestEnv::sourceFile("tests/ports/serial_peer.py"), device, QString::number(baud)};
    // Each step becomes one argument, "expected:answer" in hex.
    for (const auto &step : script)
        args << QString::fromLatin1(step.first + ":" + step.second);
    m_python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_python.start(TestEnv::python(), args);
    // The wait also ends when the script exits early, instead of using up the full ten seconds.
    // The "ready" line is consumed here, so finish() does not return it.
    m_ready = m_python.waitForStarted(5000)
              && QTest::qWaitFor([this]() { return m_python.canReadLine() || m_python.state() == QProcess::NotRunning; }, 10000)
              && m_python.readLine().trimmed() == "ready";
    if (!m_ready)
        TestEnv::referenceUnreachable(QStringLiteral("the serial peer on %1 did not get ready").arg(device));
}

SerialPeer::~SerialPeer()
{
    if (m_python.state() != QProcess::NotRunning) {
        m_python.kill();
        m_python.waitForFinished(3000);
    }
}

QStringList SerialPeer::finish()
{
    // A peer that has not ended by then is ended: what it printed so far is
    // what the caller checks.
    if (!QTest::qWaitFor([this]() { return m_python.state() == QProcess::NotRunning; }, 20000)) {
        m_python.kill();
        m_python.waitForFinished(3000);
    }
    QStringList lines;
    for (const QByteArray &line : m_python.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            lines << QString::fromLatin1(line.trimmed());
    }
    return lines;
}
