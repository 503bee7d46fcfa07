/*
 * Links one slave below to masters above through string-based signal connections. Bytes the slave
 * receives enter read() and leave as received(); bytes a master sends enter write() and leave as
 * sent(), which the slave's write slot takes. Masters are stored by address with a parallel table
 * of checksum flags, and addressOf() searches back from object to address.
 */
#include "ProtocolLayer.h"

#include <QDebug>

ProtocolLayer::ProtocolLayer(QObject *parent)
    : Object(parent)
{
}

void ProtocolLayer::setSlave(QString path)
{
    QObject *slave = Object::findObject(path);
    m_slave = slave;
    if (!slave)
        return;
    // Unique: the same slave given twice must not double every frame.
    connect(slave, SIGNAL(received(QByteArray)), this, SLOT(read(QByteArray)),
            Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection));
    connect(this, SIGNAL(sent(QByteArray)), slave, SLOT(write(QByteArray)),
            Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection));
}

QString ProtocolLayer::getSlave()
{
    if (!m_slave)
        return QStringLiteral("not set");
    return m_slave->property("id").toString();
}

void ProtocolLayer::setMaster(QString text)
{
    const QStringList parts = text.split('~', Qt::KeepEmptyParts);
    if (parts.size() < 2) {
        qCritical() << objectName() << "Pogresna konfiguracija master uredjaja" << text;
        return;
    }
    QObject *master = Object::findObject(parts.at(0));
    if (!master) {
        qCritical() << objectName() << "Nije pronadjen master " << parts.at(0);
        return;
    }
    // Unique: a master registered under several addresses still sends each
    // payload once.
    connect(master, SIGNAL(sent(QByteArray)), this, SLOT(write(QByteArray)),
            Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection));

    // Percent decoding lets an address hold bytes that are awkward in text: "dev~%01" registers
    // dev under the single byte 0x01 with flag 0, and "dev~%01#" under the same byte with flag 1.
    QByteArray address = QByteArray::fromPercentEncoding(parts.at(1).toUtf8());
    int flag = 0;
    if (address.contains('#')) {
        address.chop(1);
        flag = 1;
    }
    m_masters.insert(address, master);
    m_checksumFlags.insert(address, flag);
}

QString ProtocolLayer::getMaster()
{
    return QStringLiteral("//TODO:");
}

void ProtocolLayer::read(const QByteArray &data)
{
    emit received(data);
}

qint64 ProtocolLayer::write(const QByteArray &data)
{
    emit sent(data);
    // Reports the full size whatever the slave took, because a signal brings no result back.
    return data.size();
}

bool ProtocolLayer::addressOf(const QObject *master, QByteArray *address, int *checksumFlag) const
{
    // Entries of deleted masters read as null, so a null caller would match one of them without
    // this test.
    if (!master)
        return false;
    for (auto it = m_masters.cbegin(); it != m_masters.cend(); ++it) {
        if (it.value() == master) {
            if (address)
                *address = it.key();
            if (checksumFlag)
                *checksumFlag = m_checksumFlags.value(it.key());
            return true;
        }
    }
    return false;
}
