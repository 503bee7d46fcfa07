/*
 * Unpacks the printer's status bytes into flags that stay until the next reply of the same kind.
 */
#include "CamelStatus.h"

void CamelStatus::decodeStatus(uchar first, uchar second)
{
    otvorenFiskalni = first & 0x01;
    otvorenNefiskalni = first & 0x02;
    bufferPun = first & 0x04;
    memorijaPuna = first & 0x08;
    memorijaPriKraju = first & 0x10;
    fiskalniMod = first & 0x20;

    // Up to 0x40 the low bits are not looked at: 0x01 clears errPapir instead of setting it.
    if (second <= 0x40) {
        errMemorijaPuna = errGreskaMemorije = errFiskalnaGreska = false;
        errKomanda = errKorisnik = errPorez = errIznos = false;
        errDisplej = errPapir = errOpstaGreska = false;
        return;
    }
    errOpstaGreska = true;
    errPapir = second & 0x01;
    errDisplej = second & 0x02;
    // Example: 0x65 sets errPapir, and kind 0x04 with bit 5 sets errGreskaMemorije; bit 4 is
    // clear, so the command errors stay.
    const uchar kind = second & 0x0C;
    // A group whose bit is clear keeps what the last reply said of it.
    if (second & 0x20) {
        errFiskalnaGreska = kind == 0x00;
        errGreskaMemorije = kind == 0x04 || kind == 0x08;
        errMemorijaPuna = kind == 0x0C;
    }
    if (second & 0x10) {
        errIznos = kind == 0x00;
        errPorez = kind == 0x04;
        errKorisnik = kind == 0x08;
        errKomanda = kind == 0x0C;
    }
}

void CamelStatus::decodeDc1(uchar status)
{
    fpOtvoren = status & 0x01;
    senzorFioke = status & 0x08;
    nemaFirme = status & 0x20;
}
