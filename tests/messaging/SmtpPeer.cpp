/*
 * Runs a python mail server and picks events of one kind from the JSON lines it prints.
 */
#include "SmtpPeer.h"

#include <QJsonDocument>
#include <QtTest>

SmtpPeer::SmtpPeer(const QStringList &arguments)
    : m_server(QStringLiteral("messaging/smtp_server.py"), arguments)
{
}

QList<QJsonObject> SmtpPeer::events(const QString &kind, int count, int timeoutMs)
{
    QList<QJsonObject> found;
    // Fewer than asked for are the caller's to judge by what it gets.
    [[maybe_unused]] const bool all = QTest::qWaitFor([&]() {
        // Polling rereads all the lines, so the earlier finds are cleared first to avoid
        // duplicates.
        found.clear();
        for (const QString &line : m_server.lines(0, 0)) {
            const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
            if (event.value("event").toString() == kind)
                found << event;
        }
        return found.size() >= count;
    }, timeoutMs);
    return found;
}
