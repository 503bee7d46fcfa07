#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

// The byte-stream convention for components that already have a QObject
// base of their own: `received` carries bytes upward, `write` takes bytes
// to transmit. Implementers declare received/sent as signals and
// read/write as slots, and list the interface in Q_INTERFACES.
// Chunks travel by const reference: their signatures are still
// "received(QByteArray)" and "read(QByteArray)" to Qt, but a hop costs no
// reference-count traffic, which on a line read a byte at a time is most
// of the work.
class PortInterface
{
public:
    virtual void received(const QByteArray &data) = 0;
    virtual void sent(const QByteArray &data) = 0;
    virtual void read(const QByteArray &data) = 0;
    virtual qint64 write(const QByteArray &data) = 0;
    // Wires this component to the port found by path or id: our `sent` to
    // its `write`, its `received` to our `read`.
    virtual void setPort(QString path);

    // Kept by implementers that time or count their traffic.
    QDateTime lastReadTime;
    QDateTime lastWriteTime;
    qint64 bytesRead = 0;
    qint64 bytesWritten = 0;

protected:
    ~PortInterface() = default;
};

Q_DECLARE_INTERFACE(PortInterface, "morvanek.PortInterface")
