/*
 * Computes the check digit of an EAN-13 barcode and appends it to the twelve digits given.
 */
#include "RetailFixture.h"

QChar ean13CheckDigit(const QString &twelveDigits)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelveDigits.at(i).digitValue() * (i % 2 ? 3 : 1);
    // The outer modulo covers a sum ending in 0, where 10 - 0 would not be one digit.
    return QChar('0' + (10 - sum % 10) % 10);
}

QString ean13(const QString &twelveDigits)
{
    return twelveDigits + ean13CheckDigit(twelveDigits);
}
