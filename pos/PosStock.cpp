#include "PosStock.h"

#include "Baza.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentType.h"
#include "Item.h"
#include "ItemStock.h"
#include "ItemStockModel.h"
#include "PosCoreInterface.h"

#include <QDebug>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "SqlQuery.h"

namespace {
bool isStockGood(const DocumentItem *line)
{
    const Item *item = line ? line->item() : nullptr;
    return item && item->typeId() == 1;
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
    // Loaded rows by id; new rows in the order their lines came, each saved
    // (several new rows all have id 0 until stored).
    QMap<int, ItemStock *> changed;
    QList<ItemStock *> created;
    QMap<ItemStock *, double> before;
    QMap<int, ItemStock *> newRowByItem;
    QList<QPair<DocumentItem *, ItemStock *>> pointed;
    DocumentItemModel *lines = document->documentItemModel();
    for (int i = 0; lines && i < lines->rowCount(); ++i) {
        DocumentItem *line = lines->at(i);
        if (!isStockGood(line))
            continue;
        ItemStock *row = nullptr;
        bool isNew = false;
        const int stockId = line->itemStockId();
        if (stockId != 0) {
            row = static_cast<ItemStock *>(m_model->rowsById.value(stockId));
            if (!row) {
                qCritical().noquote() << m_logName << "Id zaliha postavljen ali ne postoji ucitan zapis u modelu "
                                      << stockId << "\nPokušajte da izvršite punu sinhronizaciju";
                line->setItemStockId(0);
                continue;
            }
        } else if (newRowByItem.contains(line->itemId())) {
            // A second line of the same item moves the row the first made.
            row = newRowByItem.value(line->itemId());
            pointed << qMakePair(line, row);
        } else {
            qCritical().noquote() << m_logName << "Dokument utice na zalihe ali nije postavljen id zaliha za "
                                  << line->item()->name();
            row = new ItemStock;
            // A model loaded for every store names none: the row belongs
            // to the till's own store then.
            row->setSubjectId(m_model->stockId() != 0 ? m_model->stockId() : PosCoreInterface::homeStoreId());
            row->setItemId(line->itemId());
            row->setQuantity(0);
            m_model->addRow(row);
            isNew = true;
        }
        if (!before.contains(row))
            before.insert(row, row->quantity());
        switch (direction) {
        case -1:
        case 1:
            row->setQuantity(row->quantity() + direction * line->quantity());
            break;
        case -2:
        case 2:
            row->setQuantity((direction / 2) * line->quantity());
            break;
        default:
            qCritical().noquote() << m_logName << "Nepoznata vrijednost za vrstu dokumenta stock = " << direction;
            break;
        }
        if (isNew) {
            created << row;
            newRowByItem.insert(line->itemId(), row);
            pointed << qMakePair(line, row);
        } else if (!created.contains(row)) {
            changed.insert(row->id(), row);
        }
    }
    QSqlDatabase db = Baza::instance()->database();
    const bool inTransaction = db.transaction();
    bool ok = true;
    for (ItemStock *row : qAsConst(changed))
        ok = row->dbSave() && ok;
    if (!created.isEmpty()) {
        // The stock table numbers nothing itself (its ids come from the
        // central server): rows made here take local ids below every
        // stored one, read inside the transaction.
        QSqlQuery lowest = sqlQuery(db);
        int next = 0;
        if (lowest.exec(QStringLiteral("SELECT MIN(id) FROM item_stock")) && lowest.next())
            next = lowest.value(0).toInt();
        next = qMin(qMin(next, m_model->lowestId), 0);
        for (ItemStock *row : qAsConst(created)) {
            row->setId(--next);
            ok = row->dbSave() && ok;
        }
        m_model->lowestId = next;
    }
    if (ok && inTransaction && !db.commit())
        ok = false;
    if (!ok) {
        if (inTransaction)
            db.rollback();
        qCritical().noquote() << m_logName << "Zalihe nisu azurirane za dokument" << document->id();
        // Memory follows the database again: loaded rows take their old
        // quantity, new rows are unsaved.
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            it.key()->setQuantity(it.value());
            it.key()->discardChanges();
        }
        for (ItemStock *row : qAsConst(created))
            row->setId(0);
        return false;
    }
    // The lines point at the rows made for them; stored with the document's
    // next save.
    for (const auto &pair : qAsConst(pointed)) {
        pair.first->setItemStockId(pair.second->id());
        m_model->rowsById.insert(pair.second->id(), pair.second);
    }
    return true;
}
