/*
 * Sets this model's widths and item limit on top of QUORION.
 */
#include "QPrintFM.h"

QPrintFM::QPrintFM(QObject *parent)
    : QUORION(parent)
{
    setPrintBarCode(1);
    setItemSize(42);
    setTextSize(42);
    setDisplaySize(16);
    setItemCount(99999);
}
