/*
 * Applies this model's widths after the base constructor has run, so they prevail.
 */
#include "TremolFP03.h"

TremolFP03::TremolFP03(QObject *parent)
    : Tremol(parent)
{
    setTextSize(38);
    setDisplaySize(16);
    setItemSize(20);
}
