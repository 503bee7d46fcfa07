/*
 * Adjusts base settings after construction; checkItemPrice goes from 2 to 1.
 */
#include "TremolFP05.h"

TremolFP05::TremolFP05(QObject *parent)
    : Tremol(parent)
{
    setTextSize(38);
    setItemSize(20);
    setCheckItemPrice(1);
    clearPendingReads(0xFF);
}
