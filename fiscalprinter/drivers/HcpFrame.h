#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The HCP printers' byte frames and the numbers inside them: request
// frames closed by a 16-bit byte sum, the reply frame reader, and the
// little-endian number forms of the command data. Plain functions without
// the printer, so the reply reading can be fuzzed.
namespace HcpFrame {

constexpr uchar ACK = 0x06;
constexpr uchar NAK = 0x15;
constexpr uchar WAIT = 0x08;
// The reply code of a status reply; its one data byte is the error code.
constexpr uchar STATUS = 0x7F;
// The print-text command carries a 0x00 ahead of its code.
constexpr uchar PRINT_TEXT = 0x1A;

// Sum of the bytes as unsigned values, modulo 65536.
quint16 sum(const QByteArray &bytes);
// The frame of a request: start byte, LEN (low 8 bits), [0x00], code,
// data, the sum from LEN on, high byte first.
QByteArray request(uchar code, const QByteArray &data);

// Number forms of the command data, least significant byte first.
QByteArray le32(qint64 value);
QByteArray le64(qint64 value);
// Amounts in hundredths, quantities in thousandths, halves rounded up.
qint64 scaled(double value, int factor);
QByteArray amount(double value);
QByteArray quantity(double value);
// Milliseconds from 2000-01-01T00:00:00 local time.
QByteArray pointInTime(const QDateTime &at);
// The item record of the programming command.
QByteArray itemRecord(int fiscalId, const QString &name, int taxGroup, double price);
// The payment kind byte of a receipt payment type.
char paymentKind(int type);

// The five tax rates of a tax-rate reply, in per cent; false when the
// reply is shorter than the ten bytes they take.
bool taxRates(const QByteArray &data, QList<double> *rates);
// The number form back: unsigned 32-bit from four bytes at `offset`.
bool readLe32(const QByteArray &data, int offset, quint32 *value);

// Collects one reply frame from the bytes that follow a start byte.
class Reader
{
public:
    enum Event {
        Pending,   // byte taken, frame not complete
        Complete,  // a frame with a right sum: code() and data()
        BadSum,    // a complete frame with a wrong sum; dropped
        Oversized, // a length field beyond maxData; dropped
    };

    // Longest reply data accepted; the two-byte length allows far more.
    static constexpr int maxData = 4096;

    // True while a frame is being collected (a start byte was seen).
    bool inFrame() const { return m_headerLength > 0; }
    // Starts a frame at its start byte: 0x02 one length byte, 0x01 two.
    void start(uchar startByte);
    Event take(uchar byte);
    void reset();

    uchar code() const { return m_code; }
    QByteArray data() const { return m_data; }

private:
    QByteArray m_buffer;
    int m_headerLength = 0;
    int m_expected = -1;
    uchar m_code = 0;
    QByteArray m_data;
};

} // namespace HcpFrame
