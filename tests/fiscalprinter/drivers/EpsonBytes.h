#pragma once

#include <QByteArray>

// A number as the Epson TM-T81F writes it: big-endian in `size` bytes
// (a negative one as its two's complement).
inline QByteArray bigEndian(qint64 value, int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[size - 1 - i] = char((quint64(value) >> (8 * i)) & 0xFF);
    return out;
}
