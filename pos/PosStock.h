#pragma once

#include <QString>

class Document;
class ItemStockModel;

// How a closed document moves the stock rows its lines name: the check
// that the rows hold enough, and the update by the document type's stock
// direction (-1 out, 1 in, 2 / -2 the line states the stock).
class PosStock
{
public:
    // logName starts every log line (the core's object name).
    PosStock(ItemStockModel *model, const QString &logName);

    bool available(Document *document) const;
    // Changed and new rows are written in one transaction: either every
    // row of the update is stored or none is (the loaded rows are then read
    // back so memory matches the database).
    bool update(Document *document);

private:
    ItemStockModel *m_model;
    QString m_logName;
};
