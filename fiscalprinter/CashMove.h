#pragma once

#include <QString>
#include <QtGlobal>

class Document;

// The cash a cash document moves on a fiscal device, in hundredths.
//
// A withdrawal pays its amount out, as the period adds it up. A deposit is
// different: the day's period holds one deposit, which a deposit made
// again the same day replaces ("Ispravka depozita"), while the device adds
// up every cash-in it is given. So a deposit moves only the difference to
// what the device registered for the period (the period's deposit as
// stored, which counts only once the device took it): in when larger, out
// when smaller, and nothing when equal.
//
// The move travels with the reference stored while the document is under
// way, "cash;<cash in>;<cash out>;<hundredths>;in|out" with the device's
// totals before it, or "cash;none" when nothing goes to the device: a
// settlement after a lost answer knows what to look for on the device
// whichever way the cash went.
class CashMove
{
public:
    enum Direction { None, In, Out };

    // The move of a cash document of fiscal kind 1 (deposit) or 2
    // (withdrawal). False, with the reason in error, when the period's
    // deposit could not be read: nothing is to be sent then.
    static bool forDocument(Document *document, int kind, CashMove *move, QString *error);
    // Read back from a stored reference, with the device's totals before
    // the move. A reference without a direction (four fields, stored by an
    // earlier version of the program) moved the document's whole amount in
    // its own direction. False for anything else.
    static bool fromReference(const QString &reference, int kind, CashMove *move, qint64 *cashIn, qint64 *cashOut);

    QString reference(qint64 cashIn, qint64 cashOut) const;

    Direction direction() const { return m_direction; }
    qint64 hundredths() const { return m_hundredths; }
    // The amount as the driver's deposit() and withdraw() take it.
    double amount() const { return double(m_hundredths) / 100; }

private:
    Direction m_direction = None;
    qint64 m_hundredths = 0;
};
