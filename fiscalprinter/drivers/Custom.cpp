/*
 * Composes print jobs as escape sequences and text in one buffer, then writes that buffer to the
 * packet port as a single checksummed frame. The composing methods only append, so the order of
 * the calls is the order in which the printer gets them. Writing leaves the buffer filled; the
 * next job has to start with Inicijalizuj, or the earlier content is printed again in front of it.
 */
#include "Custom.h"

#include "CPort.h"
#include "Checksum.h"

#include <QDebug>

namespace {
constexpr char escByte = 0x1B;
constexpr char gsByte = 0x1D;
constexpr char lineFeed = 0x0A;
constexpr int customImageSize = 32768;
} // namespace

Custom::Custom(int)
    : slika(customImageSize, '\0')
{
}

void Custom::setPort(CPort *port)
{
    this->port = port;
}

void Custom::Inicijalizuj()
{
    bafer.clear();
    bafer.append(escByte).append('@');
}

void Custom::Naslov()
{
    bafer.append(escByte).append('!').append(char(0x28)); // emphasized, double width
    bafer.append(escByte).append('a').append('1');       // centred
}

void Custom::Tekst(const QString &tekst)
{
    bafer.append(tekst.toUtf8());
}

void Custom::Centriraj(const QString &txt)
{
    qCritical() << "Ne korisnti se parametar txt" << txt;
    bafer.append(escByte).append('a').append('1');
}

void Custom::Rezim2()
{
    bafer.append(escByte).append('!').append(char(0x02)).append(lineFeed).append(lineFeed);
}

void Custom::Rezim1()
{
    bafer.append(escByte).append('!').append(char(0x01)).append(lineFeed).append(lineFeed);
}

void Custom::Barkod(const QString &kod)
{
    bafer.append(gsByte).append('|').append('4');
    bafer.append(gsByte).append('w').append(char(2));         // module width
    bafer.append(gsByte).append('h').append(char(0xA0));      // bar height 160
    bafer.append(gsByte).append('H').append('2');             // readable text below
    // The count goes out ahead of the data, so kod has to be exactly eight bytes long, as the test
    // page's 01234567 is.
    bafer.append(gsByte).append('k').append(char(69)).append(char(8)); // CODE39, count 8
    bafer.append(kod.toUtf8());
}

void Custom::DjelimicnoOdsijeci()
{
    bafer.append(escByte).append('m');
}

void Custom::Odsijeci()
{
    bafer.append(escByte).append('i');
}

void Custom::KomandaFE(char n)
{
    bafer.append(escByte).append(char(0xFE)).append(n);
}

void Custom::KomandaFC(char n)
{
    bafer.append(escByte).append(char(0xFC)).append(n);
}

void Custom::KomandaFB(int duzina)
{
    // The length is sent in units of two bytes, low byte first: 32768 becomes 16384, which is
    // 0x4000 and goes out as 00 40.
    const int half = duzina / 2;
    bafer.append(escByte).append(char(0xFB)).append(char(half & 0xFF)).append(char((half >> 8) & 0xFF));
    duzinaSlike = duzina;
    brojacA = 0;
    brojacB = 0;
}

void Custom::KomandaFCFB(char banka, int duzina)
{
    KomandaFC(banka);
    KomandaFB(duzina);
}

void Custom::TestStrana()
{
    // Starts its own job, so whatever was composed before and not yet written is dropped.
    bafer.clear();
    bafer.append(escByte).append('@');
    Naslov();
    Tekst(QStringLiteral("NASLOV\n"));
    Rezim2();
    Tekst(QStringLiteral("Tekst\n"));
    DjelimicnoOdsijeci();
    Barkod(QStringLiteral("01234567"));
    Rezim1();
    Tekst(QStringLiteral("Tekst\n"));
    Odsijeci();
    Posalji();
}

QByteArray Custom::frame(const QByteArray &payload)
{
    QByteArray f = QByteArray::fromHex("aa5511000102");
    // The length field is one byte: longer jobs carry their length modulo 256.
    f.append(char(payload.size() & 0xFF));
    f.append(payload);
    // The checksum covers the header and the length byte as well as the payload, so it is taken
    // before its own two bytes are appended.
    const quint16 crc = crc16Mcu(f);
    f.append(char(crc & 0xFF)).append(char(crc >> 8));
    return f;
}

bool Custom::Posalji()
{
    // The QPointer turns null when the port object is destroyed, so a deleted port ends here too,
    // with the job still in bafer.
    if (!port) {
        qCritical() << "Custom stampac nema port, posao nije poslat";
        return false;
    }
    zauzet = true;
    port->PosaljiPaket(frame(bafer));
    zauzet = false;
    return true;
}
