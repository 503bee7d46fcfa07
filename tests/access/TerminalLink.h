#pragma once

#include <QString>
#include <QStringList>

class WebSocket;
class WebSocketServer;

// A web-socket server on an ephemeral port with one route: a terminal that
// connects to ws://127.0.0.1:port/path is handed to the WebSocket port
// registered at that path.
class TerminalLink
{
public:
    explicit TerminalLink(const QString &path);
    ~TerminalLink();
    TerminalLink(const TerminalLink &) = delete;
    TerminalLink &operator=(const TerminalLink &) = delete;

    WebSocket *port() const { return m_port; }
    int tcpPort() const;
    QString path() const { return m_path; }
    // Arguments of tests/access/terminal.py for these steps.
    QStringList terminal(const QStringList &steps) const;

private:
    QString m_path;
    WebSocket *m_port = nullptr;
    WebSocketServer *m_server = nullptr;
};
