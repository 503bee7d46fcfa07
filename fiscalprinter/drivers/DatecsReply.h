#pragma once

#include <QByteArray>
#include <QList>

// Reads the data of the device's replies. Each reader takes the reply
// data as they came and never assumes a field is there: a short or
// garbled reply gives the "not valid" result, not a read past its end.
// Amounts travel as integers in hundredths.
class DatecsReply
{
public:
    static QList<QByteArray> fields(const QByteArray &data);
    static double hundredths(const QByteArray &field, bool *ok = nullptr);

    // Close of a fiscal receipt: the receipt number (field 1), or 0 when
    // the reply carries no positive number there.
    static int receiptNumber(const QByteArray &data);

    // Open of a fiscal receipt: operator and receipt counters; invalid for
    // empty data (the device refused to open).
    struct Opened {
        bool valid = false;
        QByteArray operatorField;
        QByteArray receiptField;
    };
    static Opened opened(const QByteArray &data);

    // Payment: the state letter and the amount that follows it.
    struct Payment {
        char state = 0;
        double amount = 0;
    };
    static Payment payment(const QByteArray &data);

    // X report information: the amounts by tax group, group A first.
    static QList<qint64> taxGroupAmounts(const QByteArray &data);

    // X or Z report: the report number and the day's total.
    struct Report {
        bool valid = false;
        int number = 0;
        double total = 0;
    };
    static Report report(const QByteArray &data);

    // Cash in or out: accepted with the device's three cash figures.
    struct Cash {
        bool accepted = false;
        bool valid = false;
        double cash = 0;
        double in = 0;
        double out = 0;
    };
    static Cash cash(const QByteArray &data);

    // Fiscal transaction status ("T"): whether a fiscal receipt is open
    // (field 0), the open receipt's amount and what is paid of it (fields 2
    // and 3, hundredths), and the number of the last fiscal receipt (field
    // 4), which older firmware leaves out (number 0).
    struct Transaction {
        bool valid = false;
        bool open = false;
        bool amountsKnown = false;
        qint64 amount = 0;
        qint64 paid = 0;
        int lastReceipt = 0;
    };
    static Transaction transaction(const QByteArray &data);

    // Information on a receipt left open in the device.
    struct OpenReceipt {
        bool open = false;
        double total = 0;
    };
    static OpenReceipt openReceipt(const QByteArray &data);

    static QList<double> taxRates(const QByteArray &data);

    // The operator name as the device holds it (device bytes).
    static QByteArray operatorName(const QByteArray &data);

    // Item record of the Latin models: tax group, price and name bytes.
    struct Item {
        bool found = false;
        int taxGroup = 0;
        double price = 0;
        QByteArray name;
    };
    static Item item(const QByteArray &data);

    // A journal line, or nothing when the journal has no more.
    static bool journalLine(const QByteArray &data, QByteArray *line);

    // The first byte of the data, 0 for empty data.
    static char first(const QByteArray &data) { return data.isEmpty() ? 0 : data.at(0); }
};
