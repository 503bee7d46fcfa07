#pragma once

#include "PythonServer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The imitation of the SMS job service and the operator portal
// (sms_peer.py) and the requests it saw.
class SmsPeer
{
public:
    explicit SmsPeer(const QStringList &arguments = QStringList());
    QString host() const;
    QString url(const QString &path) const { return host() + path; }
    // The requests so far: at least `count`, waiting up to timeoutMs.
    QList<QJsonObject> requests(int count = 0, int timeoutMs = 10000);
    // A request's body read as a JSON object.
    static QJsonObject body(const QJsonObject &request);

private:
    PythonServer m_server;
};
