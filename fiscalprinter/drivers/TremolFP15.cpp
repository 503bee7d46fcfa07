/*
 * Changes only the text size, once the base is constructed.
 */
#include "TremolFP15.h"

TremolFP15::TremolFP15(QObject *parent)
    : Tremol(parent)
{
    setTextSize(38);
}
