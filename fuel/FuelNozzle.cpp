#include "FuelNozzle.h"

#include "Baza.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "FuelDisplay.h"
#include "Item.h"
#include "ItemModel.h"
#include "OrderDocumentModel.h"
#include "PosCore.h"
#include "SqlTransaction.h"
#include "TimeSource.h"
#include "ValueLogger.h"

#include <QDebug>

namespace {

const Item *itemById(int id)
{
    return static_cast<const Item *>(ItemModel::instance()->rowsById.value(id));
}

// Moves the read position alone: a dispensing that cannot become an order
// (its fuel is not an item) is not asked for again.
bool storePosition(ValueLogger *readPosition, const QVariant &nextPosition)
{
    return !readPosition || readPosition->storeValue(nextPosition);
}

} // namespace

bool FuelNozzle::makeDocument(ValueLogger *readPosition, const QVariant &nextPosition)
{
    if (documentId != 0)
        return storePosition(readPosition, nextPosition);
    dispensedNozzleId = id;
    end = TimeSource::now();
    start = end;
    dispensedItemId = itemId;

    const Item *item = itemById(itemId);
    if (!item) {
        qCritical() << name << " Nije pronadjeno gorivo " << itemId;
        return storePosition(readPosition, nextPosition);
    }
    qInfo() << name << " Tocenje " << QString::number(amount, 'g', 6) << item->name();
    qDebug() << name << " Total " << QString::number(total, 'g', 6);

    auto *line = new DocumentItem;
    line->setItemId(itemId);
    const QString displayName = display ? display->name : QString();
    line->setDescription(displayName + QStringLiteral(" P") + QString::number(address) + QStringLiteral(" - ")
                         + item->name());
    line->setQuantity(amount);

    auto *document = new Document(nullptr);
    document->setDescription(name + QStringLiteral(" - ") + item->name());
    document->setTypeId(11);
    document->setStatus(QStringLiteral("ok"));
    document->documentItemModel()->addRow(line);
    if (!storeOrder(document, readPosition, nextPosition)) {
        // Nothing is stored and the position stays where it was: the next
        // poll asks for the same record and the order is made again.
        qCritical() << name << "Narudzba nije sacuvana, tocenje ce biti ponovo preuzeto" << document->lastError();
        delete document;
        return false;
    }

    documentId = document->id();
    unitPrice = line->priceWithTax();
    showOnDisplay();

    PosCore *core = PosCore::instance();
    if (!core || !core->orders()) {
        // Stored all the same: the core's order list loads it at the next start.
        qCritical() << name << "Nema kase za narudzbu" << documentId;
        delete document;
        return true;
    }
    core->orders()->addRow(document);
    return true;
}

bool FuelNozzle::storeOrder(Document *document, ValueLogger *readPosition, const QVariant &nextPosition) const
{
    // The order and the read position that leaves its record behind are
    // one write: a till stopped at any point either has both, and the
    // record is not asked for again, or neither, and it is.
    document->prepareNumber();
    QSqlDatabase db = Baza::instance()->database();
    SqlTransaction transaction(db);
    if (!transaction.isActive()) {
        qCritical() << name << "Transakcija nije zapoceta" << transaction.error();
        return false;
    }
    const QVariant oldPosition = readPosition ? readPosition->value() : QVariant();
    const qlonglong oldRow = readPosition ? readPosition->recordId() : 0;
    // An order type with numbering needs the till's store on the document;
    // an order left without a number still holds the fuel that was sold.
    if (!document->generateNumberInTransaction(db))
        qCritical() << name << "Narudzba nije numerisana";
    bool stored = document->dbSaveInTransaction() && storePosition(readPosition, nextPosition);
    if (stored) {
        stored = transaction.commit();
        if (!stored)
            qCritical() << name << "Greska potvrde transakcije" << transaction.error();
    } else {
        transaction.rollback();
    }
    document->endSave(stored);
    if (!stored && readPosition)
        readPosition->revertValue(oldPosition, oldRow);
    return stored;
}

void FuelNozzle::showOnDisplay() const
{
    if (!display)
        return;
    display->start = start;
    display->end = end;
    display->amount = amount;
    display->total = total;
    display->previousTotal = previousTotal;
    display->unitPrice = unitPrice;
    display->itemId = dispensedItemId;
    display->nozzleId = dispensedNozzleId;
    display->documentId = documentId;
}
