/*
 * Keeps an area's count: setting, entries and exits each work out a new value, limit it when the
 * bounds differ, and pass it to store, the one place that changes stanje and emits novoStanje.
 */
#include "Prostor.h"

Prostor::Prostor(QObject *parent)
    : QObject(parent)
{
}

Prostor::~Prostor() = default;

void Prostor::setVrijednostA(long value)
{
    vrijednostA = value;
    imaVrijednostA = 1;
}

void Prostor::setVrijednostB(long value)
{
    vrijednostB = value;
    imaVrijednostB = 1;
}

void Prostor::store(long value)
{
    stanje = value;
    emit novoStanje(stanje);
}

void Prostor::postaviStanje(long vrijednost)
{
    long value = vrijednost;
    if (bounded()) {
        if (value > maksimum)
            value = maksimum;
        else if (value < 0)
            value = 0;
    }
    store(value);
}

void Prostor::onUlaz(long koliko)
{
    // Compared as maksimum - koliko <= stanje, so a full area stays at its
    // maximum instead of overflowing the sum.
    if (bounded() && maksimum - koliko <= stanje)
        store(maksimum);
    else
        store(stanje + koliko);
}

void Prostor::onIzlaz(long koliko)
{
    // With minimum 0 and stanje 2, an exit of 3 stores 0.
    if (bounded() && minimum + koliko >= stanje)
        store(minimum);
    else
        store(stanje - koliko);
}
