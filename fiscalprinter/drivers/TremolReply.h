#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// Readers of the data of Tremol replies. Each checks the number of its
// fields and their form before it reads them, and says when the data do
// not hold what it needs.
namespace TremolReply {

struct Item {
    int fiscalId = 0;
    QString name;
    double price = 0.0;
    int taxGroup = 0;
};
// Fields 0 to 3 are needed; field 10 carries the rest of a long name.
bool item(const QByteArray &data, Item *item);

struct Operator {
    int number = 0;
    QString name;
    QString password;
};
// Missing fields read as 0, "?" and the given default password.
Operator operatorInfo(const QByteArray &data, const QString &defaultPassword);

// Tax rates by group position ("21.00%;;7.00%": groups 0 and 2).
bool taxRates(const QByteArray &data, QList<QPair<int, double>> *rates);

// Turnover by tax group: empty fields count as 0.
bool sumByTax(const QByteArray &data, QList<QPair<int, double>> *groups, double *total);

// The number of the last Z report (field 2) and its date (field 4);
// false with 5 fields or fewer or a field 2 that is not a number.
bool zReportInfo(const QByteArray &data, int *number, QString *date);

// "dd-MM-yy HH:mm[:ss]"; a two-digit year is taken in this century.
bool dateTime(const QByteArray &data, QDateTime *when);

// The number of the last receipt.
bool receiptNumber(const QByteArray &data, int *number);

// Payment type names.
QStringList payments(const QByteArray &data);

} // namespace TremolReply
