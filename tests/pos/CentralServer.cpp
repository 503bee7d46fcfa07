/*
 * Starts a Python server script with the fixture file, followed by the caller's arguments, and
 * turns its output lines into JSON objects.
 */
#include "CentralServer.h"

#include "TestEnv.h"

#include <QJsonDocument>

CentralServer::CentralServer(const QStringList &arguments)
    : m_server(QStringLiteral("pos/central_server.py"),
               QStringList{QStringLiteral("--fixtures"), TestEnv::sourceFile(QStringLiteral("tests/pos/fixtures/central.json"))}
                   + arguments)
{
}

QString CentralServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

QList<QJsonObject> CentralServer::requests(int count, int timeoutMs)
{
    QList<QJsonObject> seen;
    // A line that does not parse as a JSON object still adds an empty one.
    for (const QString &line : m_server.lines(count, timeoutMs))
        seen.append(QJsonDocument::fromJson(line.toUtf8()).object());
    return seen;
}
