#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Readers of what a QUORION register sends back: the status block that
// answers a command, and the data lines collected for a question. Plain
// functions without the printer, so they can be fuzzed.
namespace QuorionReply {

// A status block (first byte 0x06), each field only as far as the block
// holds it.
struct Status
{
    int error = 0;
    // Status entries in table order: key, display text, value.
    struct Entry {
        int key;
        QString text;
        QVariant value;
    };
    QList<Entry> entries;
    // Receipt state: "R" nothing open, "O" a fiscal receipt, "N" a
    // non-fiscal block; empty when the block does not hold it.
    QString state;
    bool hasSerial = false;
    QString serial;
    bool hasClock = false;
    // Invalid when the device's time cannot be read.
    QDateTime deviceTime;
    bool hasExtended = false;
    QList<int> extended;
    // Bytes 11 to 14, big-endian; 0 when absent or beyond a signed int.
    int receiptNumber = 0;
};
Status status(const QByteArray &block);
// Display texts of the entries: the fixed ones and the extended 50..63.
QString entryText(int key);

// The register's error texts by code.
QList<QPair<int, const char *>> errorTexts();

// A tax rate answer: the group index (byte 5 minus 1) and the rate in
// hundredths of a per cent (bytes 33 to 35, little-endian).
bool taxRate(const QByteArray &buffer, int *index, double *percent);

// An item record read back: id, name between quotes, tax group from 1,
// price with a decimal comma.
struct Item
{
    int id = 0;
    QString name;
    int taxGroup = 0;
    double price = 0;
};
bool item(const QByteArray &buffer, Item *out);

// The turnover (field 8) of the system report's line "1;1;1;1;1;...".
// False when no such line holds enough fields or a readable number.
bool turnover(const QByteArray &buffer, double *amount, bool *lineFound);

} // namespace QuorionReply
