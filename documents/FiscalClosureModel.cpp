/*
 * Shows the newest fiscal periods and records their opening, deposit, withdrawal and closing.
 * Changes take two paths. The functions ending in "In" work on freshly read rows inside the
 * caller's transaction and leave the shown rows alone, so load() or refreshRow() has to follow;
 * inOwnTransaction() wraps them and reloads. current(), updateCurrent() and closeCurrent() instead
 * change the newest shown row and save it directly. Both rely on the rows being sorted by
 * descending id, and m_stale records that a read failed and must be repeated.
 */
#include "FiscalClosureModel.h"

#include "Baza.h"
#include "ChildRows.h"
#include "Object.h"
#include "PosCoreInterface.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "StatementCache.h"
#include "TimeSource.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtAlgorithms>

#include <functional>
#include <memory>

namespace {
// The company and the store of this till, as the point-of-sale core keeps
// them (1 each without a core).
int companyId()
{
    return PosCoreInterface::homeCompanyId();
}

int storeId()
{
    return PosCoreInterface::homeStoreId();
}
} // namespace

FiscalClosureModel::FiscalClosureModel(QObject *parent)
    : CachedModel<FiscalClosure>(parent)
{
    setObjectName(QStringLiteral("FiscalClosureModel"));
    readOnly = true;
}

FiscalClosureModel::~FiscalClosureModel() = default;

FiscalClosureModel *FiscalClosureModel::instance()
{
    // Asked before shared(), which creates the model: afterwards it would exist in any case and
    // the first call could no longer be told from later ones.
    const bool created = !existing();
    FiscalClosureModel *model = shared<FiscalClosureModel>();
    if (created)
        Object::registerObject(QStringLiteral("/fp-closure-model"), model);
    return model;
}

// Reads the newest 500 periods and merges them into the shown rows. A failed read keeps the old
// rows and sets m_stale, so that reloadIfStale() or refreshRow() tries again.
bool FiscalClosureModel::load()
{
    qDebug() << objectName() << "Učitavanje fiskalnih izvjestaja...";
    QList<FiscalClosure *> loaded;
    QString error;
    if (!ChildRows::select(QStringLiteral("SELECT * FROM fiscal_closure ORDER BY id desc LIMIT 500"), {}, loaded,
                           &error)) {
        qCritical() << objectName() << "Greska ucitavanja fiskalnih izvjestaja iz baze" << error;
        m_stale = true;
        return false;
    }
    qDebug() << objectName() << "Model Reset, oldSize/newsize" << rowsById.size() << loaded.size();
    // The lambda holds `loaded` by reference, so it has to finish before this function returns.
    runOnModelThread([this, &loaded] { mergeRows(loaded, true); });
    m_stale = false;
    return true;
}

// Takes over the objects in `loaded`: each becomes a shown row or is deleted once its values are
// copied. With `whole` true, shown rows that were not read are dropped; with false they stay, and
// the read rows are only added or updated.
void FiscalClosureModel::mergeRows(const QList<FiscalClosure *> &loaded, bool whole)
{
    const QMap<int, Record *> read = ChildRows::byId(loaded);
    QMap<int, Record *> index = whole ? QMap<int, Record *>() : rowsById;
    // A period already shown keeps its existing object. The comparison of `ordered` with `rows`
    // below is by pointer and would otherwise find a difference after every read.
    for (auto it = read.constBegin(); it != read.constEnd(); ++it)
        index.insert(it.key(), rowsById.value(it.key(), it.value()));
    QList<Record *> ordered;
    // The map is sorted by ascending id, so walking it backwards puts the newest period in row 0,
    // where newest() expects it. With 7, 6 and 5 shown and 8 read, the result is 8, 7, 6, 5, which
    // differs from `rows` and resets the model.
    for (auto it = index.constEnd(); it != index.constBegin();) {
        --it;
        ordered.append(it.value());
    }

    // A sale, an X report or a withdrawal changes the figures of rows that
    // are already shown: they change in place, so a view keeps the period
    // its user chose (a combo box on a reset model falls back to row 0, and
    // the sales review would jump to the newest day after every sale).
    // Only a new or a vanished period resets the model.
    const bool sameRows = ordered == rows;
    if (!sameRows)
        beginResetModel();
    // Starts with every shown row on a whole read; the loop strikes out those read again, and what
    // remains has vanished from the result and is released.
    QList<Record *> gone = whole ? rows : QList<Record *>();
    for (auto it = read.constBegin(); it != read.constEnd(); ++it) {
        Record *shown = rowsById.value(it.key());
        if (shown) {
            // What the table holds, with what is still to be written on top.
            shown->restore(Record::Snapshot{it.value()->storedValues(), shown->pendingChanges(),
                                            shown->isModified() ? Record::Changed : Record::InStep});
            // The shown object now has the stored values, so the freshly read copy is no longer
            // needed.
            delete it.value();
            gone.removeAll(shown);
        } else {
            shown = it.value();
            shown->addObserver(this);
        }
    }
    // Replaced only after the loop, which needs the old map to tell shown periods from new ones.
    rowsById = index;
    rows = ordered;
    for (Record *row : qAsConst(gone))
        releaseRow(row);
    if (!sameRows) {
        endResetModel();
        return;
    }
    // Reached only when the row list is unchanged, so each period read has a place in `rows` and
    // indexOf() finds it.
    for (auto it = read.constBegin(); it != read.constEnd(); ++it) {
        const int row = rows.indexOf(rowsById.value(it.key()));
        emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    }
}

// True when the rows are usable: either the last read succeeded or the repeated one does.
bool FiscalClosureModel::reloadIfStale()
{
    return !m_stale || load();
}

// Brings one period up to date after a change made elsewhere, without reading the whole list. When
// the list is already stale a single row would not be enough, so everything is loaded. An id the
// table does not hold yields no rows and changes nothing.
void FiscalClosureModel::refreshRow(int id)
{
    if (m_stale) {
        load();
        return;
    }
    QList<FiscalClosure *> loaded;
    QString error;
    if (!ChildRows::select(QStringLiteral("SELECT * FROM fiscal_closure WHERE id = ?"), {id}, loaded, &error)) {
        qWarning() << objectName() << "Fiskalni period nije procitan nakon promjene, citam ponovo kasnije" << id
                   << error;
        m_stale = true;
        return;
    }
    runOnModelThread([this, &loaded] { mergeRows(loaded, false); });
}

FiscalClosure *FiscalClosureModel::newest() const
{
    return rows.isEmpty() ? nullptr : toT(rows.first());
}

// Prepares a period in memory only: the caller owns it, sets its start and amounts, and saves it.
// The date of `from` serves as its closure text until a daily report supplies a number.
FiscalClosure *FiscalClosureModel::newPeriod(const QDateTime &from) const
{
    auto *period = new FiscalClosure;
    period->setCompanyId(companyId());
    period->setSupplierId(storeId());
    period->setClosure(from.toString(QStringLiteral("yyyy-MM-dd")));
    return period;
}

// Announces row 0 across all six columns, so it fits only changes to the newest period and must
// follow columnCount() when a column is added.
void FiscalClosureModel::rowChanged()
{
    emit dataChanged(index(0, 0), index(0, 5));
}

// Returns the newest period if it began today or is already closed. One still open from an earlier
// day is closed here and null is returned, as it is when there is no period at all; no new period
// is opened.
FiscalClosure *FiscalClosureModel::current()
{
    reloadIfStale();
    FiscalClosure *period = newest();
    if (!period)
        return nullptr;
    if (period->startedAt().date() == TimeSource::now().date() || !period->isOpen())
        return period;
    // A period left open over night ends now; the day needs a new one.
    period->setClosedAt(TimeSource::now());
    if (!period->dbSave())
        qCritical() << objectName() << "Greska cuvanja fiskalnog izvjestaja" << period->lastError();
    rowChanged();
    return nullptr;
}

// Works on the rows as they are, without a reload; 0 means that no period is shown.
int FiscalClosureModel::currentId()
{
    const FiscalClosure *period = newest();
    return period ? period->id() : 0;
}

// The caller owns the returned row. Null can mean an empty table or a failed read, so callers must
// check the error text before they conclude that there is no period.
FiscalClosure *FiscalClosureModel::newestIn(const QSqlDatabase &db, QString *error) const
{
    // Locked on the server until the commit: two tills that open a period
    // or add to the newest one at the same moment take turns.
    QString statement = QStringLiteral("SELECT * FROM fiscal_closure ORDER BY id DESC LIMIT 1");
    // Added only for the QMYSQL driver; with any other driver the row is read without this lock.
    if (db.driverName() == QLatin1String("QMYSQL"))
        statement += QStringLiteral(" FOR UPDATE");
    QList<FiscalClosure *> loaded;
    if (!ChildRows::select(statement, {}, loaded, error))
        return nullptr;
    return loaded.isEmpty() ? nullptr : loaded.takeFirst();
}

// Returns the id of the period for the day of `from`, or 0 with `error` filled, which must not be
// null. A period that began on that day is reused, so opening twice adds no second row. Otherwise
// the previous one is closed and a new one saved; both belong in one transaction, because a
// failure of the second save must also undo the closing.
int FiscalClosureModel::openIn(const QSqlDatabase &db, const QDateTime &from, QString *error)
{
    QString readError;
    std::unique_ptr<FiscalClosure> previous(newestIn(db, &readError));
    if (!readError.isEmpty()) {
        *error = QStringLiteral("Fiskalni period nije procitan: ") + readError;
        return 0;
    }
    if (previous && previous->startedAt().date() == from.date()) {
        qWarning() << objectName() << "Fiskalni period ranije otvoren, ažuriram postojeći zapis " << from;
        return previous->id();
    }
    std::unique_ptr<FiscalClosure> period(newPeriod(from));
    if (previous) {
        previous->setClosedAt(from);
        if (!previous->dbSave()) {
            *error = QStringLiteral("Prethodni fiskalni period nije zatvoren: ") + previous->lastError();
            return 0;
        }
        // The new period starts with what the previous one leaves: a total of 500, a residual of
        // 100 and a withdrawal of 200 give a residual of 400. Without a previous period the
        // residual is not set.
        period->setResidual(previous->carriedOver());
    }
    period->setStartedAt(from);
    period->setTotal(0);
    period->setDeposit(0);
    if (!period->dbSave()) {
        qCritical() << objectName() << "tekuci fiskalni izvjestaj nije sacuvan 1" << period->lastError();
        *error = QStringLiteral("Fiskalni period nije sačuvan: ") + period->lastError();
        return 0;
    }
    return period->id();
}

// Sets the deposit, replacing an earlier one rather than adding to it. A period id of 0 stands for
// the day's period, which openIn() finds or opens first. Returns the id written to, or 0 with
// `error` filled.
int FiscalClosureModel::depositIn(const QSqlDatabase &db, int periodId, double deposit, const QDateTime &from,
                                  QString *error)
{
    if (periodId == 0)
        periodId = openIn(db, from, error);
    // openIn() has already put the reason into `error`.
    if (periodId == 0)
        return 0;
    QString updateError;
    const std::shared_ptr<QSqlQuery> query = StatementCache::executed(
        db, QStringLiteral("UPDATE fiscal_closure SET deposit = ? WHERE id = ?"), {deposit, periodId}, &updateError);
    if (!query) {
        *error = QStringLiteral("Depozit fiskalnog perioda nije upisan: ") + updateError;
        return 0;
    }
    if (query->numRowsAffected() < 1) {
        // MariaDB counts changed rows: the same deposit again changes none.
        QString readError;
        const std::shared_ptr<QSqlQuery> found = StatementCache::executed(
            db, QStringLiteral("SELECT id FROM fiscal_closure WHERE id = ?"), {periodId}, &readError);
        // Tells the same amount stored again, which is a success, from an id without a row or a
        // failed read, which are errors.
        const bool there = found && found->next();
        if (found)
            found->finish();
        if (!there) {
            *error = QStringLiteral("Depozit fiskalnog perioda nije upisan: nema perioda %1 %2")
                         .arg(periodId)
                         .arg(readError)
                         .trimmed();
            return 0;
        }
    }
    return periodId;
}

// Adds an amount to the newest period's withdrawals and returns that period's id, or 0 with
// `error` filled. If the newest period is closed, a following one is saved first: when the closed
// one carries over 400 and 50 is withdrawn, the new row has a residual of 400 and a withdrawal of
// 50.
int FiscalClosureModel::withdrawalIn(const QSqlDatabase &db, double withdraw, const QDateTime &from,
                                     QString *error)
{
    QString readError;
    std::unique_ptr<FiscalClosure> period(newestIn(db, &readError));
    if (!readError.isEmpty()) {
        *error = QStringLiteral("Fiskalni period nije procitan: ") + readError;
        return 0;
    }
    if (!period) {
        *error = QStringLiteral("Nije započet fiskalni period, isplata nije evidentirana");
        return 0;
    }
    if (!period->isOpen()) {
        // A withdrawal after the day's report belongs to the next period.
        std::unique_ptr<FiscalClosure> next(newPeriod(from));
        // Starts exactly where the closed period ended, so no time lies between the two; `from`
        // only supplies the closure text.
        next->setStartedAt(period->closedAt());
        next->setDeposit(period->deposit());
        next->setResidual(period->carriedOver());
        if (!next->dbSave()) {
            qCritical() << objectName() << "Greska cuvanja fiskalnog izvjestaja 2" << next->lastError();
            *error = QStringLiteral("Fiskalni period nije sačuvan: ") + next->lastError();
            return 0;
        }
        period = std::move(next);
    }
    // The row was just read (and locked) in this transaction: an amount of
    // 0 changes no row on MariaDB, which counts changed rows only.
    QString updateError;
    // The addition is done by the database on the stored value. COALESCE is needed because NULL
    // plus an amount stays NULL, and a period just created above never had its withdrawal set.
    if (!StatementCache::executed(db,
                                  QStringLiteral("UPDATE fiscal_closure SET withdrawal = COALESCE(withdrawal, 0) + ? "
                                                 "WHERE id = ?"),
                                  {withdraw, period->id()}, &updateError)) {
        *error = QStringLiteral("Isplata fiskalnog perioda nije upisana: ") + updateError;
        return 0;
    }
    return period->id();
}

// True when there is a period to work with. `error` is written only on failure and must not be
// null then.
bool FiscalClosureModel::hasPeriod(QString *error)
{
    // The program deletes no period: one shown here is in the table. Without
    // one, another till may have opened the first since the last read.
    if (newest())
        return true;
    if (!load()) {
        *error = QStringLiteral("Fiskalni periodi nisu pročitani");
        return false;
    }
    if (newest())
        return true;
    *error = QStringLiteral("Nije započet fiskalni period");
    return false;
}

// Reads the deposit from the table rather than from the shown rows. A given id must exist; with id
// 0 the newest period is taken, and its deposit counts only if it began on the day of `from`.
// Otherwise the result is 0 and still a success.
bool FiscalClosureModel::storedDeposit(int periodId, const QDateTime &from, double *deposit, QString *error) const
{
    QList<FiscalClosure *> loaded;
    QString readError;
    const bool read = periodId != 0
                          ? ChildRows::select(QStringLiteral("SELECT * FROM fiscal_closure WHERE id = ?"), {periodId},
                                              loaded, &readError)
                          : ChildRows::select(QStringLiteral("SELECT * FROM fiscal_closure ORDER BY id DESC LIMIT 1"),
                                              {}, loaded, &readError);
    const std::unique_ptr<FiscalClosure> period(loaded.isEmpty() ? nullptr : loaded.takeFirst());
    qDeleteAll(loaded);
    if (!read) {
        *error = QStringLiteral("Depozit fiskalnog perioda nije pročitan: ") + readError;
        return false;
    }
    if (periodId != 0 && !period) {
        *error = QStringLiteral("Depozit fiskalnog perioda nije pročitan: nema perioda %1").arg(periodId);
        return false;
    }
    const bool holds = period && (periodId != 0 || period->startedAt().date() == from.date());
    *deposit = holds ? period->deposit() : 0;
    return true;
}

// Runs `change` in a transaction and commits only if it returns true. It may run several times, so
// it must compute everything anew and keep nothing from an earlier attempt. `reason` must not be
// null; `what` names the operation in the messages.
bool FiscalClosureModel::inOwnTransaction(const std::function<bool(const QSqlDatabase &, QString *)> &change,
                                          const QString &what, QString *reason)
{
    // Another till's transaction may hold the period: a change the server
    // took back for it is made again from the start.
    const bool stored = SqlTransaction::retryingLocks(
        [&](const QSqlDatabase &db, SqlTransaction &transaction) {
            if (!transaction.isActive()) {
                *reason = QStringLiteral("Transakcija nije započeta: ") + transaction.error();
                return false;
            }
            // Drops the text of an earlier attempt, so a success after a retry leaves no reason
            // behind.
            reason->clear();
            if (!change(db, reason))
                return false;
            if (transaction.commit())
                return true;
            *reason = what + QStringLiteral(" (commit): ") + transaction.error();
            return false;
        },
        [&](int attempt) {
            qWarning().noquote() << objectName() << what << "- transakcija vraćena zbog zaključavanja, pokušaj"
                                 << attempt << *reason;
        });
    // What the table holds now, also after a commit whose answer was lost
    // and that may have stored the change after all.
    load();
    return stored;
}

// Opens the day's period in a transaction of its own. Returns its id, or 0 on failure; `error` may
// be null here, unlike in openIn().
int FiscalClosureModel::openPeriod(const QDateTime &from, QString *error)
{
    QString reason;
    int id = 0;
    const bool opened = inOwnTransaction(
        [&](const QSqlDatabase &db, QString *why) {
            // Assigned again on each attempt, so a repeated transaction leaves the id of the last
            // run.
            id = openIn(db, from, why);
            return id != 0;
        },
        QStringLiteral("Fiskalni period nije upisan"), &reason);
    if (!opened) {
        qCritical().noquote() << objectName() << "Fiskalni period nije otvoren" << reason;
        if (error)
            *error = reason;
        return 0;
    }
    return id;
}

// With a period id of 0 this also opens the day's period if needed, within the same transaction as
// the deposit.
bool FiscalClosureModel::setDeposit(int periodId, double deposit, QString *error)
{
    QString reason;
    const bool stored = inOwnTransaction(
        [&](const QSqlDatabase &db, QString *why) {
            return depositIn(db, periodId, deposit, TimeSource::now(), why) != 0;
        },
        QStringLiteral("Depozit nije upisan"), &reason);
    if (!stored) {
        qCritical().noquote() << objectName() << "Depozit fiskalnog perioda nije upisan" << periodId << deposit
                              << reason;
        if (error)
            *error = reason;
    }
    return stored;
}

// Uses two transactions, one after the other: if the deposit fails, the result is false but the
// period stays open. A repeated call finds that period by its date and only has the deposit left
// to write.
bool FiscalClosureModel::startPeriod(double deposit, QDateTime from)
{
    const int id = openPeriod(from);
    return id != 0 && setDeposit(id, deposit);
}

bool FiscalClosureModel::stopPeriod(double withdraw, QDateTime from)
{
    QString reason;
    const bool stored = inOwnTransaction(
        [&](const QSqlDatabase &db, QString *why) { return withdrawalIn(db, withdraw, from, why) != 0; },
        QStringLiteral("Isplata nije upisana"), &reason);
    if (!stored)
        qCritical().noquote() << objectName() << "Greska cuvanja fiskalnog izvjestaja" << reason;
    return stored;
}

// Replaces the newest period's total with `amount`; it does not add to it. Reloading first matters
// after a failed read, when row 0 may no longer be the newest period.
void FiscalClosureModel::updateCurrent(double amount)
{
    reloadIfStale();
    FiscalClosure *period = newest();
    if (!period) {
        qCritical() << objectName() << "Nije započet fiskalni period, presjek stanja nije evidentiran" << amount;
        return;
    }
    period->setTotal(amount);
    rowChanged();
    // The printer's total is the period's figure from now on: kept at once,
    // not left to whichever save comes next.
    if (!period->dbSave())
        qCritical() << objectName() << "Greska cuvanja presjeka stanja" << period->lastError();
}

// Ends the newest period with the report's total and number, then opens the following one.
void FiscalClosureModel::closeCurrent(double total, int number)
{
    reloadIfStale();
    FiscalClosure *period = newest();
    if (!period) {
        qCritical() << objectName() << "Nije započet fiskalni period, dnevni izvještaj nije evidentiran" << number
                    << total;
        return;
    }
    period->setTotal(total);
    period->setClosure(QString::number(number));
    period->setClosedAt(TimeSource::now());
    rowChanged();
    if (!period->dbSave()) {
        qCritical() << objectName() << "Greska cuvanja fiskalnog izvjestaja" << period->lastError();
        // The next period is opened only once this closing is stored; otherwise the table would
        // hold two open periods.
        return;
    }
    auto *next = new FiscalClosure;
    // Taken from the saved closing time rather than from the clock again, so the two periods meet
    // without a gap.
    next->setStartedAt(period->closedAt());
    if (!next->dbSave()) {
        qCritical() << objectName() << "Greska cuvanja fiskalnog izvjestaja 3" << next->lastError();
        delete next;
        return;
    }
    // Added only after a successful save, when the row has its id; until then it belongs to this
    // function, which deletes it on failure.
    addRow(next, true);
}

int FiscalClosureModel::columnCount(const QModelIndex &) const
{
    return 6;
}

QVariant FiscalClosureModel::data(const QModelIndex &index, int role) const
{
    // The edit role returns the same values as the display role; other roles get nothing.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const FiscalClosure *period = at(index.row());
    if (!period)
        return QVariant();
    switch (index.column()) {
    case 0: return period->id();
    case 1: return period->description();
    case 2: return period->closure();
    case 3: return period->total();
    case 4: return period->startedAt();
    case 5: return period->closedAt();
    default: return QVariant();
    }
}

// The titles follow the column order of data(), so both have to change together with
// columnCount().
QVariant FiscalClosureModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("id");
    case 1: return tr("opis");
    case 2: return tr("broj");
    case 3: return tr("iznos");
    case 4: return tr("od");
    case 5: return tr("do");
    default: return QVariant();
    }
}
