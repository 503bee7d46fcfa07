#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class CPort;

// Shares one packet port (the master) among up to eight virtual packet
// ports (the slaves, channels 0 to 7). On the master's line a tilde and a
// digit select the channel of the bytes that follow and two tildes stand
// for one tilde byte. The selected channel and a pending tilde carry over
// from packet to packet. Owns none of its ports.
class Koncentrator : public QObject
{
    Q_OBJECT

public:
    static constexpr int channelCount = 8;

    Koncentrator();

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    QString opis() const { return m_opis; }
    void setOpis(const QString &opis) { m_opis = opis; }
    CPort *master() const { return m_master; }
    CPort *slave(int channel) const;
    // The selected channel's digit, or NUL while none is selected.
    char currentChannel() const { return m_kanal; }

    void setMaster(CPort *port);
    void setSlave(CPort *port, int channel);

public slots:
    void PrimiPaket(QByteArray paket);
    void PosaljiPaket0(QByteArray paket) { sendFramed(0, paket); }
    void PosaljiPaket1(QByteArray paket) { sendFramed(1, paket); }
    void PosaljiPaket2(QByteArray paket) { sendFramed(2, paket); }
    void PosaljiPaket3(QByteArray paket) { sendFramed(3, paket); }
    void PosaljiPaket4(QByteArray paket) { sendFramed(4, paket); }
    void PosaljiPaket5(QByteArray paket) { sendFramed(5, paket); }
    void PosaljiPaket6(QByteArray paket) { sendFramed(6, paket); }
    void PosaljiPaket7(QByteArray paket) { sendFramed(7, paket); }

private:
    void decode(char byte);
    // Appends a byte to the selected channel's slave, or says why it cannot.
    void place(char byte);
    void sendFramed(int channel, const QByteArray &paket);

    char m_kanal = 0;
    char m_escape = 0;
    int m_id = 0;
    QString m_opis;
    QPointer<CPort> m_master;
    QPointer<CPort> m_slaves[channelCount];
};
