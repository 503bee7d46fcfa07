#pragma once

#include "CommandProcessor.h"
#include "Object.h"
#include "PortInterface.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>

// Sits between one port below (the slave) and devices above (the masters),
// each master known by an address. The base keeps the wiring and the
// address tables; a bare layer passes bytes straight through.
class ProtocolLayer : public Object, public CommandProcessor, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(PortInterface CommandProcessor)
    Q_PROPERTY(QString master READ getMaster WRITE setMaster)
    Q_PROPERTY(QString slave READ getSlave WRITE setSlave)

public:
    Q_INVOKABLE explicit ProtocolLayer(QObject *parent = nullptr);

    QObject *slaveObject() const { return m_slave; }
    QObject *masterOf(const QByteArray &address) const { return m_masters.value(address); }
    QList<QByteArray> addresses() const { return m_masters.keys(); }
    int checksumFlag(const QByteArray &address) const { return m_checksumFlags.value(address); }

signals:
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;

public slots:
    void setSlave(QString path);
    QString getSlave();
    void setMaster(QString text);
    QString getMaster();
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;

protected:
    // The first address (in address order) under which `master` is
    // registered, with its checksum flag; false for an unknown caller.
    bool addressOf(const QObject *master, QByteArray *address, int *checksumFlag = nullptr) const;

private:
    QPointer<QObject> m_slave;
    // Guarded pointers: a master deleted elsewhere must not leave a
    // dangling entry that a frame could still be delivered to.
    QMap<QByteArray, QPointer<QObject>> m_masters;
    QMap<QByteArray, int> m_checksumFlags;
};
