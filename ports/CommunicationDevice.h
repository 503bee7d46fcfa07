#pragma once

#include <QByteArray>
#include <QList>

// A device that hands what it sends to every attached peer's receive, in
// the order the peers were attached. Peers are not owned.
class CommunicationDevice
{
public:
    virtual ~CommunicationDevice() = default;

    virtual void attach(CommunicationDevice *peer);
    virtual void detach(CommunicationDevice *peer);
    virtual void send(const QByteArray &bytes);
    virtual void receive(const QByteArray &bytes) = 0;

    const QList<CommunicationDevice *> &peers() const { return m_peers; }

private:
    QList<CommunicationDevice *> m_peers;
};
