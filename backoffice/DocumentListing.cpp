/*
 * Loads the given documents one after another and flattens them into a table model with one row
 * per document line, repeating the document's own values on each. A document without lines
 * therefore adds no row. The model is created without a parent, so the caller has to take
 * ownership of it.
 */
#include "DocumentListing.h"

#include "Contact.h"
#include "Decimal.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentType.h"
#include "Fiscal.h"

#include <QStandardItemModel>

namespace {

// Rounds through Decimal but hands back a double, so the cell stays a number: figure(2.3456, 3)
// gives 2.346.
double figure(double value, int decimals)
{
    return Decimal::fromDouble(value).rounded(decimals).toDouble();
}

} // namespace

QStandardItemModel *DocumentListing::build(const QList<int> &ids)
{
    // Headers and the cells list below are matched by position alone, 16 entries each; a column
    // added to one must go to the same place in the other.
    const QStringList headers{"ID", "Vrsta", "Broj", "Datum", "Kupac", "Kontakt", "IDS", "Opis",
                              "Količina", "Cijena", "Popust", "Ukupno", "Status", "Potpis",
                              "Fiskalni kod", "Fiskalni broj"};
    auto *model = new QStandardItemModel(0, headers.size());
    model->setHorizontalHeaderLabels(headers);
    for (int id : ids) {
        Document document;
        document.dbLoad(id);
        DocumentType *type = document.documentType();
        Fiscal *fiscal = document.fiscal();
        const bool hasFiscal = fiscal && !fiscal->isEmpty();
        for (Record *record : document.documentItemModel()->rows) {
            auto *line = static_cast<DocumentItem *>(record);
            const QList<QVariant> cells{
                document.id(),
                type ? type->name() : QString(),
                document.number(),
                document.issueDate().toString(Qt::ISODate),
                document.customerName(),
                document.contact() ? document.contact()->name() : QString(),
                line->id(),
                line->description(),
                // Figures as numbers, so the spreadsheet can reckon with them.
                figure(line->quantity(), 3),
                figure(line->priceWithTax(), 2),
                figure(line->discount(), 2),
                figure(line->total(), 2),
                document.status(),
                hasFiscal ? fiscal->signature() : QString(),
                hasFiscal ? fiscal->code() : QString(),
                hasFiscal ? fiscal->number() : QString(),
            };
            QList<QStandardItem *> row;
            for (const QVariant &cell : cells) {
                auto *item = new QStandardItem;
                // Setting the QVariant itself keeps its type, where setText would turn the figures
                // into strings.
                item->setData(cell, Qt::DisplayRole);
                row << item;
            }
            model->appendRow(row);
        }
    }
    return model;
}
