#pragma once

#include <QString>

// Amounts typed by a cashier: a decimal comma reads as a point, blanks
// around the number are dropped, and anything else is no number (never a
// silent 0).
namespace AmountText {
bool parse(const QString &text, double *amount);
}
