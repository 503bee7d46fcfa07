/*
 * Inherits limits and item deletion from its base unchanged.
 */
#include "FP700.h"

FP700::FP700(QObject *parent)
    : FP1000(parent)
{
}
