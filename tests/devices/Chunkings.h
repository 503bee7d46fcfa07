#pragma once

#include "Splits.h"

// Every way a device test feeds a byte stream: whole, cut in two at every
// position, byte by byte, and cut at random places (fixed seeds, so a
// failure names a cut that can be run again).
QList<Split> chunkings(const QByteArray &input);
