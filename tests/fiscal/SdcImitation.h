#pragma once

#include "PythonServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>

// The imitated sales data controller (sdc_peer.py) on 127.0.0.1: tests set
// how it answers and read back every request it received.
class SdcImitation
{
public:
    SdcImitation();
    bool isRunning() const { return m_server.port() > 0; }
    // Base address of its API, ending in "/api/v3/".
    QString url() const;
    int port() const { return m_server.port(); }

    // Replaces mode.json (see sdc_peer.py for the keys).
    void setMode(const QJsonObject &mode);
    // Lets the answer held by the mode's "hold" go.
    void release();
    // Every request received so far: {"method", "path", "headers", "body"}.
    QList<QJsonObject> requests() const;
    QList<QJsonObject> requests(const QString &path) const;
    // The bodies of the invoices posted, parsed.
    QList<QJsonObject> invoices() const;

private:
    QTemporaryDir m_dir;
    PythonServer m_server;
};
