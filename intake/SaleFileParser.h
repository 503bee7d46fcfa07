#pragma once

#include "Payment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class Receipt;

// Reads the lines of a sale file into a receipt: item lines (added, or
// taken back with a negative quantity), free texts, payments, the cashier;
// end markers and footers are only logged. A line whose item or payment
// cannot be printed as written makes the whole file unprintable.
class SaleFileParser
{
public:
    explicit SaleFileParser(Receipt *receipt);

    // Clears the receipt and reads the file's content into it; false (with
    // the reason in error()) when the file must not be printed.
    bool read(const QByteArray &content);
    QString error() const { return m_error; }

private:
    bool parseLine(const QStringList &fields);
    bool itemLine(const QStringList &fields);
    bool payment(const QStringList &fields, int fiscalType);
    bool fail(const QString &error);

    Receipt *m_receipt;
    QList<Payment> m_payments;
    QString m_error;
};
