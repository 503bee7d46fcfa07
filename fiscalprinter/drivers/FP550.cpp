/*
 * Gives the Datecs driver this model's limits and six tax rates.
 */
#include "FP550.h"

FP550::FP550(QObject *parent)
    : Datecs(parent)
{
    setPrintBarCode(0);
    setTextSize(30);
    setItemSize(24);
    setItemCount(65023);
    setDisplaySize(20);
}

void FP550::setTaxRates()
{
    sendTaxRates(6);
}
