#pragma once

#include <QString>

// Check digit of an EAN-13 whose first twelve digits are given, so weighted
// barcodes in tests are the ones a scale label would print.
QChar ean13CheckDigit(const QString &twelveDigits);
QString ean13(const QString &twelveDigits);
