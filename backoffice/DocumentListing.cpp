#include "DocumentListing.h"

#include "Contact.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentType.h"
#include "Fiscal.h"

#include <QStandardItemModel>

QStandardItemModel *DocumentListing::build(const QList<int> &ids)
{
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
                QString::number(line->quantity(), 'f', 3),
                QString::number(line->priceWithTax(), 'f', 2),
                QString::number(line->discount(), 'f', 2),
                QString::number(line->total(), 'f', 2),
                document.status(),
                hasFiscal ? fiscal->signature() : QString(),
                hasFiscal ? fiscal->code() : QString(),
                hasFiscal ? fiscal->number() : QString(),
            };
            QList<QStandardItem *> row;
            for (const QVariant &cell : cells) {
                auto *item = new QStandardItem;
                item->setData(cell, Qt::DisplayRole);
                row << item;
            }
            model->appendRow(row);
        }
    }
    return model;
}
