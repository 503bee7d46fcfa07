#pragma once

#include "Object.h"

// Abstract base of devices that exchange byte arrays with a remote peer.
class RemoteDevice : public Object
{
    Q_OBJECT

public:
    explicit RemoteDevice(QObject *parent = nullptr)
        : Object(parent)
    {
    }

signals:
    void send(QByteArray data);

public slots:
    virtual void receive(QByteArray data) = 0;
    virtual void rollCall() {}
};
