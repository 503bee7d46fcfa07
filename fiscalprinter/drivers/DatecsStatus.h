#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The meaning of the six status bytes that come with every reply. An
// entry's key is the byte number times 8 plus the bit number.
class DatecsStatus
{
public:
    enum Key {
        SyntaxError = 0,
        InvalidCommand = 1,
        ClockNotSet = 2,
        GeneralError = 5,
        CommandNotAllowed = 9,
        CoverOpen = 13,
        NoPaper = 16,
        FiscalReceiptOpen = 19,
        NonFiscalReceiptOpen = 21,
    };

    // Every declared entry with its display text, in key order.
    static const QList<QPair<int, QString>> &entries();
    // The text of a declared key; empty for one that is not declared.
    static QString text(int key);
    // The bit of a key in a status (missing bytes count as 0).
    static bool bit(const QByteArray &status, int key);
};
