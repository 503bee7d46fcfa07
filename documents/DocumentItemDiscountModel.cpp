/*
 * Keeps a line's discounts in two lists: the rows the views show, and the rows taken out that
 * still await deletion from the table. Loading fills the first from a query and empties the
 * second. Taking the rows out for later moves the stored ones across; the line's save then deletes
 * them from the table and marks each as new, and a last step lets go of those so marked. The new
 * state in the second list therefore tells a finished deletion from an outstanding one.
 */
#include "DocumentItemDiscountModel.h"

#include "Baza.h"
#include "Decimal.h"
#include "LineArithmetic.h"
#include "RecordJournal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtMath>

DocumentItemDiscountModel::DocumentItemDiscountModel(QObject *parent)
    : SyncTableTemplate<DocumentItemDiscount>(parent)
{
    setObjectName(QStringLiteral("DocumentItemDiscountModel"));
}

DocumentItemDiscountModel::~DocumentItemDiscountModel()
{
    // Queued rows have already left the row list, so they are let go separately; their table rows
    // stay.
    dropRemoved();
}

void DocumentItemDiscountModel::load(int documentItemId)
{
    qDebug() << objectName() << QStringLiteral("Učitavanje popusta za stavku...");
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM document_item_discount where document_item_id = ")
                    + QString::number(documentItemId))) {
        qCritical() << objectName() << "Greska ucitavanja popusta za stavku iz baze" << query.lastError().text();
        return;
    }
    // Rows are gathered here before the current list is touched. The map is sorted by id, so they
    // are handed on in ascending id order although the query names none.
    QMap<int, Record *> index;
    while (query.next()) {
        auto *row = new DocumentItemDiscount;
        row->fromSqlRecord(query.record());
        auto found = index.find(row->id());
        if (found != index.end()) {
            // On a repeated id the later row wins, and the earlier object is freed here because
            // the map held its only pointer.
            delete found.value();
            found.value() = row;
        } else {
            index.insert(row->id(), row);
        }
    }
    // What the table holds now replaces whatever was queued for deletion.
    dropRemoved();
    resetToIndex(index);
    m_documentItemId = documentItemId;
}

void DocumentItemDiscountModel::setDocumentItemId(int id)
{
    m_documentItemId = id;
    // Covers the listed rows only; those queued for deletion keep the line id they had.
    for (Record *row : qAsConst(rows))
        row->setValue(QStringLiteral("document_item_id"), id);
}

bool DocumentItemDiscountModel::equals(const DocumentItemDiscountModel *other) const
{
    const int count = rows.size();
    if (!other || other->rows.size() != count) {
        qDebug() << "Broj stavki podidpusta se ne poklapa";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const auto *mine = static_cast<const DocumentItemDiscount *>(rows.at(i));
        const auto *theirs = static_cast<const DocumentItemDiscount *>(other->rows.at(i));
        if (mine->discountId() != theirs->discountId()) {
            qDebug() << "Primijenjeni popust id se ne poklapa";
            return false;
        }
        if (mine->apply() != theirs->apply()) {
            qDebug() << QStringLiteral("Način primjene popusta se ne poklapa");
            return false;
        }
        // A tolerance rather than == keeps rounding noise in the doubles from making equal
        // percents differ.
        if (mine->hasPercent() && qAbs(mine->percent() - theirs->percent()) > LineArithmetic::zeroTolerance) {
            qDebug() << "Procenat popusta se ne poklapa";
            return false;
        }
    }
    qDebug() << QStringLiteral("Primijenjeni popusti su identični");
    return true;
}

void DocumentItemDiscountModel::append(DocumentItemDiscount *row)
{
    addRow(row, false);
}

void DocumentItemDiscountModel::takeAllRows(QList<Record *> *taken)
{
    // An empty list would give beginRemoveRows a last row of -1, which is not a valid range.
    if (rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, rows.size() - 1);
    // The caller must pass an empty list, since whatever it holds would become this model's rows.
    // After the swap the caller has to queue or release each row.
    taken->swap(rows);
    rowsById.clear();
    endRemoveRows();
}

void DocumentItemDiscountModel::removeAllLater()
{
    QList<Record *> taken;
    takeAllRows(&taken);
    for (Record *row : qAsConst(taken)) {
        // A new row has nothing in the table to delete, so queueing it would serve no purpose.
        if (row->state() != Record::New)
            m_removed.append(static_cast<DocumentItemDiscount *>(row));
        else
            releaseRow(row);
    }
}

void DocumentItemDiscountModel::removeAllNow()
{
    QList<Record *> taken;
    takeAllRows(&taken);
    for (Record *row : qAsConst(taken)) {
        row->dbDelete();
        releaseRow(row);
    }
}

bool DocumentItemDiscountModel::dbDeleteRemoved(RecordJournal *journal)
{
    for (int i = 0; i < m_removed.size(); ++i) {
        DocumentItemDiscount *row = m_removed.at(i);
        // Already deleted by an earlier call. With three rows queued and the second failing, the
        // first is new by then, so the next call starts its work at the second.
        if (row->state() == Record::New)
            continue;
        // Kept before the delete and the state change below, so that the journal sees the row as
        // it was.
        if (journal)
            journal->keep(row);
        // The first failure ends the loop; this row and those after it stay queued with their
        // state unchanged.
        if (!row->deleteFromTable()) {
            writeError = row->lastError();
            return false;
        }
        // Deleted: a repeated save skips it, a roll back restores the state.
        row->setState(Record::New);
    }
    if (!journal)
        releaseDeleted();
    return true;
}

void DocumentItemDiscountModel::releaseDeleted()
{
    // Runs backwards so that removeAt() doesn't shift the rows still to be visited.
    for (int i = m_removed.size() - 1; i >= 0; --i) {
        DocumentItemDiscount *row = m_removed.at(i);
        if (row->state() != Record::New)
            continue;
        m_removed.removeAt(i);
        row->clearValues();
        releaseRow(row);
    }
}

void DocumentItemDiscountModel::dropRemoved()
{
    while (!m_removed.isEmpty())
        releaseRow(m_removed.takeLast());
}

bool DocumentItemDiscountModel::hasWork() const
{
    // Queued work answers at once; the rows are scanned only when all four lists are empty.
    if (!m_removed.isEmpty() || !pendingUpdates.isEmpty() || !pendingInserts.isEmpty() || !pendingDeletes.isEmpty())
        return true;
    for (const Record *row : rows) {
        if (row->state() == Record::New || row->isModified())
            return true;
    }
    return false;
}

void DocumentItemDiscountModel::mergeModel(DocumentItemDiscountModel *other)
{
    if (!other)
        return;
    // Rows are paired by position, and the shorter list sets the limit, so neither index can run
    // past its end.
    const int count = qMin(rows.size(), other->rows.size());
    for (int i = 0; i < count; ++i) {
        auto *mine = static_cast<DocumentItemDiscount *>(rows.at(i));
        if (mine->hasPercent())
            continue;
        const auto *theirs = static_cast<const DocumentItemDiscount *>(other->rows.at(i));
        qDebug() << objectName() << "spajanje popusta" << mine->amount() << theirs->amount();
        // Exact: two fixed 1.00 discounts make 2.00, not 2.0000000000000004.
        mine->setAmount((Decimal::fromDouble(mine->amount()) + Decimal::fromDouble(theirs->amount())).toDouble());
    }
}

void DocumentItemDiscountModel::clearEmptyDiscounts()
{
    for (int i = rows.size() - 1; i >= 0; --i) {
        auto *row = static_cast<DocumentItemDiscount *>(rows.at(i));
        if (!row->isEmptyDiscount())
            continue;
        // Id and state are read before dbDelete(), so the index check below goes by what the row
        // was before it.
        const int id = row->id();
        const bool stored = row->state() != Record::New;
        if (!row->dbDelete())
            continue;
        beginRemoveRows(QModelIndex(), i, i);
        rows.removeAt(i);
        // A row that was never stored and has id 0 skips the lookup. Otherwise the entry is erased
        // only if it points to this very row, so another row under the same id keeps its place in
        // the index.
        if (stored || id != 0) {
            auto found = rowsById.find(id);
            if (found != rowsById.end() && found.value() == row)
                rowsById.erase(found);
        }
        releaseRow(row);
        endRemoveRows();
    }
}

void DocumentItemDiscountModel::setBaseValue(double value)
{
    // Setting the same value again emits nothing, which also stops two properties bound to each
    // other from signalling endlessly.
    if (value == m_baseValue)
        return;
    m_baseValue = value;
    emit baseValueChanged(value);
}

int DocumentItemDiscountModel::columnCount(const QModelIndex &) const
{
    // Must match the cases in data(), which run from 0 to 5.
    return 6;
}

QVariant DocumentItemDiscountModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const DocumentItemDiscount *row = at(index.row());
    if (!row)
        return QVariant();
    switch (index.column()) {
    case 0:
        return row->id();
    case 1:
        return row->value(QStringLiteral("name"));
    case 2:
        return row->percent();
    case 3:
        return row->amount();
    case 4:
        return row->value(QStringLiteral("document_item_id"));
    case 5:
        return row->discountId();
    default:
        return QVariant();
    }
}
