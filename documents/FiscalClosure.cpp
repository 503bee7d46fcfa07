/*
 * Wraps one fiscal period's row in typed getters and setters over the values kept by Record. The
 * setters change only the row in memory; FiscalClosureModel calls dbSave() afterwards to store it.
 */
#include "FiscalClosure.h"

FiscalClosure::FiscalClosure()
{
    m_tableName = QStringLiteral("fiscal_closure");
}

FiscalClosure::~FiscalClosure() = default;

namespace {
// Drops the fraction of a second, so 12:00:00.750 becomes 12:00:00. An invalid time becomes a null
// value, which reads back as invalid; for closed_at that means the period counts as open.
QVariant wholeSeconds(const QDateTime &at)
{
    if (!at.isValid())
        return QVariant();
    return QDateTime::fromSecsSinceEpoch(at.toSecsSinceEpoch(), Qt::LocalTime);
}
}

QDateTime FiscalClosure::startedAt() const
{
    return value(QStringLiteral("started_at")).toDateTime();
}

QDateTime FiscalClosure::closedAt() const
{
    return value(QStringLiteral("closed_at")).toDateTime();
}

void FiscalClosure::setStartedAt(const QDateTime &at)
{
    setValue(QStringLiteral("started_at"), wholeSeconds(at));
}

void FiscalClosure::setClosedAt(const QDateTime &at)
{
    setValue(QStringLiteral("closed_at"), wholeSeconds(at));
}

double FiscalClosure::total() const
{
    return value(QStringLiteral("total")).toDouble();
}

double FiscalClosure::deposit() const
{
    return value(QStringLiteral("deposit")).toDouble();
}

double FiscalClosure::residual() const
{
    return value(QStringLiteral("residual")).toDouble();
}

double FiscalClosure::withdrawal() const
{
    return value(QStringLiteral("withdrawal")).toDouble();
}

void FiscalClosure::setTotal(double total)
{
    setValue(QStringLiteral("total"), total);
}

void FiscalClosure::setDeposit(double deposit)
{
    setValue(QStringLiteral("deposit"), deposit);
}

void FiscalClosure::setResidual(double residual)
{
    setValue(QStringLiteral("residual"), residual);
}

void FiscalClosure::setWithdrawal(double withdrawal)
{
    setValue(QStringLiteral("withdrawal"), withdrawal);
}

void FiscalClosure::setCompanyId(int id)
{
    setValue(QStringLiteral("company_id"), id);
}

void FiscalClosure::setSupplierId(int id)
{
    setValue(QStringLiteral("supplier_id"), id);
}

// Holds either the opening date as yyyy-MM-dd, set when the model prepares a period, or the report
// number that closeCurrent() puts in its place, so it cannot be parsed as one fixed format.
QString FiscalClosure::closure() const
{
    return value(QStringLiteral("closure")).toString();
}

void FiscalClosure::setClosure(const QString &closure)
{
    setValue(QStringLiteral("closure"), closure.isEmpty() ? QVariant() : QVariant(closure));
}

// With a total of 500, a residual of 100 and a withdrawal of 200 this gives 400. The deposit is
// not part of the sum.
double FiscalClosure::carriedOver() const
{
    return total() + residual() - withdrawal();
}

QString FiscalClosure::description() const
{
    return QStringLiteral("id: ") + QString::number(id()) + QStringLiteral(" (") + closure() + QStringLiteral(")\n")
        + QString::number(total(), 'f', 2);
}
