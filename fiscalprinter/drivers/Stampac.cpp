/*
 * Passes text calls on to the Custom driver and turns a status byte into flags. Without that
 * driver a text call is logged and dropped, and the caller is not told.
 */
#include "Stampac.h"

#include "Camel.h"
#include "Custom.h"

#include <QDebug>

void Stampac::StatusStampaca(uchar status)
{
    zauzet = false;
    nemaPapira = false;
    // Bit 0x40 alone decides: 0xC0 raises the error, 0x3F clears it. maloPapira stays as it was.
    opstaGreska = status & 0x40;
}

void Stampac::ProvjeriStanje()
{
    // Both tests are needed: the kind can be set before the driver is.
    if (vrsta == VrstaCamel && camel)
        camel->ProvjeriStanje();
}

// The text operations need a Custom driver whatever the kind says.
Custom *Stampac::driver()
{
    if (!custom)
        qWarning() << "Stampac bez Custom drajvera, naredba odbacena";
    return custom;
}

void Stampac::Inicijalizuj()
{
    if (Custom *c = driver())
        c->Inicijalizuj();
}

void Stampac::Tekst(const QString &tekst)
{
    if (Custom *c = driver())
        c->Tekst(tekst);
}

void Stampac::Barkod(const QString &kod)
{
    if (Custom *c = driver())
        c->Barkod(kod);
}

void Stampac::Naslov()
{
    if (Custom *c = driver())
        c->Naslov();
}

void Stampac::Rezim2()
{
    if (Custom *c = driver())
        c->Rezim2();
}

void Stampac::Rezim1()
{
    if (Custom *c = driver())
        c->Rezim1();
}

void Stampac::Odsijeci()
{
    if (Custom *c = driver())
        c->Odsijeci();
}

void Stampac::DjelimicnoOdsijeci()
{
    if (Custom *c = driver())
        c->DjelimicnoOdsijeci();
}

void Stampac::Posalji()
{
    if (Custom *c = driver())
        c->Posalji();
}
