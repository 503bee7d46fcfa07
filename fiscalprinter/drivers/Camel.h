#pragma once

#include "CamelFrameReader.h"
#include "CamelStatus.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class CPort;

// Driver of the Camel fiscal printer on the older packet port. Commands
// wait in a ring of 128 slots and go out one at a time from the roll call
// (Prozivka), which its owner calls periodically; the printer's replies
// come back byte by byte, are acknowledged, decoded into the status flags
// and advance the ring. A job starts with Zauzmi after queuing and ends
// with Oslobodi, which drops whatever is still queued.
//
// Not a fiscal printer component: nothing creates it by name. Its owner
// creates it, gives it a port and drives the roll call.
class Camel : public QObject, public CamelStatus
{
    Q_OBJECT
    // The cashier password sent when the printer is opened and a cashier
    // logged in on its own initiative, and when a caller gives none.
    Q_PROPERTY(QString lozinka READ lozinka WRITE setLozinka)

public:
    static constexpr int ringSize = 128;
    static constexpr int replyTimeoutMs = 5000;
    static constexpr int staleReceiveSecs = 500;

    explicit Camel(QObject *parent = nullptr);

    // --- the port
    void setPort(CPort *port);
    CPort *port() const;

    // --- the ring and the job
    // False, with lastError set and nothing overwritten, when the ring
    // already holds its 127 pending commands.
    bool DodajKomandu(const QByteArray &komanda);
    void Zauzmi();
    void Oslobodi();
    void SljedecaKomanda();
    void PreskociKomandu();
    bool prazan() const { return upis == citanje; }
    int naCekanju() const { return (upis - citanje + ringSize) % ringSize; }
    QByteArray trenutnaKomanda() const { return komande[citanje]; }

    // --- writing, checking, decoding
    void PosaljiPaket(const QByteArray &komanda);
    bool ProvjeriStanje();
    void ObradiOdgovor(const uchar *odgovor, int duzina);

    // --- commands (each queues one; false when the ring is full or an
    // argument cannot be sent)
    bool PosaljiENQ();
    bool PosaljiDC1();
    bool Info1();
    bool Info2();
    bool Info3();
    bool OtvoriStampac(int ids, const QString &pass);
    bool ZatvoriStampac();
    bool PrijaviKasira(const QString &pass);
    bool OdjaviKasira();
    bool OtvoriRacun();
    bool ProdajArtikal(ulong id, float kolicina);
    bool ZatvoriRacun(char c);
    bool XIzvjestaj();
    bool ZIzvjestaj();
    bool Artikli();

    QString lozinka() const { return m_lozinka; }
    void setLozinka(const QString &lozinka) { m_lozinka = lozinka; }
    QString lastError() const { return m_lastError; }

    // --- state, public as the status frames and the diagnostic window read it
    QDateTime zadnjiPrijem;
    QDateTime zadnjeSlanje;
    QDateTime zadnjaProzivka;
    CamelFrameReader prijem;
    int brojNAK = 0;
    QByteArray prikaz;
    QByteArray zadnjiPaket;
    QByteArray komande[ringSize];
    quint8 upis = 0;
    quint8 citanje = 0;
    quint8 zauzet = 0;
    quint32 brojRacuna = 0;
    bool povezan = false;
    bool spreman = false;

signals:
    void StigaoPaket(QByteArray paket);
    void PoslatPaket(QByteArray paket);
    void StampaRacuna(quint32 broj, bool odstampan);
    void StampacZauzet(bool zauzet);
    void StampacZakljucen(int stanje);

public slots:
    void PrimiZnak(uchar c);
    void PrimiPaket(const QByteArray &paket);
    void Prozivka();

private:
    bool fail(const QString &error);
    bool postaviIspred(int ids);
    bool komandaOtvori(int ids, const QString &pass, QByteArray *komanda);
    bool komandaPrijava(const QString &pass, QByteArray *komanda);
    bool provjeriLozinku(const QString &pass, QByteArray *lozinka);
    void judgeFramedCommand(uchar reply);
    void judgeStatus(const uchar *odgovor);
    void judgeDc1(const uchar *odgovor);

    QPointer<CPort> m_port;
    QString m_lozinka;
    QString m_lastError;
};
