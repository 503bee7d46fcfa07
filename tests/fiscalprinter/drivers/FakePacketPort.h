#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

// The older packet port as the printers see it: PosaljiPaket and
// PosaljiZnak write, StigaoPaket delivers what the device sent, PoslatPaket
// reports every write. The modem lines answer what the test sets.
class FakePacketPort : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE bool dsr() const { return dsrLine; }
    Q_INVOKABLE bool cts() const { return ctsLine; }

    QByteArray written;       // every byte written, in order
    QList<QByteArray> writes; // one entry per write
    bool dsrLine = true;
    bool ctsLine = true;

signals:
    void StigaoPaket(QByteArray paket);
    void PoslatPaket(QByteArray paket);

public slots:
    void PosaljiPaket(QByteArray paket);
    void PosaljiZnak(char znak) { PosaljiPaket(QByteArray(1, znak)); }
    // The device's bytes, as the port would hand them over.
    void deliver(const QByteArray &bytes) { emit StigaoPaket(bytes); }
};
