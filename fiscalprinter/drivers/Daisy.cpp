/*
 * Hands its parent to FP550 and adds no behaviour of its own.
 */
#include "Daisy.h"

Daisy::Daisy(QObject *parent)
    : FP550(parent)
{
}
