#pragma once

#include <QByteArray>
#include <QList>

// CRC-8 with polynomial 0x1D bit-reflected, initial 0xFF, no final XOR
// (CRC-8/TECH-3250), from python3-crcmod's own implementation: one value
// per input, in order; empty when the oracle could not run. Inputs must
// not be empty.
QList<int> pythonCrc8(const QList<QByteArray> &inputs);
