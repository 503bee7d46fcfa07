#pragma once

#include <QByteArray>
#include <QtGlobal>

// Check values of the device protocols. Every function is pure and works
// bit by bit on the stack (no tables, no allocation). A length of zero or
// less never reads memory and returns the value an empty input gives.

quint32 crc32(const uchar *data, int len);
quint16 crc16Ccitt(const uchar *data, int len);
// The result has its two bytes exchanged, so a frame that stores it high
// byte first carries the check low byte first, as DNP transmits it.
quint16 crc16Dnp(const uchar *data, int len);
quint16 crc16Modbus(const uchar *data, int len);
quint16 crc16Modbus(const QByteArray &data);
quint16 crc16Arc(const uchar *data, int len);
quint16 crc16Arc(const QByteArray &data);
quint8 crc8(const uchar *data, int len);
quint16 crc16Mcu(const uchar *data, int len);
quint16 crc16Mcu(const QByteArray &data);
qint32 checksumSum32(const uchar *data, int len);
qint32 checksumXor(const uchar *data, int len);
quint8 checksumSum8(const uchar *data, int len);
quint8 checksumXor8(const uchar *data, int len);
quint16 crc16Reflected8005(const QByteArray &data);
quint16 crc16PairShift(const uchar *data, int len);
