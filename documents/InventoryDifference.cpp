/*
 * Compares counted quantities with booked ones and turns what is left over into a document. The
 * order of calls matters: addCounted() for the lines first, then readBook(), which keeps only
 * items already counted, then differences() or createDocument(). Without a successful readBook()
 * the missing book quantities read as 0, and the whole count would come out as difference.
 */
#include "InventoryDifference.h"

#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

// Document lines keep quantities with three decimals.
double toLinePrecision(double quantity)
{
    // Also removes binary noise: 0.1 + 0.2 - 0.3 is not exactly 0 in doubles, but becomes 0 here
    // and so gives no line.
    return std::round(quantity * 1000.0) / 1000.0;
}

DocumentType *inventoryType()
{
    for (Record *row : DocumentTypeModel::instance()->rows) {
        auto *type = static_cast<DocumentType *>(row);
        if (type->type() == QLatin1String("inventory"))
            return type;
    }
    return nullptr;
}

} // namespace

InventoryDifference::InventoryDifference(int countId, int subjectId)
    : m_countId(countId)
    , m_subjectId(subjectId)
{
}

QString InventoryDifference::description()
{
    return QStringLiteral("Razlike sa popisa");
}

void InventoryDifference::addCounted(int itemId, double quantity, double price)
{
    if (itemId == 0)
        return;
    // Quantities add up while the price is replaced: 2 at 5.00 and then 3 at 6.00 leave 5 at 6.00.
    m_counted[itemId] += quantity;
    m_prices[itemId] = price;
}

bool InventoryDifference::readBook(QSqlDatabase db)
{
    m_book.clear();
    QSqlQuery query(db);
    // With 10 received and 3 given out the book is 7. COALESCE matters for documents whose type is
    // null: without it the NOT condition would be null for those without a parent, and their lines
    // would drop out of the sum.
    query.prepare(QStringLiteral(
        "SELECT di.item_id, SUM(CASE WHEN d.customer_id = ? THEN di.quantity ELSE 0 END - "
        "CASE WHEN d.supplier_id = ? THEN di.quantity ELSE 0 END) AS book "
        "FROM document d INNER JOIN document_item di ON d.id = di.document_id "
        "WHERE d.status = 'ok' AND d.id <> ? AND (d.customer_id = ? OR d.supplier_id = ?) "
        "AND NOT (COALESCE(d.type, '') = 'inventory' AND d.document_id IS NULL) "
        "AND di.item_id IS NOT NULL GROUP BY di.item_id"));
    // The values are bound by position, so their order must follow the question marks: subject
    // twice, the count's own id, subject twice.
    query.addBindValue(m_subjectId);
    query.addBindValue(m_subjectId);
    query.addBindValue(m_countId);
    query.addBindValue(m_subjectId);
    query.addBindValue(m_subjectId);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    while (query.next()) {
        const int itemId = query.value(0).toInt();
        if (m_counted.contains(itemId))
            m_book.insert(itemId, query.value(1).toDouble());
    }
    return true;
}

QMap<int, double> InventoryDifference::differences() const
{
    QMap<int, double> result;
    for (auto it = m_counted.cbegin(); it != m_counted.cend(); ++it) {
        // An item without bookings has book 0. A count of 12 against a book of 15 gives -3, a line
        // that lowers the stock.
        const double difference = toLinePrecision(it.value() - m_book.value(it.key()));
        if (difference != 0.0)
            result.insert(it.key(), difference);
    }
    return result;
}

Document *InventoryDifference::createDocument()
{
    // Looked up before anything is allocated, so the failing path has no document to free.
    DocumentType *type = inventoryType();
    if (!type) {
        m_lastError = QStringLiteral("Nema vrste dokumenta za popis (inventory)");
        return nullptr;
    }
    auto *document = new Document;
    document->setTypeId(type->id());
    // The parent id keeps this document out of the NOT condition in readBook(), so later counts
    // include its lines.
    document->setValue(QStringLiteral("document_id"), m_countId);
    document->setDescription(description());
    document->setCustomerId(m_subjectId);
    document->setSupplierId(0);
    // One line per item: the items differ, so nothing merges.
    const QMap<int, double> lines = differences();
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        auto *line = new DocumentItem;
        line->setItemId(it.key());
        line->setPrice(m_prices.value(it.key()));
        line->setQuantity(it.value());
        document->documentItemModel()->merge(line);
    }
    // Completed, so the stock views count it and no completion books it
    // a second time.
    document->setStatus(QStringLiteral("ok"));
    return document;
}
