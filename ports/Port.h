#pragma once

#include "Object.h"

#include <QByteArray>
#include <QString>

class QTimer;

// A byte-stream endpoint. A bare Port is a pass-through: `read` comes out
// as `received`, `write` as `sent`. Transports override write/open/close and
// report their real state through setIsOpen; framings override read/write.
// An agent is another port whose traffic and open state this one mirrors.
// Chunks travel by const reference (see PortInterface).
class Port : public Object
{
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(int active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool log READ log WRITE setLog NOTIFY logChanged)

public:
    explicit Port(QObject *parent = nullptr);

    bool isOpen() const { return m_isOpen; }
    QString address() const { return m_address; }
    int active() const { return m_active; }
    bool log() const { return m_log; }

    void setActive(int active);
    void setLog(bool log);

signals:
    // Virtual so that a subclass may declare them again in its own
    // meta-object (hidden from moc, which only warns about it).
#ifndef Q_MOC_RUN
    virtual
#endif
    void received(const QByteArray &data);
#ifndef Q_MOC_RUN
    virtual
#endif
    void sent(const QByteArray &data);
    void isOpenChanged(bool isOpen);
    void connected();
    void disconnected();
    void addressChanged(QString address);
    void activeChanged(int active);
    void logChanged(bool log);

public slots:
    void setOwner(QObject *owner);
    void setAgent(Port *agent);
    void setIsOpen(bool open);
    void setAddress(QString address);
    virtual qint64 write(const QByteArray &data);
    virtual void read(const QByteArray &data);
    virtual void open();
    virtual void close();
    void setReopenTimeout(int ms);
    void setAgentCode(QString code);

private:
    bool m_isOpen = false;
    QString m_address;
    int m_active = 0;
    bool m_log = false;
    QTimer *m_reopenTimer = nullptr;
};
