#pragma once

#include <QList>
#include <QMap>
#include <QString>

class Document;
class DocumentItem;
class ItemStock;
class ItemStockModel;
class QSqlDatabase;

// How a closed document moves the stock rows its lines name: the check
// that the rows hold enough, and the update by the document type's stock
// direction (-1 out, 1 in, 2 / -2 the line states the stock).
//
// Several tills share the rows: a sale changes them by relative updates
// in the database (quantity = quantity - ?), never by writing back what
// one till's memory holds, and memory then takes what the database holds.
class PosStock
{
public:
    // logName starts every log line (the core's object name).
    PosStock(ItemStockModel *model, const QString &logName);

    bool available(Document *document) const;
    // The update in a transaction of its own: either every row of the
    // update is stored or none is.
    bool update(Document *document);

    // The update inside a transaction the caller holds on db. Memory is
    // not touched until the caller reports how the transaction ended.
    bool apply(Document *document, const QSqlDatabase &db);
    // After the caller's commit: the rows take the quantities the database
    // holds now, new rows join the model and the lines point at them.
    void committed();
    // After a rollback (or when apply failed): memory stays as it was.
    void rolledBack();

private:
    ItemStockModel *m_model;
    QString m_logName;

    // What apply wrote, for committed(): the change of each row, added
    // (±1) or stated (±2).
    QMap<int, double> m_changed;
    bool m_adds = true;
    QList<ItemStock *> m_created;
    QList<QPair<DocumentItem *, ItemStock *>> m_pointed;
    QList<DocumentItem *> m_unknown;
    // Held rows another program deleted, which a line without a row would
    // otherwise pick again at every sale.
    QList<ItemStock *> m_gone;
};
