/*
 * Works out how much cash a deposit or withdrawal moves on the device and in which direction, and
 * turns that move into a text reference and back. forDocument builds the move from the document
 * and, for a deposit, from the period's stored one. The printer's cashReference writes it out with
 * the device's totals; findCash later reads it back and compares those totals with the current
 * ones.
 */
#include "CashMove.h"

#include "Decimal.h"
#include "Document.h"
#include "Fiscal.h"
#include "FiscalClosureModel.h"
#include "TimeSource.h"

#include <QDateTime>
#include <QStringList>

namespace {
const QString cashTag = QStringLiteral("cash");
const QString noneTag = QStringLiteral("none");
const QString inTag = QStringLiteral("in");
const QString outTag = QStringLiteral("out");

// The size of an amount of two decimals that fits the period's
// decimal(10,2): the double carries it exactly enough to round to the
// hundredth.
qint64 hundredthsOf(const Decimal &amount)
{
    return qRound64(amount.abs().toDouble() * 100);
}
} // namespace

bool CashMove::forDocument(Document *document, int kind, CashMove *move, QString *error)
{
    *move = CashMove();
    Fiscal *row = document ? document->fiscal() : nullptr;
    const Decimal amount = Decimal::fromDouble(row ? row->amount() : 0.0).rounded(2);
    if (kind != 1) {
        // A withdrawal adds to the period's: it pays out what it says.
        move->m_direction = Out;
        move->m_hundredths = hundredthsOf(amount);
        return true;
    }
    double registered = 0;
    const QDateTime at = row && row->issueDate().isValid() ? row->issueDate() : TimeSource::now();
    const int periodId = document ? document->fiscalClosureId() : 0;
    // On failure the move stays None with zero hundredths, which looks like an equal deposit, so
    // callers must test the result first.
    if (!FiscalClosureModel::instance()->storedDeposit(periodId, at, &registered, error))
        return false;
    // Both sides are rounded to two places, so stray binary digits cannot pass for a difference. A
    // deposit of 150.00 against a registered 200.00 gives -50.00: Out, 5000 hundredths.
    const Decimal difference = amount - Decimal::fromDouble(registered).rounded(2);
    move->m_direction = difference.isZero() ? None : (difference.sign() > 0 ? In : Out);
    move->m_hundredths = hundredthsOf(difference);
    return true;
}

bool CashMove::fromReference(const QString &reference, int kind, CashMove *move, qint64 *cashIn, qint64 *cashOut)
{
    *move = CashMove();
    *cashIn = 0;
    *cashOut = 0;
    const QStringList fields = reference.split(QLatin1Char(';'));
    if (fields.value(0) != cashTag)
        return false;
    if (fields.size() == 2 && fields.at(1) == noneTag)
        return true;
    if (fields.size() != 4 && fields.size() != 5)
        return false;
    bool inKnown = false;
    bool outKnown = false;
    bool amountKnown = false;
    const qint64 in = fields.at(1).toLongLong(&inKnown);
    const qint64 out = fields.at(2).toLongLong(&outKnown);
    const qint64 hundredths = fields.at(3).toLongLong(&amountKnown);
    // The direction carries the sign, so a negative size means a malformed reference.
    if (!inKnown || !outKnown || !amountKnown || hundredths < 0)
        return false;
    Direction direction = kind == 1 ? In : Out;
    if (fields.size() == 5) {
        if (fields.at(4) == inTag)
            direction = In;
        else if (fields.at(4) == outTag)
            direction = Out;
        else
            return false;
    }
    // Set only after every check, so a rejected reference leaves an empty move and zero totals.
    move->m_direction = direction;
    move->m_hundredths = hundredths;
    *cashIn = in;
    *cashOut = out;
    return true;
}

QString CashMove::reference(qint64 cashIn, qint64 cashOut) const
{
    if (m_direction == None)
        return cashTag + QLatin1Char(';') + noneTag;
    // In with 5000 hundredths and totals 10000 and 2000 gives "cash;10000;2000;5000;in".
    return QStringLiteral("%1;%2;%3;%4;%5")
        .arg(cashTag)
        .arg(cashIn)
        .arg(cashOut)
        .arg(m_hundredths)
        .arg(m_direction == In ? inTag : outTag);
}
