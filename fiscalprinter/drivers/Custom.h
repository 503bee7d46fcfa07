#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class CPort;

// Print jobs for a Custom-brand text printer on the older packet port. A
// job is composed in `bafer` from ESC/POS-style commands and text, then
// written whole in one frame: AA 55, a fixed header 11 00 01 02, the
// payload length, the payload and a CRC-16 (reflected CCITT from 0xFFFF)
// low byte first. Writing happens in the caller's thread; `zauzet` is set
// only for its duration.
class Custom : public QObject
{
public:
    // The int says nothing to the driver; its owners pass their own id.
    explicit Custom(int id = 0);

    void setPort(CPort *port);

    // --- composing (each appends to bafer; Inicijalizuj starts a new job)
    void Inicijalizuj();
    void Naslov();
    void Tekst(const QString &tekst);
    void Centriraj(const QString &txt);
    void Rezim2();
    void Rezim1();
    void Barkod(const QString &kod);
    void DjelimicnoOdsijeci();
    void Odsijeci();
    void KomandaFE(char n);
    void KomandaFC(char n);
    void KomandaFB(int duzina);
    void KomandaFCFB(char banka, int duzina);

    // --- writing
    void TestStrana();
    // Writes bafer in one frame and leaves it as it is; false without a port.
    bool Posalji();
    static QByteArray frame(const QByteArray &payload);

    QPointer<CPort> port;
    bool zauzet = false;
    QByteArray bafer;
    // The memory-bank image transfer that KomandaFB announces.
    QByteArray slika;
    int duzinaSlike = 0;
    int brojacA = 0;
    int brojacB = 0;
};
