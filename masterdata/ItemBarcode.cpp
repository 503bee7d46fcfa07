/*
 * Stands for one item_barcode row: it shows the barcode as the row's name, compares two copies of
 * a row and prints one for the log.
 */
#include "ItemBarcode.h"

ItemBarcode::ItemBarcode()
{
    m_tableName = QStringLiteral("item_barcode");
}

ItemBarcode::~ItemBarcode() = default;

// The fallback applies only when the row has no barcode column; an empty barcode is returned as it
// is.
QString ItemBarcode::name() const
{
    if (contains(QStringLiteral("barcode")))
        return value(QStringLiteral("barcode")).toString();
    return Record::name();
}

// Rows with different ids are not compared and give false. Quantity is not looked at, so its
// change shows only through the version.
bool ItemBarcode::differs(const ItemBarcode *a, const ItemBarcode *b)
{
    if (a->id() != b->id())
        return false;
    if (a->version() != b->version())
        return true;
    return a->value(QStringLiteral("barcode")).toString() != b->value(QStringLiteral("barcode")).toString()
           || a->value(QStringLiteral("item_id")).toInt() != b->value(QStringLiteral("item_id")).toInt();
}

QDebug operator<<(QDebug debug, const ItemBarcode *barcode)
{
    QDebugStateSaver saver(debug);
    if (!barcode)
        return debug << "ArtikalBarkod: nullptr";
    // The tail shows how many units one scan stands for.
    debug << "ArtikalBarkod: " << barcode->value(QStringLiteral("item_id")) << " - "
          << barcode->value(QStringLiteral("barcode"))
          << QStringLiteral(" (x%1) ").arg(barcode->value(QStringLiteral("quantity")).toDouble(), 0, 'f', 2);
    return debug;
}
