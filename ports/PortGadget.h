#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class Port;

// A non-QObject front of a port: subclasses get every received chunk in
// read() and send with write(). It owns an inner port that mirrors the
// port found by path.
class PortGadget
{
    Q_GADGET
    Q_PROPERTY(QString port READ port WRITE setPort)
    Q_PROPERTY(bool connected READ connected)

public:
    PortGadget();
    virtual ~PortGadget();
    PortGadget(const PortGadget &) = delete;
    PortGadget &operator=(const PortGadget &) = delete;

    QString port() const { return m_port; }
    void setPort(QString path);
    bool connected() const;

    virtual void read(QByteArray data) = 0;
    qint64 write(QByteArray data);
    void open();

    Port *innerPort() const { return m_inner.get(); }

private:
    std::unique_ptr<Port> m_inner;
    QString m_port;
};
