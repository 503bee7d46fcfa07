/*
 * Computes check values over a byte range without shared state. Two private helpers run
 * right-shifting registers, and several public CRCs are only a start value, a polynomial and
 * sometimes a final step around them. The others carry their own loops, and the QByteArray
 * overloads forward to the pointer versions.
 */
#include "Checksum.h"

namespace {

// Right-shifting (reflected) CRC over a register of any width.
template<typename T>
T reflected(const uchar *data, int len, T init, T poly)
{
    T crc = init;
    for (int i = 0; i < len; ++i) {
        crc ^= T(data[i]);
        // branch-free: the polynomial is masked in when the low bit is set
        for (int bit = 0; bit < 8; ++bit)
            crc = T((crc >> 1) ^ (poly & T(0 - (crc & 1))));
    }
    return crc;
}

// The reflected 0xA001 register a byte at a time, still without a table:
// the eight shifts of one byte fold into the byte's parity and two shifts.
quint16 reflectedA001(const uchar *data, int len, quint16 crc)
{
    for (int i = 0; i < len; ++i) {
        // Starting from a zero register, byte 0x01 gives x = 1 and parity 1, so the result is
        // 0xC001 ^ 0x40 ^ 0x80 = 0xC0C1.
        const unsigned x = (crc ^ data[i]) & 0xFFu;
        const unsigned parity = unsigned(__builtin_parity(x));
        crc = quint16((crc >> 8) ^ (0xC001u & (0u - parity)) ^ (x << 6) ^ (x << 7));
    }
    return crc;
}

const uchar *bytes(const QByteArray &data)
{
    return reinterpret_cast<const uchar *>(data.constData());
}

} // namespace

quint32 crc32(const uchar *data, int len)
{
    return ~reflected<quint32>(data, len, 0xFFFFFFFFu, 0xEDB88320u);
}

quint16 crc16Ccitt(const uchar *data, int len)
{
    quint16 crc = 0xFFFF;
    for (int i = 0; i < len; ++i) {
        // Bits leave at the top here, so the byte enters the high half; the cast to 16 bits below
        // drops what is shifted out.
        crc ^= quint16(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = quint16((crc << 1) ^ (0x1021 & (0 - (crc >> 15))));
    }
    return crc;
}

quint16 crc16Dnp(const uchar *data, int len)
{
    const quint16 crc = quint16(~reflected<quint16>(data, len, 0, 0xA6BC));
    return quint16((crc << 8) | (crc >> 8));
}

quint16 crc16Modbus(const uchar *data, int len)
{
    return reflectedA001(data, len, 0xFFFF);
}

quint16 crc16Modbus(const QByteArray &data)
{
    return crc16Modbus(bytes(data), data.size());
}

quint16 crc16Arc(const uchar *data, int len)
{
    // With a zero start, leading zero bytes leave the register at 0 and do not change the result.
    return reflectedA001(data, len, 0);
}

quint16 crc16Arc(const QByteArray &data)
{
    return crc16Arc(bytes(data), data.size());
}

quint8 crc8(const uchar *data, int len)
{
    return reflected<quint8>(data, len, 0xFF, 0xB8);
}

quint16 crc16Mcu(const uchar *data, int len)
{
    quint8 high = 0xFF;
    quint8 low = 0xFF;
    for (int i = 0; i < len; ++i) {
        quint8 t = low ^ data[i];
        t = quint8(t ^ (t << 4));
        // low comes first because it needs the old high. A single byte 0x00 gives t = 0x0F, low =
        // 0x87 and high = 0x0F, so 0x0F87.
        low = quint8((t << 3) ^ (t >> 4) ^ high);
        high = quint8(t ^ (t >> 5));
    }
    return quint16((high << 8) | low);
}

quint16 crc16Mcu(const QByteArray &data)
{
    return crc16Mcu(bytes(data), data.size());
}

qint32 checksumSum32(const uchar *data, int len)
{
    quint32 sum = 0;
    for (int i = 0; i < len; ++i)
        sum += data[i];
    return qint32(sum);
}

qint32 checksumXor(const uchar *data, int len)
{
    qint32 x = 0;
    for (int i = 0; i < len; ++i)
        x ^= data[i];
    return x;
}

quint8 checksumSum8(const uchar *data, int len)
{
    return quint8(checksumSum32(data, len));
}

quint8 checksumXor8(const uchar *data, int len)
{
    return quint8(checksumXor(data, len));
}

quint16 crc16Reflected8005(const QByteArray &data)
{
    // 0x8005 goes in unreversed, so results differ from crc16Modbus, whose 0xA001 is the same
    // polynomial with its bits reversed.
    return reflected<quint16>(bytes(data), data.size(), 0xFFFF, 0x8005);
}

quint16 crc16PairShift(const uchar *data, int len)
{
    quint16 crc = 0;
    quint8 previous = 0;
    for (int i = 0; i < len; ++i) {
        // The register shifts once per byte, not eight times. Bytes 01 02 give 0x0001, then 0x0002
        // ^ 0x0102 = 0x0100, returned swapped as 0x0001.
        crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x8005) : quint16(crc << 1);
        crc ^= quint16((previous << 8) | data[i]);
        previous = data[i];
    }
    return quint16((crc << 8) | (crc >> 8));
}
