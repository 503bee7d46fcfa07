#pragma once

#include <QProcess>
#include <QStringList>

// A python client script (of this folder, or a path in the source tree), run
// with its arguments; its output lines are collected while the test's event
// loop runs.
class PythonClient
{
public:
    PythonClient(const QString &script, const QStringList &arguments);
    ~PythonClient();
    // Waits until the script printed `count` lines in all (or ended).
    QStringList lines(int count, int timeoutMs = 10000);
    // Waits for the script to end; its exit code, -1 when it did not end.
    int finish(int timeoutMs = 10000);
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    void collect();

    QProcess m_process;
    QStringList m_lines;
    QByteArray m_partial;
};
