#pragma once

#include "Baza.h"
#include "ColumnIndex.h"
#include "Job.h"
#include "Record.h"
#include "RowReferences.h"
#include "SyncTableModel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <type_traits>


// The table model of one record type: rows in display order, an index by
// id, the model interface over them, single-row changes, and the merge of
// rows received from the central server with its batch write.
//
// Rows are shared through their observer lists: the model observes every
// row it holds and deletes a row it lets go of when nobody else observes it.
template<typename T>
class SyncTableTemplate : public SyncTableModel
{
public:
    using QObject::parent;

    explicit SyncTableTemplate(QObject *parent = nullptr)
        : SyncTableModel(parent)
    {
        if (parent) {
            if (void *record = parent->qt_metacast("Record"))
                parentRecord = static_cast<Record *>(record);
        } else if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread()) {
            // Process-wide models may be created on first use by a worker;
            // they live where their views live.
            moveToThread(QCoreApplication::instance()->thread());
        }
        // Any change of the row set, also by a model class's own loading,
        // makes the column index stale.
        const auto stale = [this] { m_columnIndex.invalidate(); };
        QObject::connect(this, &QAbstractItemModel::modelReset, this, stale, Qt::DirectConnection);
        QObject::connect(this, &QAbstractItemModel::rowsRemoved, this, stale, Qt::DirectConnection);
        QObject::connect(this, &QAbstractItemModel::rowsInserted, this, stale, Qt::DirectConnection);
        QObject::connect(this, &QAbstractItemModel::rowsMoved, this, stale, Qt::DirectConnection);
        QObject::connect(this, &QAbstractItemModel::layoutChanged, this, stale, Qt::DirectConnection);
    }

    ~SyncTableTemplate() override
    {
        parentRecord = nullptr;
        clear();
    }

    int commitErrors = 0;
    // The database's reason for the last row dbSave() or dbCommit() could
    // not write; empty after a run without failures.
    QString writeError;
    QMap<int, Record *> mergeResult;
    QList<Record *> pendingUpdates;
    QList<Record *> pendingDeletes;
    QList<Record *> pendingInserts;
    Job *job = nullptr;
    QMap<int, Record *> rowsById;
    QList<Record *> rows;
    Record *parentRecord = nullptr;
    // Used by model classes that hand out temporary negative ids.
    int lowestId = 0;
    // A model class may make all its cells read-only.
    bool readOnly = false;

    // ------------------------------------------------------ model interface

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : rows.size();
    }

    QModelIndex parent(const QModelIndex &) const override { return QModelIndex(); }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() || row < 0 || column < 0 || row >= rows.size() || column >= columnCount(QModelIndex()))
            return QModelIndex();
        return createIndex(row, column, rows.at(row));
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return QAbstractItemModel::flags(index);
        if (readOnly || (parentRecord && parentRecord->isReadOnly()))
            return QAbstractTableModel::flags(index);
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    }

    virtual void update(const QJsonArray &array, bool replace)
    {
        Q_UNUSED(array)
        Q_UNUSED(replace)
    }

    // ------------------------------------------------------ single rows

    T *at(int i) const
    {
        if (i < 0 || i >= rows.size()) {
            qDebug() << "invalid list index " << i;
            return nullptr;
        }
        return toT(rows.at(i));
    }

    T *find(const QString &column, const QVariant &value) const
    {
        if (value.userType() == QMetaType::QString && m_columnIndex.covers(column))
            return toT(m_columnIndex.find(rows, column, value.toString()));
        for (Record *row : rows) {
            if (row->value(column) == value)
                return toT(row);
        }
        return nullptr;
    }

    QMap<int, T *> filter(const QMultiMap<QString, QVariant> &criteria) const
    {
        QMap<int, T *> result;
        const QStringList columns = criteria.uniqueKeys();
        for (Record *row : rows) {
            bool match = true;
            for (const QString &column : columns) {
                const QVariant v = row->value(column);
                bool any = false;
                for (auto it = criteria.constFind(column); it != criteria.constEnd() && it.key() == column; ++it) {
                    if (v == it.value()) {
                        any = true;
                        break;
                    }
                }
                if (!any) {
                    match = false;
                    break;
                }
            }
            if (match)
                result.insert(row->id(), toT(row));
        }
        return result;
    }

    void addRow(T *row, bool prepend = false)
    {
        // The row is written out whole: only when someone reads it.
        if (recordDebugEnabled())
            qDebug() << objectName() << "Add row to model" << row;
        Record *record = row;
        beginResetModel();
        record->addObserver(this);
        const int id = record->id();
        if (id != 0)
            rowsById.insert(id, record);
        else
            record->setState(Record::New);
        if (prepend)
            rows.prepend(record);
        else
            rows.append(record);
        endResetModel();
    }

    void replaceRow(int id, T *row)
    {
        auto found = rowsById.find(id);
        if (found == rowsById.end()) {
            qCritical() << objectName() << " not found... unable to replace row " << id;
            return;
        }
        Record *record = row;
        beginResetModel();
        Record *old = found.value();
        record->addObserver(this);
        const int position = rows.indexOf(old);
        if (position >= 0)
            rows[position] = record;
        else
            rows.append(record);
        found.value() = record;
        if (old != record)
            releaseRow(old);
        endResetModel();
    }

    void removeRow(int id)
    {
        qDebug() << objectName() << "Remove row from model";
        auto found = rowsById.find(id);
        if (found == rowsById.end()) {
            qCritical() << "ID nije pronadjen za brisanje " << id;
            return;
        }
        Record *record = found.value();
        const int position = rows.indexOf(record);
        if (position < 0) {
            rowsById.erase(found);
            releaseRow(record);
            return;
        }
        beginRemoveRows(QModelIndex(), position, position);
        rows.removeAt(position);
        rowsById.erase(found);
        releaseRow(record);
        endRemoveRows();
    }

    void clear()
    {
        while (!pendingDeletes.isEmpty())
            releaseRow(pendingDeletes.takeFirst());
        pendingUpdates.clear();
        pendingInserts.clear();
        if (rows.isEmpty()) {
            rowsById.clear();
            return;
        }
        beginRemoveRows(QModelIndex(), 0, rows.size() - 1);
        QList<Record *> gone;
        gone.swap(rows);
        rowsById.clear();
        releaseAll(gone);
        endRemoveRows();
    }

    // Code that changes an indexed column of a shown row in place says so.
    void invalidateIndexes() { m_columnIndex.invalidate(); }

    // ------------------------------------------------------ merge and batch

    void mergeRecords(const QMap<int, T *> &incoming, bool replace)
    {
        QMap<int, Record *> unseen = rowsById;
        mergeResult.clear();
        QList<Record *> received;
        received.reserve(incoming.size());
        for (auto it = incoming.constBegin(); it != incoming.constEnd(); ++it)
            received.append(static_cast<Record *>(it.value()));

        if (job)
            job->setTotal(received.size());
        qDebug() << "Uporedjivanje " << received.size() << "zapisa...";

        for (Record *r : qAsConst(received)) {
            if (job)
                job->increment();
            r->addObserver(this);
            const int id = r->id();
            auto cached = rowsById.constFind(id);
            if (cached == rowsById.constEnd()) {
                pendingInserts.append(r);
                continue;
            }
            Record *c = cached.value();
            if (c->differsFrom(*r)) {
                r->setState(Record::Changed);
                pendingUpdates.append(r);
            } else {
                r->setState(Record::InStep);
                mergeResult.insert(id, r);
            }
            r->assign(*c);
            unseen.remove(id);
        }

        if (job)
            job->setCompleted(job->total() - unseen.size());
        for (auto it = unseen.constBegin(); it != unseen.constEnd(); ++it) {
            if (job)
                job->increment();
            // A row that stored rows still point at stays, whatever the
            // array lacks: a closed sale keeps its item, tax and stock.
            const QString referrer = replace && it.key() != 0 ? RowReferences::referrer(it.value()->tableName(), it.key())
                                                             : QString();
            if (replace && referrer.isEmpty()) {
                pendingDeletes.append(it.value());
            } else {
                if (replace)
                    qWarning() << objectName() << "Zapis" << it.key() << "ostaje, na njega upućuje" << referrer;
                mergeResult.insert(it.value()->id(), it.value());
            }
        }

        if (pendingInserts.isEmpty() && pendingUpdates.isEmpty() && pendingDeletes.isEmpty())
            qInfo() << objectName() << "Rezultat uporedjivanja: " << "bez izmjene " << mergeResult.size();
        else
            qInfo() << objectName() << "Rezultat uporedjivanja: " << "bez izmjene " << mergeResult.size()
                    << ", dodati " << pendingInserts.size() << ", izmijeniti " << pendingUpdates.size()
                    << ", obrisati " << pendingDeletes.size();

        // One transaction for the batch where the driver has them; a failing
        // row only rolls back its own statement and is counted.
        QSqlDatabase db = Baza::instance()->database();
        const bool transaction = db.driver() && db.driver()->hasFeature(QSqlDriver::Transactions) && db.transaction();
        m_inMerge = true;
        dbCommit();
        m_inMerge = false;
        if (transaction && !db.commit()) {
            qCritical() << objectName() << "Batch commit failed, nothing of it was stored:" << db.lastError().text();
            db.rollback();
            undoBatch();
        }

        qDebug() << objectName() << "Model Reset, oldSize/newsize" << rowsById.size() << mergeResult.size();
        // Views read rows on the model's thread: the new row set, the reset
        // and the release of superseded rows all happen there.
        runOnModelThread([this, &received] { applyMerge(received); });
    }

    void dbCommit()
    {
        QSqlDatabase db = Baza::instance()->database();
        Q_UNUSED(db)
        m_updated.clear();
        m_inserted.clear();
        m_deleted.clear();
        writeError.clear();

        if (job)
            job->setCompleted(job->total()
                                               - (pendingUpdates.size() + pendingDeletes.size() + pendingInserts.size()));

        int failedUpdates = 0;
        while (failedUpdates < pendingUpdates.size()) {
            if (job)
                job->increment();
            Record *r = pendingUpdates.takeFirst();
            if (r->dbUpdate()) {
                mergeResult.insert(r->id(), r);
                m_updated.append(r);
            } else {
                writeError = r->lastError();
                if (job) {
                    job->setErrorCount(job->errorCount() + 1);
                    job->setLastError(r->lastError());
                }
                pendingUpdates.append(r);
                ++failedUpdates;
            }
        }

        int failedDeletes = 0;
        while (failedDeletes < pendingDeletes.size()) {
            if (job)
                job->increment();
            Record *r = pendingDeletes.takeFirst();
            // The row may still be on screen: its values are cleared only
            // once the batch is in and the views have moved on.
            if (r->deleteFromTable()) {
                m_deleted.append(r);
                if (!m_inMerge)
                    finishDelete(r);
            } else {
                writeError = r->lastError();
                if (job) {
                    job->setErrorCount(job->errorCount() + 1);
                    job->setLastError(r->lastError());
                }
                pendingDeletes.append(r);
                ++failedDeletes;
            }
        }

        int failedInserts = 0;
        QSqlQuery *prepared = nullptr;
        QStringList preparedColumns;
        while (failedInserts < pendingInserts.size()) {
            if (job)
                job->increment();
            Record *r = pendingInserts.takeFirst();
            // A row with another column set gets its own statement, so it
            // never inherits values bound for an earlier row.
            if (!prepared || !r->writesColumns(preparedColumns)) {
                delete prepared;
                prepared = r->prepareInsert();
                preparedColumns = r->writtenColumns();
            }
            if (r->dbInsert(prepared)) {
                const int id = r->id();
                if (id != 0) {
                    mergeResult.insert(id, r);
                    m_inserted.append(r);
                } else {
                    qWarning() << objectName() << "Sačuvan zapis nema ID";
                }
            } else {
                writeError = r->lastError();
                if (job)
                    job->setLastError(r->lastError() + QStringLiteral(" id:") + QString::number(r->id()));
                pendingInserts.append(r);
                ++failedInserts;
            }
        }
        delete prepared;

        const int failures = failedUpdates + failedDeletes + failedInserts;
        while (!pendingUpdates.isEmpty()) {
            Record *r = pendingUpdates.takeFirst();
            mergeResult.insert(r->id(), rowsById.value(r->id()));
        }
        pendingInserts.clear();
        while (!pendingDeletes.isEmpty()) {
            Record *r = pendingDeletes.takeFirst();
            mergeResult.insert(r->id(), rowsById.value(r->id()));
        }
        if (failures != 0)
            qWarning() << objectName() << "Broj grešaka prilikom sinhronizacije " << failures;
        commitErrors = failures;
        if (job)
            job->setErrorCount(failures);
    }

    void mergeJson(const QJsonArray &array)
    {
        for (const QJsonValue &element : array) {
            const QJsonObject object = element.toObject();
            T *fresh = new T;
            Record *record = fresh;
            record->fromJson(object);
            auto cached = rowsById.constFind(record->id());
            if (cached != rowsById.constEnd() && record->id() != 0) {
                cached.value()->fromJson(object);
                m_columnIndex.invalidate();
                delete fresh;
            } else {
                addRow(fresh, false);
            }
        }
    }

    bool dbSave()
    {
        writeError.clear();
        for (Record *row : qAsConst(rows)) {
            const int old = row->id();
            if (!row->dbSave()) {
                writeError = row->lastError();
                return false;
            }
            const int now = row->id();
            if (now != old) {
                if (rowsById.value(old) == row)
                    rowsById.remove(old);
                rowsById.insert(now, row);
            }
        }
        dbCommit();
        return commitErrors == 0;
    }

    // ------------------------------------------------------ rollback

    // The row lists as they stand before a write inside a transaction, and
    // their return when the database rolled that write back: a save may
    // re-index rows and let go of deleted ones. The rows' values are the
    // caller's to put back; it keeps the rows alive in between.
    struct RowLists
    {
        QList<Record *> rows;
        QMap<int, Record *> rowsById;
        QList<Record *> pendingUpdates;
        QList<Record *> pendingDeletes;
        QList<Record *> pendingInserts;
    };

    RowLists rowLists() const { return {rows, rowsById, pendingUpdates, pendingDeletes, pendingInserts}; }

    // A model class with bookkeeping of its own over the rows adds to it.
    virtual void restoreRowLists(const RowLists &lists)
    {
        const bool shown = lists.rows != rows;
        if (shown)
            beginResetModel();
        rows = lists.rows;
        rowsById = lists.rowsById;
        pendingUpdates = lists.pendingUpdates;
        pendingDeletes = lists.pendingDeletes;
        pendingInserts = lists.pendingInserts;
        for (const QList<Record *> *list : {&rows, &pendingUpdates, &pendingDeletes, &pendingInserts}) {
            for (Record *row : *list) {
                if (!row->hasObserver(this))
                    row->addObserver(this);
            }
        }
        if (shown)
            endResetModel();
    }

    void dbDeleteAll() { takeAllRows(true); }

    // Takes every row off the model as dbDeleteAll does, but leaves the
    // stored ones to the next dbSave, so that their deletion is part of the
    // owner's save (and of its rollback); new rows are let go at once.
    void deleteAllOnSave() { takeAllRows(false); }

    // The same for the rows at these positions; positions outside the
    // model are skipped.
    void deleteRowsOnSave(QList<int> positions)
    {
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        // From the last, so that the positions before it stay where they are.
        for (int i = positions.size() - 1; i >= 0; --i) {
            const int position = positions.at(i);
            if (position < 0 || position >= rows.size())
                continue;
            beginRemoveRows(QModelIndex(), position, position);
            setAside(rows.takeAt(position), false);
            endRemoveRows();
        }
    }

protected:
    // Replaces every row by the rows of a freshly loaded index (rows in id
    // order), observing the new rows and letting the old ones go.
    void resetToIndex(const QMap<int, Record *> &index)
    {
        qDebug() << objectName() << "Model Reset, oldSize/newsize" << rowsById.size() << index.size();
        beginResetModel();
        const QList<Record *> old = rows;
        rowsById = index;
        rows = index.values();
        for (Record *r : qAsConst(rows))
            r->addObserver(this);
        for (Record *r : old)
            releaseRow(r);
        endResetModel();
    }

    // Columns that find() answers through an index (barcodes, codes): text
    // look-ups on them skip the walk over all rows.
    void setIndexedColumns(const QStringList &columns) { m_columnIndex.setColumns(columns); }

    // Work that views must not see half done (a reset, a tree rebuild) runs
    // on the model's own thread; a worker waits until it is done there.
    template<typename F>
    void runOnModelThread(F work)
    {
        QThread *home = thread();
        if (home == QThread::currentThread() || !home || !home->isRunning() || !home->eventDispatcher()) {
            work();
            return;
        }
        QMetaObject::invokeMethod(this, work, Qt::BlockingQueuedConnection);
    }

    // Stops observing the row and deletes it when nobody else holds it.
    void releaseRow(Record *row)
    {
        if (!row)
            return;
        row->removeObserver(this);
        if (row->observerCount() == 0)
            delete row;
    }

    static T *toT(Record *row)
    {
        if (!row)
            return nullptr;
        if constexpr (std::is_base_of<Record, T>::value)
            return static_cast<T *>(row);
        else
            return dynamic_cast<T *>(row);
    }

private:
    void releaseAll(const QList<Record *> &list)
    {
        QSet<Record *> seen;
        for (Record *row : list) {
            if (!seen.contains(row)) {
                seen.insert(row);
                releaseRow(row);
            }
        }
    }

    void takeAllRows(bool deleteNow)
    {
        if (rows.isEmpty())
            return;
        beginRemoveRows(QModelIndex(), 0, rows.size() - 1);
        while (!rows.isEmpty())
            setAside(rows.takeFirst(), deleteNow);
        endRemoveRows();
    }

    // A row just taken off the shown rows: deleted now, left to the next
    // dbSave when stored, or let go.
    void setAside(Record *row, bool deleteNow)
    {
        auto found = rowsById.find(row->id());
        if (found != rowsById.end() && found.value() == row)
            rowsById.erase(found);
        if (deleteNow) {
            row->dbDelete();
            releaseRow(row);
        } else if (row->id() != 0) {
            pendingDeletes.append(row);
        } else {
            releaseRow(row);
        }
    }

    // The delete of a row is in the table: forget its values and let it go.
    void finishDelete(Record *row)
    {
        row->clearValues();
        const int position = rows.indexOf(row);
        if (position >= 0) {
            beginRemoveRows(QModelIndex(), position, position);
            rows.removeAt(position);
            for (auto it = rowsById.begin(); it != rowsById.end();) {
                if (it.value() == row)
                    it = rowsById.erase(it);
                else
                    ++it;
            }
            endRemoveRows();
        }
        releaseRow(row);
    }

    // The database threw the whole batch away: show what was there before.
    void undoBatch()
    {
        const int writes = m_updated.size() + m_inserted.size() + m_deleted.size() + commitErrors;
        for (Record *r : qAsConst(m_updated))
            mergeResult.insert(r->id(), rowsById.value(r->id()));
        for (Record *r : qAsConst(m_inserted))
            mergeResult.remove(r->id());
        for (Record *r : qAsConst(m_deleted))
            mergeResult.insert(r->id(), r);
        m_updated.clear();
        m_inserted.clear();
        m_deleted.clear();
        qWarning() << objectName() << "Broj grešaka prilikom sinhronizacije " << writes;
        commitErrors = writes;
        if (job)
            job->setErrorCount(writes);
    }

    void applyMerge(const QList<Record *> &received)
    {
        QSet<Record *> keep;
        keep.reserve(mergeResult.size());
        for (Record *row : qAsConst(mergeResult))
            keep.insert(row);
        QList<Record *> candidates = rows;
        candidates += rowsById.values();
        candidates += received;

        beginResetModel();
        rowsById = mergeResult;
        rows = rowsById.values();
        for (Record *row : qAsConst(rows))
            row->addObserver(this);
        endResetModel();

        for (Record *row : qAsConst(m_deleted)) {
            if (!keep.contains(row))
                row->clearValues();
        }
        m_deleted.clear();
        m_updated.clear();
        m_inserted.clear();

        QSet<Record *> released;
        released.reserve(candidates.size() - keep.size());
        for (Record *row : qAsConst(candidates)) {
            if (row && !keep.contains(row) && !released.contains(row)) {
                released.insert(row);
                releaseRow(row);
            }
        }
    }

    mutable ColumnIndex m_columnIndex;
    QList<Record *> m_updated;
    QList<Record *> m_inserted;
    QList<Record *> m_deleted;
    bool m_inMerge = false;
};
