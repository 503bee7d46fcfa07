#pragma once

#include <QProcess>
#include <QStringList>

// A python script of the test tree that serves on 127.0.0.1 and prints its
// port as its first line. `script` is relative to tests/ ("ports/ws_peer.py").
class PythonServer
{
public:
    explicit PythonServer(const QString &script, const QStringList &arguments = QStringList());
    ~PythonServer();
    int port() const { return m_port; }
    // Further lines the script printed, waiting up to timeoutMs for `count`.
    QStringList lines(int count, int timeoutMs = 10000);
    // True once the script printed that line, waiting up to timeoutMs.
    bool waitForLine(const QString &line, int timeoutMs = 10000);

private:
    QProcess m_process;
    int m_port = 0;
    QStringList m_lines;
};
