#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The text of the HRS line protocol, apart from any socket or printer: a
// stream cut into requests at 0x04, a request read into its header fields
// (split at 0x1C) and record lines (split at "|"), the records of a receipt
// read and checked field by field, and the answer frame.
namespace HrsRequest {

constexpr char endOfRequest = 0x04;
constexpr char fieldSeparator = 0x1C;
// Bytes that may wait for their 0x04; more is no request of this protocol.
constexpr int maxRequestSize = 1024 * 1024;

// Collects a byte stream and hands out the complete requests.
class Stream
{
public:
    // The requests completed by `data`, without their 0x04. An unfinished
    // request that outgrows maxRequestSize is dropped (*dropped set).
    QList<QByteArray> take(const QByteArray &data, bool *dropped = nullptr);
    void clear() { m_buffer.clear(); }
    int waiting() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
};

struct Request
{
    QStringList header;         // the first line, trimmed, split at 0x1C
    QList<QStringList> records; // every further non-empty line, trimmed, split at "|"

    // A header field, empty when the header is shorter.
    QString field(int index) const { return header.value(index); }
};

Request parse(const QByteArray &data);

struct Sale
{
    int itemId = 0;
    QString name;
    double quantity = 0;
    double amount = 0; // the line's amount; the unit price is amount / quantity
    int taxGroup = 0;
};

struct Payment
{
    int type = 0; // the fiscal payment type, counted from 0
    double amount = 0;
    QString name;
};

// The tax group index of a hexadecimal tax mask: 0 for 0 or bit 7 set,
// else the shifts that bring the highest bit set up to bit 7.
int taxGroupOfMask(const QString &mask);

// Each reads one record; false with the reason in *error when a field it
// needs is missing or no number.
bool readSale(const QStringList &fields, Sale *sale, QString *error);
bool readDiscount(const QStringList &fields, double *value, QString *error);
bool readPayment(const QStringList &fields, Payment *payment, QString *error);

// An answer frame: the code, 0x1C, the message in UTF-8, 0x04. Code 0 is
// always "OK"; an empty message is "NEPOZNATA GRESKA".
QByteArray answer(int code, const QString &message);

} // namespace HrsRequest
