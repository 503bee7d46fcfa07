/*
 * Records each packet both joined and separately, then reports it.
 */
#include "FakePacketPort.h"

void FakePacketPort::PosaljiPaket(QByteArray paket)
{
    written += paket;
    writes.append(paket);
    emit PoslatPaket(paket);
}
