/*
 * Holds the pointer to the current core without owning it, and forgets it when that core is
 * destroyed.
 */
#include "PosStockInterface.h"

namespace {
PosStockInterface *currentCore = nullptr;
}

PosStockInterface::~PosStockInterface()
{
    if (currentCore == this)
        currentCore = nullptr;
}

PosStockInterface *PosStockInterface::current()
{
    return currentCore;
}

void PosStockInterface::setCurrent(PosStockInterface *core)
{
    currentCore = core;
}
