#pragma once

#include "CPort.h"

#include <QByteArray>
#include <QList>

// A packet port of the virtual kind, as a concentrator's channel is, that
// keeps what the printers write: every PosaljiPaket and PosaljiZnak comes
// out of its PoslatPaket and is recorded; what the device sends is put in
// its receive buffer and handed over as one StigaoPaket.
class RecordingPort : public CPort
{
    Q_OBJECT

public:
    explicit RecordingPort(QObject *parent = nullptr);

    QByteArray written;       // every byte written, in order
    QList<QByteArray> writes; // one entry per write

public slots:
    // The device's bytes, as the port would hand them over.
    void deliver(const QByteArray &bytes);
};
