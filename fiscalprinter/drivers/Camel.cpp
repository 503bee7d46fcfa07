#include "Camel.h"

#include "CPort.h"
#include "CamelFrame.h"
#include "TimeSource.h"

#include <QDebug>

namespace {

// A null time is earlier than any valid one.
bool earlierThan(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid())
        return b.isValid();
    return b.isValid() && a < b;
}

QByteArray bytes(std::initializer_list<uchar> list)
{
    QByteArray out;
    for (uchar b : list)
        out.append(char(b));
    return out;
}

} // namespace

Camel::Camel(QObject *parent)
    : QObject(parent)
    , m_lozinka(QStringLiteral("90463"))
{
    // A new printer starts busy with one status request pending: the
    // reply tells whether it must be opened first.
    PosaljiDC1();
    Zauzmi();
}

void Camel::setPort(CPort *port)
{
    if (m_port)
        disconnect(m_port, &CPort::StigaoPaket, this, &Camel::PrimiPaket);
    m_port = port;
    // The packet port hands over what it received in packets, not bytes.
    if (port)
        connect(port, &CPort::StigaoPaket, this, &Camel::PrimiPaket);
}

CPort *Camel::port() const
{
    return m_port;
}

// --- the ring and the job

bool Camel::fail(const QString &error)
{
    m_lastError = error;
    qCritical().noquote() << error;
    emit StigaoPaket("?" + error.toUtf8());
    return false;
}

bool Camel::DodajKomandu(const QByteArray &komanda)
{
    if (naCekanju() >= ringSize - 1)
        return fail(tr("Red komandi stampaca je pun, komanda nije dodata: %1")
                        .arg(QString::fromLatin1(komanda.toHex(' '))));
    komande[upis] = komanda;
    upis = (upis + 1) % ringSize;
    return true;
}

void Camel::Zauzmi()
{
    emit StampacZauzet(true);
    zauzet = 0xFF;
    brojNAK = 0;
}

void Camel::Oslobodi()
{
    zauzet = 0;
    upis = citanje;
    brojNAK = 0;
    emit StampacZauzet(false);
    emit StampaRacuna(brojRacuna, false);
    brojRacuna = 0;
}

void Camel::SljedecaKomanda()
{
    citanje = (citanje + 1) % ringSize;
    brojNAK = 0;
}

void Camel::PreskociKomandu()
{
    if (!prazan())
        SljedecaKomanda();
}

// --- writing and checking

void Camel::PosaljiPaket(const QByteArray &komanda)
{
    if (!m_port) {
        qCritical() << "Stampac nema port!";
        return;
    }
    zadnjeSlanje = TimeSource::now();
    zadnjiPaket = CamelFrame::build(komanda);
    if (zadnjiPaket.isEmpty())
        return;
    m_port->PosaljiPaket(zadnjiPaket);
    emit PoslatPaket(zadnjiPaket);
}

bool Camel::ProvjeriStanje()
{
    if (!m_port) {
        qCritical() << "Stampac nema port!";
        emit StigaoPaket("?Stampac nema port!");
        return false;
    }
    // The packet port does not wire its modem lines (its dsr and cts answer
    // false whatever the printer does), so a printer on a port counts as
    // connected and ready: its replies, and their absence, tell the rest.
    povezan = spreman = true;
    return true;
}

// --- roll call

void Camel::Prozivka()
{
    const QDateTime now = TimeSource::now();
    if (now == zadnjaProzivka)
        return;
    zadnjaProzivka = now;
    if (!zauzet)
        return;
    if (prazan()) {
        Oslobodi();
        return;
    }
    if (earlierThan(zadnjiPrijem, zadnjeSlanje)) {
        // A reply is outstanding; after 5 s the printer is asked for its status.
        if (zadnjeSlanje.addMSecs(replyTimeoutMs) < now) {
            qCritical() << "Stampac ne odgovara 5 sek";
            PosaljiPaket(QByteArray(1, char(CamelFrame::ENQ)));
        }
        return;
    }
    if (!earlierThan(zadnjiPrijem, now))
        return;
    ProvjeriStanje();
    if (!povezan) {
        Oslobodi();
        return;
    }
    if (spreman)
        PosaljiPaket(komande[citanje]);
}

// --- receiving

void Camel::PrimiPaket(const QByteArray &paket)
{
    for (const char c : paket)
        PrimiZnak(uchar(c));
}

void Camel::PrimiZnak(uchar c)
{
    const QDateTime now = TimeSource::now();
    // What is left of a frame from long ago is no part of this one.
    if (earlierThan(zadnjiPrijem.addSecs(staleReceiveSecs), now)) {
        prijem.reset();
        zadnjiPrijem = now;
    }
    const bool checkByte = prijem.awaitingCheck();
    const CamelFrameReader::Result result = prijem.feed(c);
    if (checkByte && zadnjiPrijem.isValid())
        zadnjiPrijem.setTime(now.time());
    if (result == CamelFrameReader::LrcError) {
        qCritical() << "LRC greska FP paketa";
        return;
    }
    if (result == CamelFrameReader::Reply)
        ObradiOdgovor(prijem.buffer(), prijem.replyLength());
}

void Camel::ObradiOdgovor(const uchar *odgovor, int duzina)
{
    zadnjiPrijem = TimeSource::now();
    prikaz.clear();
    if (odgovor[0] == CamelFrame::STX && m_port)
        m_port->PosaljiZnak(char(CamelFrame::ACK));

    const uchar written = zadnjiPaket.isEmpty() ? 0 : uchar(zadnjiPaket.at(0));
    if (written == CamelFrame::STX) {
        judgeFramedCommand(odgovor[0]);
    } else if (written == CamelFrame::ENQ || written == CamelFrame::ACK) {
        judgeStatus(odgovor);
    } else if (written == CamelFrame::DC1) {
        judgeDc1(odgovor);
    } else {
        qCritical() << "Nije obradjena komanda na stampacu" << zadnjiPaket.toHex(' ');
        Oslobodi();
    }

    prijem.reset();
    duzina = qBound(0, duzina, CamelFrameReader::maxLength - 1);
    prikaz.append(reinterpret_cast<const char *>(odgovor) + 1, duzina);
    emit StigaoPaket(prikaz);
}

void Camel::judgeFramedCommand(uchar reply)
{
    switch (reply) {
    case CamelFrame::ENQ:
        // Rejected: the status reply to our ACK ends the job.
        qCritical() << "Greska u komandi: " << komande[citanje];
        prikaz = "?Pogresna  komanda: " + komande[citanje];
        PosaljiPaket(QByteArray(1, char(CamelFrame::ACK)));
        break;
    case CamelFrame::STX:
        PreskociKomandu();
        break;
    case CamelFrame::ACK:
        if (zadnjiPaket.size() > 1 && zadnjiPaket.at(1) == '1' && brojRacuna != 0) {
            emit StampaRacuna(brojRacuna, true);
            qCritical() << "Racun " << brojRacuna;
            brojRacuna = 0;
        }
        prikaz.append("ACK");
        PreskociKomandu();
        break;
    case CamelFrame::NAK:
        if (++brojNAK > 5) {
            qCritical() << "Stampac ne prima ispravne pakete \r\n\t\t(provjeriti vezu do stampaca)";
            Oslobodi();
        }
        prikaz.append("NAK");
        break;
    default:
        break;
    }
}

void Camel::judgeStatus(const uchar *odgovor)
{
    const bool afterAck = uchar(zadnjiPaket.at(0)) == CamelFrame::ACK;
    decodeStatus(odgovor[1], odgovor[2]);
    prikaz.append("SS");
    if (afterAck)
        Oslobodi();
    if (!errOpstaGreska)
        PreskociKomandu();
}

void Camel::judgeDc1(const uchar *odgovor)
{
    prikaz.append("S0");
    decodeDc1(odgovor[1]);
    if (fpOtvoren)
        PreskociKomandu();
    else
        postaviIspred(1);
}

// Puts the open-printer command and the cashier log-in in front of the
// current command, so they go out before it is written again.
bool Camel::postaviIspred(int ids)
{
    QByteArray otvori;
    QByteArray prijava;
    if (!komandaOtvori(ids, m_lozinka, &otvori) || !komandaPrijava(m_lozinka, &prijava)) {
        Oslobodi();
        return false;
    }
    if (naCekanju() + 2 >= ringSize) {
        fail(tr("Red komandi stampaca je pun, stampac se ne moze otvoriti"));
        Oslobodi();
        return false;
    }
    citanje = (citanje + ringSize - 2) % ringSize;
    komande[citanje] = otvori;
    komande[(citanje + 1) % ringSize] = prijava;
    Zauzmi();
    return true;
}

// --- commands

bool Camel::komandaOtvori(int ids, const QString &pass, QByteArray *komanda)
{
    if (ids < 0 || ids > 99)
        return fail(tr("ID stampaca mora imati 2 cifre: %1").arg(ids));
    QByteArray lozinka;
    if (!provjeriLozinku(pass, &lozinka))
        return false;
    *komanda = "o" + QByteArray::number(ids).rightJustified(2, '0') + lozinka;
    return true;
}

bool Camel::komandaPrijava(const QString &pass, QByteArray *komanda)
{
    QByteArray lozinka;
    if (!provjeriLozinku(pass, &lozinka))
        return false;
    *komanda = "5" + lozinka;
    return true;
}

// The printer takes the password as exactly five digits; an empty one
// stands for the configured password.
bool Camel::provjeriLozinku(const QString &pass, QByteArray *lozinka)
{
    const QString text = pass.isEmpty() ? m_lozinka : pass;
    bool digits = text.size() == 5;
    for (const QChar ch : text)
        digits = digits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    if (!digits)
        return fail(tr("Lozinka kasira mora imati 5 cifara"));
    *lozinka = text.toLatin1();
    return true;
}

bool Camel::PosaljiENQ() { return DodajKomandu(QByteArray(1, char(CamelFrame::ENQ))); }
bool Camel::PosaljiDC1() { return DodajKomandu(QByteArray(1, char(CamelFrame::DC1))); }
bool Camel::Info1() { return DodajKomandu("S1"); }
bool Camel::Info2() { return DodajKomandu("S2"); }
bool Camel::Info3() { return DodajKomandu("S3"); }

bool Camel::OtvoriStampac(int ids, const QString &pass)
{
    QByteArray komanda;
    return komandaOtvori(ids, pass, &komanda) && DodajKomandu(komanda);
}

bool Camel::ZatvoriStampac() { return DodajKomandu("zz"); }

bool Camel::PrijaviKasira(const QString &pass)
{
    QByteArray komanda;
    return komandaPrijava(pass, &komanda) && DodajKomandu(komanda);
}

bool Camel::OdjaviKasira() { return DodajKomandu("6"); }
bool Camel::OtvoriRacun() { return DodajKomandu("e"); }

bool Camel::ProdajArtikal(ulong id, float kolicina)
{
    // The printer's item line layout is not known beyond this one line.
    qCritical() << "Ne korisnti se parametar id, kolicina " << id << kolicina;
    return DodajKomandu("*0000100000001");
}

bool Camel::ZatvoriRacun(char c) { return DodajKomandu(QByteArray("1") + c); }
bool Camel::XIzvjestaj() { return DodajKomandu(bytes({0x49, 0xE0, 0x58})); }
bool Camel::ZIzvjestaj() { return DodajKomandu(bytes({0x49, 0xE0, 0x5A})); }
bool Camel::Artikli() { return DodajKomandu(bytes({0x49, 0xE0, 0x50})); }
