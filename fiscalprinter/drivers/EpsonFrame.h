#pragma once

#include <QByteArray>

// The Epson TM-T81F frame, the same both ways: AA 55 00, the sequence
// byte, the code, the data length, the data and a check byte that makes
// the 8-bit sum from the sequence byte through itself 0.
namespace EpsonFrame {

constexpr int HeaderSize = 6;
// Header, the longest data the length byte describes, the check byte.
constexpr int MaxFrameSize = HeaderSize + 255 + 1;

// The sequence byte after this one: 1 to 255, never 0.
quint8 nextSequence(quint8 sequence);
quint8 checksum(const QByteArray &covered);
// The data must not exceed 255 bytes; the caller checks.
QByteArray build(quint8 sequence, quint8 code, const QByteArray &data);
// Right header and a sum of 0 over the checked bytes.
bool isGood(const QByteArray &frame);

quint8 sequenceOf(const QByteArray &frame);
quint8 codeOf(const QByteArray &frame);
// The data bytes as far as the frame holds them.
QByteArray dataOf(const QByteArray &frame);

} // namespace EpsonFrame
