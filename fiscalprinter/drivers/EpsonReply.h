#pragma once


#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Readers of the Epson TM-T81F's reply data. Each checks that the data
// hold the fields it reads before it reads them.
namespace EpsonReply {

// A flag reply: exactly FF FF (yes) or 00 00 (no).
bool isYes(const QByteArray &data);
bool isNo(const QByteArray &data);

// The field's bytes as hexadecimal digits read as a number; 0 when the
// value does not fit a signed 32-bit integer or the data end before it.
qint64 number(const QByteArray &data, int offset, int size);
double amount(const QByteArray &data, int offset, int size = 5);

// Texts of the error reply (0x6F) and of the receipt status error codes.
QString errorText(int code);
QString receiptErrorText(int code);
// Out of paper and display not connected: the command waits, not fails.
bool errorHolds(int code);

struct ReceiptStatus {
    int error = 0;
    bool open = false;
    bool closed = false;
    int lastCommand = 0;
    double amount = 0;
    int lastReceipt = 0;
    QString report; // the lines of the debug log
};
constexpr int ReceiptStatusSize = 41;
bool receiptStatus(const QByteArray &data, ReceiptStatus *status);

struct XInfo {
    double dayTurnover = 0;
    int zNumber = 0;
    QString report;
};
constexpr int XInfoSize = 197;
bool xInfo(const QByteArray &data, XInfo *info);

// The item reply; false when the device does not know the item (two data
// bytes or fewer). Missing trailing bytes read as 0, the tax group as 255.
struct Item {
    int first = 0;
    int second = 0;
    double quantity = 0;
    double price = 0;
    int taxGroup = -1;
    QString name;
    double stock = 0;
};
bool item(const QByteArray &data, int nameSize, Item *item);

// Exactly six rates and six unused bytes.
bool taxRates(const QByteArray &data, QList<double> *rates);

// Minute, hour, day, month, year in BCD, a spare byte, the summer time flag.
bool dateTime(const QByteArray &data, QDateTime *when, bool *summer);

// Operator reply: line, name in 16 bytes, id; false when shorter than 20.
bool operatorInfo(const QByteArray &data, int *line, QString *name, int *id);

} // namespace EpsonReply
