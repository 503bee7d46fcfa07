#pragma once

#include <QtGlobal>

// The Camel printer's status flags as its two status replies report them.
// Public fields, because the status frames and the diagnostic window read
// them by these names.
struct CamelStatus
{
    // --- first byte of the ENQ status reply, bits 0 to 5
    bool otvorenFiskalni = false;
    bool otvorenNefiskalni = false;
    bool bufferPun = false;
    bool memorijaPuna = false;
    bool memorijaPriKraju = false;
    bool fiskalniMod = false;

    // --- second byte of the ENQ status reply
    // one of three: memory and fiscal errors (bit 5 of the byte)
    bool errMemorijaPuna = false;
    bool errGreskaMemorije = false;
    bool errFiskalnaGreska = false;
    // one of four: command errors (bit 4 of the byte)
    bool errKomanda = false;
    bool errKorisnik = false;
    bool errPorez = false;
    bool errIznos = false;
    bool errDisplej = false;     // bit 1
    bool errPapir = false;       // bit 0
    bool errOpstaGreska = false; // the byte is above 0x40

    // --- the DC1 status reply
    bool fpOtvoren = false;   // bit 0
    bool senzorFioke = false; // bit 3
    bool nemaFirme = false;   // bit 5

    void decodeStatus(uchar first, uchar second);
    void decodeDc1(uchar status);
};
