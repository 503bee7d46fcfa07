#pragma once

#include <QByteArray>
#include <QString>

// Number and text forms of QUORION commands. Sales, deposits and the
// clock are typed in as key presses: each character becomes ";" and a
// decimal key code.
namespace QuorionText {

// The decimal text of the number, each character its character code.
QString keyPress(int number);
// Fixed notation with `round` decimals, trailing zeros and a bare point
// dropped; the point is key 29.
QString keyPress(double number, int round = 2);
// Each character its code when below 256, else 0.
QString keyPress(const QString &number);

// Amounts and prices with two decimals and a decimal comma: 12,50.
QString amount(double value);
// A percentage with two decimals and no point: 12.5 % is 1250.
QString percent(double value);
// A free text between double quotes, made safe to stand in one field.
QString quoted(const QString &text);

} // namespace QuorionText
