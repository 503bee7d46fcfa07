/*
 * Starts a python server, gives out its local address, and turns the lines it prints into JSON
 * objects, one for each request.
 */
#include "SmsPeer.h"

#include <QJsonDocument>
#include <QtTest>

SmsPeer::SmsPeer(const QStringList &arguments)
    : m_server(QStringLiteral("messaging/sms_peer.py"), arguments)
{
}

QString SmsPeer::host() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
}

QList<QJsonObject> SmsPeer::requests(int count, int timeoutMs)
{
    QList<QJsonObject> list;
    // Fewer than asked for are the caller's to judge by what it gets.
    [[maybe_unused]] const bool all = QTest::qWaitFor([&]() {
        list.clear();
        for (const QString &line : m_server.lines(0, 0))
            list << QJsonDocument::fromJson(line.toUtf8()).object();
        return list.size() >= count;
    }, timeoutMs);
    return list;
}

QJsonObject SmsPeer::body(const QJsonObject &request)
{
    return QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object();
}
