#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class CPort;
class Camel;
class Custom;

// Facade of one printer of the older stack in front of its driver: keeps
// four status flags, forwards the text-printer operations to a Custom
// driver and the port check to a Camel driver. The owner creates the
// driver and sets `camel` or `custom` to match `vrsta`.
class Stampac : public QObject
{
    Q_OBJECT

public:
    // Printer kinds, as table StampaciVrste lists them.
    enum Vrsta { VrstaNull = 0, VrstaCamel = 1, VrstaDatecs = 2, VrstaCustom = 3, VrstaEpson = 4 };

    Stampac() = default;
    explicit Stampac(int vrsta)
        : vrsta(vrsta)
    {
    }

    void ProvjeriStanje();
    void Inicijalizuj();
    void Tekst(const QString &tekst);
    void Barkod(const QString &kod);
    void Naslov();
    void Rezim2();
    void Rezim1();
    void Odsijeci();
    void DjelimicnoOdsijeci();
    void Posalji();

    QPointer<CPort> port;
    bool opstaGreska = false;
    bool zauzet = false;
    bool nemaPapira = false;
    bool maloPapira = false;
    Camel *camel = nullptr;
    Custom *custom = nullptr;
    int vrsta = VrstaNull;

public slots:
    void StatusStampaca(uchar status);

private:
    Custom *driver();
};
