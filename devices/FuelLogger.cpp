/*
 * Turns a stream of bytes into fuel orders. Bytes pass from read() through readChar() into the
 * record reader, which keeps its state between calls, so a record may be split over several reads
 * and one read may hold several records. A whole record goes to processData(), which parses it,
 * finds the item through the fuels table, and builds, saves and hands over the document. The fuels
 * table must be filled before records arrive, since a record with an unmapped fuel is logged and
 * dropped.
 */
#include "FuelLogger.h"

#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "Item.h"
#include "ItemModel.h"
#include "OrderDocumentModel.h"
#include "PosCoreInterface.h"

#include <QDebug>
#include <QSqlError>

namespace {

Item *itemById(int id)
{
    // The cast is unchecked and relies on the model holding Item rows; callers must test the
    // result for null.
    return static_cast<Item *>(ItemModel::instance()->rowsById.value(id));
}

} // namespace

FuelLogger::FuelLogger(QObject *parent)
    : QObject(parent)
{
}

FuelLogger::FuelLogger()
    : FuelLogger(nullptr)
{
}

void FuelLogger::addFuelItem(QString fuel, int item)
{
    // The item model has to be loaded by now, because an unknown id is skipped. Adding the same
    // fuel again replaces its item.
    const Item *found = itemById(item);
    if (!found)
        return;
    fuels[fuel] = item;
    qDebug() << objectName() << "gorivo/artikal" << fuel << found->name();
}

void FuelLogger::read(const QByteArray &data)
{
    for (const char ch : data)
        readChar(ch);
}

void FuelLogger::readChar(char ch)
{
    switch (m_reader.take(ch)) {
    case FuelRecordReader::Pending:
        break;
    // When a 'd' caused this, that 'd' has already begun the next record, so only the text before
    // it is lost.
    case FuelRecordReader::Discarded:
        qWarning() << objectName() << "odbaceni podaci" << QString::fromLatin1(m_reader.text());
        break;
    case FuelRecordReader::Record:
        processData(QString::fromLatin1(m_reader.text()));
        break;
    }
}

void FuelLogger::processData(QString data)
{
    qDebug() << objectName() << "obrada podataka " << data;
    const FuelRecord record = FuelRecord::parse(data);
    // The text "d12.5*diesel+x" gives 12.5 and "diesel". Unreadable quantities parse as 0, so this
    // one test refuses them along with zero and negative ones.
    if (!(record.quantity > 0)) {
        qCritical() << objectName() << "Neispravna kolicina " << record.quantityText;
        return;
    }
    const auto fuel = fuels.constFind(record.fuel);
    if (fuel == fuels.constEnd()) {
        qCritical() << objectName() << "Nije podesena vrsta goriva " << record.fuel;
        return;
    }
    // The table keeps ids; an item the model has since dropped would give
    // a line without name, price or tax.
    const Item *item = itemById(fuel.value());
    if (!item) {
        qCritical() << objectName() << "Nije pronadjen artikal za gorivo " << record.fuel << fuel.value();
        return;
    }

    // Everything that can refuse the record has been checked above, so nothing has to be freed on
    // those returns.
    auto *line = new DocumentItem;
    line->setItemId(item->id());
    line->setQuantity(record.quantity);

    auto *document = new Document(nullptr);
    document->setDescription(item->name());
    document->setStatus(QStringLiteral("open"));
    document->setTypeId(11);
    // The fuel is out of the pump whatever the database says: a failed save
    // is reported, and the order still reaches the cashier, whose payment
    // saves it again.
    if (!document->dbSave())
        qCritical() << objectName() << "Greska snimanja narudzbe" << data << document->lastError();
    // The line takes the document's id, which is why the document is saved once before this and
    // again when complete.
    line->setDocumentId(document->id());
    document->documentItemModel()->addRow(line);
    document->setStatus(QStringLiteral("ok"));
    document->generateNumber();
    if (!document->dbSave())
        qCritical() << objectName() << "Greska snimanja narudzbe" << data << document->lastError();

    PosCoreInterface *core = PosCoreInterface::instance();
    if (!core || !core->orders()) {
        qCritical() << objectName() << "Nema kase za narudzbu" << document->id();
        // The document has no parent and no order list took it, so it is deleted here; what was
        // saved stays in the database.
        delete document;
        return;
    }
    core->orders()->addRow(document);
}
