#pragma once

#include "PythonServer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The central-server stand-in of tests/pos with the shared fixtures: every
// request it saw comes back as one JSON line (its verdict on the token and
// the envelope, the claims, the members).
class CentralServer
{
public:
    explicit CentralServer(const QStringList &arguments = QStringList());

    int port() const { return m_server.port(); }
    QString url(const QString &path = QStringLiteral("/sync")) const;
    // The requests seen so far, waiting up to timeoutMs for `count` of them.
    QList<QJsonObject> requests(int count, int timeoutMs = 10000);

private:
    PythonServer m_server;
};
