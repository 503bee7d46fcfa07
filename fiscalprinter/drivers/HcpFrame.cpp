/*
 * Builds the request frames and number fields sent to the printer and picks reply frames out of
 * incoming bytes. Command data is put together with the number forms and then wrapped by
 * request(). On the way back, Reader::start() opens a frame at its start byte, take() is fed one
 * byte at a time, and code() and data() hold the reply once it returns Complete.
 */
#include "HcpFrame.h"

#include <QTime>

#include <cmath>

namespace HcpFrame {

quint16 sum(const QByteArray &bytes)
{
    quint32 total = 0;
    for (const char c : bytes)
        total += uchar(c);
    return quint16(total & 0xFFFF);
}

QByteArray request(uchar code, const QByteArray &data)
{
    QByteArray body;
    if (code == PRINT_TEXT)
        body.append('\0');
    body.append(char(code)).append(data);
    // The length is prepended before the sum is taken and the start byte after it, so the sum
    // covers LEN but not the start byte. Code 0x10 without data gives 02 01 10 00 11.
    body.prepend(char(body.size() & 0xFF));
    const quint16 total = sum(body);
    body.prepend(char(code == PRINT_TEXT ? 0x03 : 0x02));
    body.append(char(total >> 8)).append(char(total & 0xFF));
    return body;
}

QByteArray le32(qint64 value)
{
    QByteArray out(4, '\0');
    const quint32 v = quint32(value);
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

QByteArray le64(qint64 value)
{
    QByteArray out(8, '\0');
    const quint64 v = quint64(value);
    for (int i = 0; i < 8; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

qint64 scaled(double value, int factor)
{
    // The product of a decimal value carries binary noise (2.675 * 100 is
    // 267.49999...): it is cut at a millionth before the halves go up.
    const double product = std::round(value * factor * 1e6) / 1e6;
    // Halves go towards positive infinity: 267.5 gives 268, -267.5 gives -267.
    return qint64(std::floor(product + 0.5));
}

QByteArray amount(double value)
{
    return le32(scaled(value, 100));
}

QByteArray quantity(double value)
{
    return le32(scaled(value, 1000));
}

QByteArray pointInTime(const QDateTime &at)
{
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0), at.timeSpec());
    return le64(epoch.msecsTo(at));
}

QByteArray itemRecord(int fiscalId, const QString &name, int taxGroup, double price)
{
    QByteArray out = le32(quint32(fiscalId));
    out.append(QByteArray(8, char(0xFF)));
    out.append(name.toUtf8().left(30).trimmed());
    out.append('\0');
    // The tax group fills the high four bits: group 2 is sent as 0x20.
    out.append(char((taxGroup * 16) & 0xFF));
    out.append(amount(price));
    return out;
}

char paymentKind(int type)
{
    switch (type) {
    case 3: return 2;
    case 4: return 3;
    default: return 1;
    }
}

bool taxRates(const QByteArray &data, QList<double> *rates)
{
    if (data.size() < 10)
        return false;
    rates->clear();
    // Each rate is two bytes, low one first, in hundredths: D0 07 is 2000, so 20.00.
    for (int i = 0; i < 5; ++i)
        rates->append((uchar(data.at(2 * i)) + 256 * uchar(data.at(2 * i + 1))) / 100.0);
    return true;
}

bool readLe32(const QByteArray &data, int offset, quint32 *value)
{
    if (offset < 0 || data.size() < offset + 4)
        return false;
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uchar(data.at(offset + i));
    *value = v;
    return true;
}

// ------------------------------------------------------------ reader

void Reader::start(uchar startByte)
{
    m_buffer.clear();
    m_buffer.append(char(startByte));
    m_headerLength = startByte == 0x01 ? 2 : 1;
    m_expected = -1;
}

void Reader::reset()
{
    m_buffer.clear();
    m_headerLength = 0;
    m_expected = -1;
}

Reader::Event Reader::take(uchar byte)
{
    if (m_headerLength == 0)
        return Pending;
    m_buffer.append(char(byte));
    const int n = m_buffer.size();
    if (m_expected < 0) {
        if (n < m_headerLength + 1)
            return Pending;
        m_expected = uchar(m_buffer.at(1));
        if (m_headerLength == 2)
            m_expected += 256 * uchar(m_buffer.at(2));
        // The length counts the code, so a frame has at least one byte.
        if (m_expected > maxData + 1) {
            reset();
            return Oversized;
        }
        return Pending;
    }
    // Start byte, length field, counted bytes and two sum bytes make a whole frame: with one
    // length byte and a length of 1 that is 5 bytes.
    if (n <= m_expected + m_headerLength + 2)
        return Pending;
    const quint16 expectedSum = quint16(uchar(m_buffer.at(n - 2)) << 8 | uchar(m_buffer.at(n - 1)));
    // A length of 0 leaves no code byte, so such a frame counts as BadSum even when its sum
    // matches.
    const bool right = sum(m_buffer.mid(1, n - 3)) == expectedSum && m_expected > 0;
    if (right) {
        m_code = uchar(m_buffer.at(m_headerLength + 1));
        m_data = m_buffer.mid(m_headerLength + 2, n - 2 - (m_headerLength + 2));
    }
    // Comes after code and data are copied out, since it drops the buffer and m_headerLength.
    reset();
    return right ? Complete : BadSum;
}

} // namespace HcpFrame
