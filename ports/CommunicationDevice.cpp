#include "CommunicationDevice.h"

void CommunicationDevice::attach(CommunicationDevice *peer)
{
    if (peer && !m_peers.contains(peer))
        m_peers.append(peer);
}

void CommunicationDevice::detach(CommunicationDevice *peer)
{
    m_peers.removeAll(peer);
}

void CommunicationDevice::send(const QByteArray &bytes)
{
    // A peer may detach itself (or another) while receiving: walk a copy.
    const QList<CommunicationDevice *> peers = m_peers;
    for (CommunicationDevice *peer : peers)
        peer->receive(bytes);
}
