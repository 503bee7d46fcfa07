#pragma once

#include "Port.h"

#include <QJsonObject>

#include <functional>

// Turns each received chunk into one JSON object and JSON objects into
// indented JSON text. Every written object carries the process clock under
// "clock".
class JSONSync : public Port
{
    Q_OBJECT

public:
    explicit JSONSync(QObject *parent);

    // The program installs the process clock here when it composes itself
    // (ports build below the application); without it "clock" is empty.
    using ClockProvider = std::function<QJsonObject()>;
    static void setClockProvider(ClockProvider provider);
    static QJsonObject clockObject();

signals:
    void receivedJSON(QJsonObject response);

public slots:
    void writeJSON(QJsonObject request);
    void read(const QByteArray &data) override;
};
