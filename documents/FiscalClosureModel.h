#pragma once

#include "CachedModel.h"
#include "FiscalClosure.h"

#include <QDateTime>

#include <functional>

class QSqlDatabase;

// The newest fiscal periods (at most 500, newest first) and the place where
// periods are opened, updated and closed: the point-of-sale core opens one
// with a deposit and records withdrawals, the fiscal printers' X report
// updates the open one and their Z report closes it and starts the next.
// Registered at "/fp-closure-model".
//
// The deposit, the withdrawal and the total are shared by every till of a
// database: they change in the table, inside the transaction of the
// document that brings them, and the rows here only show what the table
// holds. After such a commit the rows are read back; when that read fails
// the model is stale and reads them again at its next use, so no figure the
// table does not hold is ever written back from here.
class FiscalClosureModel : public CachedModel<FiscalClosure>
{
    Q_OBJECT

public:
    explicit FiscalClosureModel(QObject *parent = nullptr);
    ~FiscalClosureModel() override;

    static FiscalClosureModel *instance();
    // Reads the newest periods; rows already shown are updated in place
    // (their pending changes kept), so a pointer taken earlier stays valid.
    // False, and the model stale, when the table could not be read.
    bool load();
    // Row 0, the newest period; null without periods.
    FiscalClosure *newest() const;

    // --- what the table holds, after another connection changed it
    bool isStale() const { return m_stale; }
    void markStale() { m_stale = true; }
    bool reloadIfStale();
    // One period read back after a commit that changed it; the model turns
    // stale when the read fails.
    void refreshRow(int id);

    // --- period changes inside the caller's transaction (on `db`): they
    // touch the table only; the caller reads back (load) after its commit.
    // Each locks the period row first (the newest one read FOR UPDATE, or
    // the deposit's period by its update): a transaction that names the
    // period through a key before (a document's fiscal_closure_id) holds a
    // shared lock on the row, and two tills that then both ask for it
    // deadlock. So a caller makes the change before anything else that
    // touches the period. Each answers the period's id, 0 with the reason
    // in error.
    // The period of `from`'s day: the newest one when it started that day
    // (kept as it is), else a new one with deposit 0 after the newest is
    // closed at `from`.
    int openIn(const QSqlDatabase &db, const QDateTime &from, QString *error);
    // The period's deposit becomes `deposit` (set, never added: a deposit
    // registered again counts once); periodId 0 is the period of `from`'s
    // day, opened when needed.
    int depositIn(const QSqlDatabase &db, int periodId, double deposit, const QDateTime &from, QString *error);
    // The newest period's withdrawal grows by `withdraw` (relative update);
    // after a closed period a new one is opened first, in the same
    // transaction.
    int withdrawalIn(const QSqlDatabase &db, double withdraw, const QDateTime &from, QString *error);

    // Whether the table holds any period; false with the reason in error
    // also when it could not be read. A withdrawal needs one.
    bool hasPeriod(QString *error);
    // The deposit the table holds for the period a deposit goes into (as
    // depositIn chooses it): periodId, or without one the newest period
    // when it started on from's day; a period still to be opened holds
    // none (0). Read on the calling thread's connection; false with the
    // reason in error when it could not be read or the period is gone.
    bool storedDeposit(int periodId, const QDateTime &from, double *deposit, QString *error) const;

    // --- the same, each in a transaction of its own
    // Opens (or keeps) the period of from's day with deposit 0, stored at
    // once. Its id, 0 when nothing was stored (the reason in error).
    int openPeriod(const QDateTime &from, QString *error = nullptr);
    bool setDeposit(int periodId, double deposit, QString *error = nullptr);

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
    // period only its deposit changes. False when it was not stored.
    bool startPeriod(double deposit, QDateTime from);
    // Adds a withdrawal to the newest period, opening one after a closed
    // period first. False when it was not stored, and without any period.
    bool stopPeriod(double withdraw, QDateTime from);
    // The period documents belong to now: the newest one when it started
    // today or is closed; an open period of an earlier day is closed now and
    // the answer is null.
    FiscalClosure *current();

private:
    // A new period row of this installation's company and store.
    FiscalClosure *newPeriod(const QDateTime &from) const;
    // The newest row as the table holds it, locked for this transaction
    // where the engine locks rows; null without rows or when the read
    // failed (then error is set).
    FiscalClosure *newestIn(const QSqlDatabase &db, QString *error) const;
    // One change of the table in a transaction of its own, the rows read
    // back after it; `what` leads the reason of a failed commit. A change
    // the server took back for a lock is made again.
    bool inOwnTransaction(const std::function<bool(const QSqlDatabase &, QString *)> &change, const QString &what,
                          QString *reason);
    // Rows read from the table take the place of the shown ones of their id.
    void mergeRows(const QList<FiscalClosure *> &loaded, bool whole);
    void rowChanged();

    bool m_stale = false;
};
