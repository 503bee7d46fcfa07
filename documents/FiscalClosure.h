#pragma once

#include "Record.h"

#include <QDateTime>

// One fiscal period (table "fiscal_closure"), as a rule one day: opened with
// the cash deposited, collecting the sales total and the cash taken out,
// closed by the fiscal printer's daily report or when the next day begins.
// Open while `closed_at` is NULL.
class FiscalClosure : public Record
{
public:
    FiscalClosure();
    ~FiscalClosure() override;

    QDateTime startedAt() const;
    QDateTime closedAt() const;
    // Both store the moment cut to whole seconds, in local time.
    void setStartedAt(const QDateTime &at);
    void setClosedAt(const QDateTime &at);
    bool isOpen() const { return !closedAt().isValid(); }

    double total() const;
    double deposit() const;
    double residual() const;
    double withdrawal() const;
    void setTotal(double total);
    void setDeposit(double deposit);
    void setResidual(double residual);
    void setWithdrawal(double withdrawal);
    // Stored unchanged: 0 stays 0.
    void setCompanyId(int id);
    void setSupplierId(int id);
    QString closure() const;
    // An empty text stores NULL.
    void setClosure(const QString &closure);

    // What the period carries into the next one: total + residual − withdrawal.
    double carriedOver() const;
    // "id: 12 (2024-03-01)" and, on the next line, the total with 2 decimals.
    QString description() const;
};
