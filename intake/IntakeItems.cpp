#include "IntakeItems.h"

#include "Item.h"
#include "ItemModel.h"
#include "PaymentType.h"
#include "PaymentTypeModel.h"
#include "ReceiptItem.h"
#include "Tax.h"
#include "TaxModel.h"

#include <QCoreApplication>

namespace IntakeItems {

Item *update(int id, const QString &name, double price, int taxId, QString *error)
{
    if (id <= 0) {
        if (error)
            *error = QCoreApplication::translate("IntakeItems", "Neispravna sifra artikla %1").arg(id);
        return nullptr;
    }
    ItemModel *model = ItemModel::instance();
    auto *item = static_cast<Item *>(model->rowsById.value(id));
    const bool created = !item;
    if (created) {
        item = new Item;
        item->setId(id);
    }
    item->setFiscalId(id);
    item->setName(name);
    // The device is programmed with the fiscal name: the sender's text, not
    // a local one that the same number may carry.
    item->setValue(QStringLiteral("fiscal_name"), name);
    item->setPrice(price);
    item->setTaxId(taxId);
    if (created)
        model->addRow(item);
    else
        model->invalidateIndexes();
    return item;
}

bool makeLine(int id, const QString &name, int taxGroup, double price, double quantity, ReceiptItem *line,
              QString *error)
{
    const Tax *tax = taxOfGroup(taxGroup);
    if (!tax) {
        if (error)
            *error = QCoreApplication::translate("IntakeItems", "Poreska grupa %1 nije podesena").arg(taxGroup);
        return false;
    }
    if (!update(id, name, price, tax->id(), error))
        return false;
    line->setItemId(id);
    // The item's own discount rule belongs to our sales, not the sender's.
    line->addDiscount(nullptr);
    line->setName(name);
    line->setPrice(price);
    line->setQuantity(quantity);
    return true;
}

Tax *taxOfGroup(int group)
{
    // The lowest id, whatever order the model keeps: the same row every time.
    Tax *found = nullptr;
    for (Record *row : qAsConst(TaxModel::instance()->rows)) {
        auto *tax = static_cast<Tax *>(row);
        if (tax->taxGroup() == group && (!found || tax->id() < found->id()))
            found = tax;
    }
    return found;
}

PaymentType *paymentType(int fiscalType, QString *error)
{
    for (Record *row : qAsConst(PaymentTypeModel::instance()->rows)) {
        auto *type = static_cast<PaymentType *>(row);
        if (type->fiscalType() == fiscalType)
            return type;
    }
    if (error)
        *error = QCoreApplication::translate("IntakeItems", "Nije podesena vrsta placanja za fiskalni tip %1")
                     .arg(fiscalType);
    return nullptr;
}

} // namespace IntakeItems
