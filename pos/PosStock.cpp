#include "PosStock.h"

#include "Baza.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentType.h"
#include "Item.h"
#include "ItemStock.h"
#include "ItemStockModel.h"
#include "LogOnly.h"
#include "PosCoreInterface.h"
#include "SqlByIds.h"
#include "SqlCondition.h"
#include "StatementCache.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <iterator>

namespace {
bool isStockGood(const DocumentItem *line)
{
    const Item *item = line ? line->item() : nullptr;
    return item && item->typeId() == 1;
}

// The stored quantity without a pending change: what the database said.
void storeQuantity(ItemStock *row, double quantity)
{
    Record::Snapshot state = row->snapshot();
    state.values.insert(QStringLiteral("quantity"), quantity);
    state.changes.remove(QStringLiteral("quantity"));
    row->restore(state);
}

bool exec(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return execQuery(query);
}
}

PosStock::PosStock(ItemStockModel *model, const QString &logName)
    : m_model(model)
    , m_logName(logName)
{
}

bool PosStock::available(Document *document) const
{
    if (!document || !m_model)
        return true;
    DocumentItemModel *lines = document->documentItemModel();
    QMap<int, double> needed;
    for (int i = 0; lines && i < lines->rowCount(); ++i) {
        DocumentItem *line = lines->at(i);
        if (!isStockGood(line))
            continue;
        if (line->itemStockId() == 0) {
            qCritical().noquote() << m_logName << "Nisu ispravno postavljene zalihe za artikal "
                                  << line->item()->name();
            return false;
        }
        needed[line->itemStockId()] += line->quantity();
    }
    for (auto it = needed.constBegin(); it != needed.constEnd(); ++it) {
        auto *row = static_cast<ItemStock *>(m_model->rowsById.value(it.key()));
        if (!row) {
            qCritical().noquote() << m_logName << "Nije pronadjen zapis zalihe id " << it.key();
            return false;
        }
        if (row->quantity() < it.value()) {
            qCritical().noquote() << m_logName
                                  << QStringLiteral("Nema dovoljno zaliha id %1, Potrebno: %2, Na stanju: %3")
                                         .arg(it.key())
                                         .arg(it.value())
                                         .arg(row->quantity());
            return false;
        }
    }
    return true;
}

bool PosStock::update(Document *document)
{
    if (!document || !m_model)
        return false;
    QSqlDatabase db = Baza::instance()->database();
    SqlTransaction transaction(db);
    if (!transaction.isActive() || !apply(document, db) || !transaction.commit()) {
        if (!transaction.error().isEmpty())
            qCritical().noquote() << m_logName << "Zalihe nisu azurirane za dokument" << document->id()
                                  << transaction.error();
        rolledBack();
        return false;
    }
    committed();
    return true;
}

bool PosStock::apply(Document *document, const QSqlDatabase &db)
{
    rolledBack();
    if (!document || !m_model)
        return false;
    DocumentType *type = document->documentType();
    if (!type) {
        qCritical().noquote() << m_logName << "Nepoznata vrsta dokumenta, ne mogu se azurirati zalihe";
        return false;
    }
    const int direction = type->stock();
    if (direction == 0) {
        qDebug().noquote() << m_logName << "Dokument ne utice na zalihe" << document->id();
        return true;
    }
    if (direction != 1 && direction != -1 && direction != 2 && direction != -2) {
        qCritical().noquote() << m_logName << "Nepoznata vrijednost za vrstu dokumenta stock = " << direction;
        return true;
    }
    // By row: what the lines add (±1), or what the last line states (±2).
    QMap<int, double> change;
    // A line without a row moves the item's row of the till's store that
    // holds no variant, the row such a line was given before; only an item
    // without one gets a new row. Made anew for every such sale, the rows
    // would pile up by one per sale: the by-item look-ups of every later
    // scan walk all of them.
    const int store = m_model->saleStoreId(PosCoreInterface::homeStoreId());
    const ItemStock noVariant;
    const bool adds = direction == 1 || direction == -1;
    // A line that moves a new row: a second line of the same item moves
    // the row the first made.
    QMap<int, ItemStock *> newRowByItem;
    const auto moveNewRow = [&](DocumentItem *line, double effect) {
        ItemStock *row = newRowByItem.value(line->itemId());
        if (!row) {
            row = new ItemStock;
            // A model loaded for every store names none: the row belongs
            // to the till's own store then.
            row->setSubjectId(store);
            row->setItemId(line->itemId());
            row->setQuantity(0);
            newRowByItem.insert(line->itemId(), row);
            m_created << row;
        }
        row->setQuantity(adds ? row->quantity() + effect : effect);
        m_pointed << qMakePair(line, row);
    };
    // The lines that named no row, by the held row they move: should that
    // row be gone from the table, they move a new one instead.
    QMap<int, QList<QPair<DocumentItem *, double>>> heldLines;
    DocumentItemModel *lines = document->documentItemModel();
    for (int i = 0; lines && i < lines->rowCount(); ++i) {
        DocumentItem *line = lines->at(i);
        if (!isStockGood(line))
            continue;
        const double quantity = line->quantity();
        const double effect = adds ? direction * quantity : (direction / 2) * quantity;
        int stockId = line->itemStockId();
        if (stockId == 0) {
            // The row is found or made here, so the sale goes on: a note for
            // whoever keeps the stock, nothing the cashier can mend at the
            // till.
            qCCritical(logOnly).noquote() << m_logName << "Dokument utice na zalihe ali nije postavljen id zaliha za "
                                          << line->item()->name();
            if (ItemStock *held = m_model->rowOfVariant(line->itemId(), store, noVariant)) {
                stockId = held->id();
                m_pointed << qMakePair(line, held);
                heldLines[stockId] << qMakePair(line, effect);
            }
        } else if (!m_model->rowsById.value(stockId)) {
            qCritical().noquote() << m_logName << "Id zaliha postavljen ali ne postoji ucitan zapis u modelu "
                                  << stockId << "\nPokušajte da izvršite punu sinhronizaciju";
            m_unknown << line;
            continue;
        }
        if (stockId != 0) {
            change[stockId] = adds ? change.value(stockId) + effect : effect;
            continue;
        }
        moveNewRow(line, effect);
    }

    // Rows whose lines add nothing are left alone: an update that changes
    // no value reports no row on MariaDB, which would read as a row gone.
    for (auto it = change.begin(); it != change.end();)
        it = adds && it.value() == 0 ? change.erase(it) : std::next(it);

    // One statement for every row: the rows are shared by the tills, and
    // each of them waits for their locks until this transaction ends, so
    // the time between the first change of a shared row and the commit is
    // kept to the fewest round trips.
    QSqlQuery query = sqlQuery(db);
    bool ok = true;
    QString error;
    if (!change.isEmpty()) {
        int updated = 0;
        if (db.driverName() == QLatin1String("QSQLITE")) {
            // SQLite has no round trips to save: one prepared statement per
            // row costs less than a statement over a list of rows, which
            // takes a temporary table and a statement journal each time.
            const std::shared_ptr<QSqlQuery> row = StatementCache::prepared(
                db,
                adds ? QStringLiteral("UPDATE item_stock SET quantity = quantity + ? WHERE id = ?")
                     : QStringLiteral("UPDATE item_stock SET quantity = ? WHERE id = ?"),
                &ok);
            for (auto it = change.constBegin(); ok && it != change.constEnd(); ++it) {
                row->bindValue(0, it.value());
                row->bindValue(1, it.key());
                ok = execQuery(*row);
                if (ok)
                    updated += qMax(0, row->numRowsAffected());
            }
            if (!ok)
                error = row->lastError().text();
        } else {
            QString cases;
            QVariantList values;
            QVariantList ids;
            for (auto it = change.constBegin(); it != change.constEnd(); ++it) {
                cases += QStringLiteral(" WHEN ? THEN ?");
                values << it.key() << it.value();
                ids << it.key();
            }
            const QString statement = QStringLiteral("UPDATE item_stock SET quantity = %1CASE id%2 END WHERE %3")
                                          .arg(adds ? QStringLiteral("quantity + ") : QString(), cases,
                                               SqlCondition(QStringLiteral("id"), SqlCondition::In, ids).toSql(db));
            ok = exec(query, statement, values + ids);
            updated = ok ? query.numRowsAffected() : 0;
        }
        if (!ok && error.isEmpty())
            error = query.lastError().text();
        if (ok && updated < change.size()) {
            // Fewer rows than asked for: one that was loaded once and
            // deleted since (a synchronisation), or one that already held
            // the stated quantity. The missing ones are looked up.
            QSet<int> stored;
            ok = selectByIds(db, QStringLiteral("SELECT id FROM item_stock"), change.keys(),
                             [&stored](const QSqlQuery &found) { stored << found.value(0).toInt(); }, &error);
            for (auto it = change.begin(); ok && it != change.end();) {
                if (stored.contains(it.key())) {
                    ++it;
                    continue;
                }
                // As a row the till does not know: the lines let go of it.
                qCritical().noquote() << m_logName << "Zapis zalihe nije u bazi " << it.key()
                                      << "\nPokušajte da izvršite punu sinhronizaciju";
                for (int i = 0; lines && i < lines->rowCount(); ++i) {
                    if (lines->at(i)->itemStockId() == it.key())
                        m_unknown << lines->at(i);
                }
                const int gone = it.key();
                m_pointed.erase(std::remove_if(m_pointed.begin(), m_pointed.end(),
                                               [gone](const QPair<DocumentItem *, ItemStock *> &pointed) {
                                                   return pointed.second->id() == gone;
                                               }),
                                m_pointed.end());
                // The lines that named no row still move stock: a new row
                // takes their quantity, as it would for an item without a
                // row, so the item's sum stays right. The gone row leaves
                // the by-item index, or every later sale would pick it and
                // make yet another row.
                const QList<QPair<DocumentItem *, double>> held = heldLines.value(gone);
                for (const auto &line : held)
                    moveNewRow(line.first, line.second);
                if (!held.isEmpty())
                    m_gone << static_cast<ItemStock *>(m_model->rowsById.value(gone));
                it = change.erase(it);
            }
        }
    }
    if (ok && !m_created.isEmpty()) {
        // The stock table numbers nothing itself (its ids come from the
        // central server): rows made here take local ids below every
        // stored one, read inside the transaction.
        int next = 0;
        ok = exec(query, QStringLiteral("SELECT MIN(id) FROM item_stock"), {});
        if (ok && query.next())
            next = query.value(0).toInt();
        next = qMin(qMin(next, m_model->lowestId), 0);
        for (ItemStock *row : qAsConst(m_created)) {
            if (!ok)
                break;
            row->setId(--next);
            ok = row->dbInsert();
        }
    }
    if (!ok) {
        qCritical().noquote() << m_logName << "Zalihe nisu azurirane za dokument" << document->id()
                              << (error.isEmpty() ? query.lastError().text() : error);
        return false;
    }
    m_changed = change;
    m_adds = adds;
    return true;
}

void PosStock::committed()
{
    // What the rows hold now, other tills' sales included. Read after the
    // commit, when no till waits for them any more; should the read fail,
    // memory takes this sale's change alone.
    if (!m_changed.isEmpty()) {
        QMap<int, double> stored;
        selectByIds(Baza::instance()->database(), QStringLiteral("SELECT id, quantity FROM item_stock"),
                    m_changed.keys(),
                    [&stored](const QSqlQuery &row) { stored.insert(row.value(0).toInt(), row.value(1).toDouble()); },
                    nullptr);
        for (auto it = m_changed.constBegin(); it != m_changed.constEnd(); ++it) {
            auto *row = static_cast<ItemStock *>(m_model->rowsById.value(it.key()));
            if (!row)
                continue;
            const double fallback = m_adds ? row->quantity() + it.value() : it.value();
            storeQuantity(row, stored.value(it.key(), fallback));
        }
    }
    for (ItemStock *row : qAsConst(m_gone))
        m_model->unindexRow(row);
    for (ItemStock *row : qAsConst(m_created)) {
        m_model->addIndexedRow(row);
        m_model->lowestId = qMin(m_model->lowestId, row->id());
    }
    // The lines that named no row point at the row that moved for them, in
    // memory only: a close stores the document with its lines before it
    // moves the stock (in the same transaction), so the stored lines keep
    // no row. A line whose row the till does not know forgets it.
    for (const auto &pair : qAsConst(m_pointed))
        pair.first->setItemStockId(pair.second->id());
    for (DocumentItem *line : qAsConst(m_unknown))
        line->setItemStockId(0);
    m_changed.clear();
    m_created.clear();
    m_pointed.clear();
    m_unknown.clear();
    m_gone.clear();
}

void PosStock::rolledBack()
{
    qDeleteAll(m_created);
    m_changed.clear();
    m_created.clear();
    m_pointed.clear();
    m_unknown.clear();
    m_gone.clear();
}
