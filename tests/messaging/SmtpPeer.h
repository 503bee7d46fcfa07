#pragma once

#include "PythonServer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The python SMTP server of these tests (smtp_server.py) and the events it
// reports: EHLO, AUTH and each message as python's email package reads it.
class SmtpPeer
{
public:
    explicit SmtpPeer(const QStringList &arguments = QStringList());
    int port() const { return m_server.port(); }
    // Events of that kind so far, waiting up to timeoutMs for `count` of them.
    QList<QJsonObject> events(const QString &kind, int count = 1, int timeoutMs = 10000);

private:
    PythonServer m_server;
};
