/*
 * Appends each chunk given to read() to a list, in arrival order.
 */
#include "FakeDevice.h"

FakeDevice::FakeDevice(const QString &name, QObject *parent)
    : QObject(parent)
{
    setObjectName(name);
}

void FakeDevice::read(QByteArray data)
{
    got.append(data);
}
