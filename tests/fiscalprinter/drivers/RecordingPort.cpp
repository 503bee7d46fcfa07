/*
 * Records every packet the port emits and feeds device bytes through the port's own receive
 * handling.
 */
#include "RecordingPort.h"

RecordingPort::RecordingPort(QObject *parent)
    : CPort(parent)
{
    connect(this, &CPort::PoslatPaket, this, [this](const QByteArray &paket) {
        written += paket;
        writes.append(paket);
    });
}

void RecordingPort::deliver(const QByteArray &bytes)
{
    appendReceived(bytes);
    ObradiPaket();
}
