#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// What the file-exchange driver writes into its request files and reads
// from the answer files of the outside fiscal printer program. Plain
// functions without the printer, so the answer reading can be fuzzed.
namespace FLinkFormat {

// One request line: code letter, device id, the fixed filler and the data.
QByteArray commandLine(char code, const QString &fpid, const QByteArray &data);
// "yyyy.MM.dd_HH.mm.ss_" + code letter + counter.
QString baseName(const QDateTime &at, char code, int counter);

// The program's printer takes Windows-1250 for the national letters.
QByteArray toPrinter(QByteArray data);
QByteArray fromPrinter(QByteArray data);

// Decimal text with a point and without grouping.
QByteArray number(double value, int decimals);

// One answer line: the status before the first ";" and the rest after it.
struct Answer
{
    QByteArray line;
    QByteArray status;
    QByteArray rest;
    // The status ends with "Ok".
    bool ok = false;
    // The status's first letter, 0 for an empty status.
    char letter = 0;
};
Answer parse(const QByteArray &line);

// The day's figures of a report answer: the rest split at commas. The
// turnover is (field 2 - field 6) / 100, the Z number field 0 read as a
// 64-bit value. False when there are too few fields or a figure is not a
// number.
struct ReportFigures
{
    double total = 0;
    qint64 number = 0;
};
bool reportFigures(const QByteArray &rest, ReportFigures *figures);

// An item read back ("ReadArticle;id;name;price;...;group;..."). Only the
// id is given when the answer carries nine fields or fewer.
struct Article
{
    int id = 0;
    QString name;
    double price = 0;
    int group = 0;
};
bool article(const QByteArray &rest, Article *item);

// "LastReceiptNumber;n": the number of the receipt just printed.
bool receiptNumber(const QByteArray &rest, int *number);

// The fiscal id in field 7 of an item programming answer that repeats the
// command's data.
bool programmedId(const QByteArray &rest, int *id);

} // namespace FLinkFormat
