#pragma once

#include "CachedModel.h"
#include "FiscalClosure.h"

#include <QDateTime>

// The newest fiscal periods (at most 500, newest first) and the place where
// periods are opened, updated and closed: the point-of-sale core opens one
// with a deposit and records withdrawals, the fiscal printers' X report
// updates the open one and their Z report closes it and starts the next.
// Registered at "/fp-closure-model".
class FiscalClosureModel : public CachedModel<FiscalClosure>
{
    Q_OBJECT

public:
    explicit FiscalClosureModel(QObject *parent = nullptr);
    ~FiscalClosureModel() override;

    static FiscalClosureModel *instance();
    void load();
    // Row 0, the newest period; null without periods.
    FiscalClosure *newest() const;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    // The Z report: the newest period takes the report's total and number
    // and closes now; a new period starts at that moment.
    void closeCurrent(double total, int number);
    // The X report: its total becomes the newest period's, saved at once.
    void updateCurrent(double amount);
    // The newest period's id, 0 without one; no day check.
    int currentId();
    // Opens a period at `from` with a deposit; on the day of the newest
    // period only its deposit changes. False when a row was not stored (the
    // caller's transaction then goes back, and load() reads what is kept).
    bool startPeriod(double deposit, QDateTime from);
    // Adds a withdrawal to the newest period, opening one after a closed
    // period first. False as startPeriod, and without any period.
    bool stopPeriod(double withdraw, QDateTime from);
    // The period documents belong to now: the newest one when it started
    // today or is closed; an open period of an earlier day is closed now and
    // the answer is null.
    FiscalClosure *current();

private:
    // A new period row of this installation's company and store.
    FiscalClosure *newPeriod(const QDateTime &from) const;
    void rowChanged();
};
