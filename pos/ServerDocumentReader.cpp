/*
 * Takes a document the server sent as JSON into a sale that is open here: its customer, note,
 * lines and payments, plus a relation row that names the server document. load() is the entry and
 * runs its refusals first, so the ones that return false leave the sale as it was. linesProblem()
 * vets the lines before addLine() builds them, so addLine() converts values without checking them
 * again. The relation row is also the guard against a second load: relationName() writes the text
 * that alreadyTaken() later searches for. Items, stock, document types and payment types are
 * looked up in the shared in-memory models, so those must be filled beforehand. What goes wrong
 * reaches the cashier through the core's lastError, or only the log.
 */
#include "ServerDocumentReader.h"

#include "Discount.h"
#include "DiscountModel.h"
#include "Document.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "Item.h"
#include "ItemModel.h"
#include "ItemStock.h"
#include "ItemStockModel.h"
#include "LineArithmetic.h"
#include "OpenDocumentModel.h"
#include "PaymentType.h"
#include "PaymentTypeModel.h"
#include "PosSync.h"
#include "ServerReplyCheck.h"
#include "StoredTime.h"
#include "Subject.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtMath>

#include <cmath>

// The name is taken from the core once, here; a later change of its objectName does not reach the
// log lines.
ServerDocumentReader::ServerDocumentReader(PosSync *core)
    : m_core(core)
    , m_name(core->objectName())
{
}

// Builds id:type:code, for example 12:1:A7. alreadyTaken() matches the first two parts with their
// colons, so a change of this format must be made there too, or documents already joined are no
// longer recognised.
QString ServerDocumentReader::relationName(const QJsonObject &e)
{
    return QString::number(e.value(QStringLiteral("id")).toInt()) + QLatin1Char(':')
        + QString::number(e.value(QStringLiteral("type_id")).toInt()) + QLatin1Char(':')
        + e.value(QStringLiteral("code")).toString();
}

bool ServerDocumentReader::alreadyTaken(Document *doc, const QJsonObject &e, const QString &layer) const
{
    // The guard looks for the relation this reader writes (and for the tag
    // older installations wrote), so a second load of one server document
    // is refused instead of doubling its lines.
    const int id = e.value(QStringLiteral("id")).toInt();
    // The closing colon ends the type id: for document 12 of type 1 the prefix is 12:1: and does
    // not match 12:10:A7. The code is left out, so a document sent again with another code still
    // counts as the same one.
    const QString prefix = QString::number(id) + QLatin1Char(':')
        + QString::number(e.value(QStringLiteral("type_id")).toInt()) + QLatin1Char(':');
    // The bracket does the colon's work here: #[12] is not found in #[123]. The tag may stand
    // anywhere in the name, so it is searched with contains().
    const QString tag = QStringLiteral("#[") + QString::number(id) + QLatin1Char(']');
    DocumentGraphModel *relations = doc->documentGraphModel();
    for (Record *row : qAsConst(relations->rows)) {
        auto *relation = static_cast<DocumentGraph *>(row);
        // The same id under another layer is a different document and does not count as taken.
        if (relation->layer() != layer)
            continue;
        const QString name = relation->name();
        if (name.startsWith(prefix) || name.contains(tag))
            return true;
    }
    return false;
}

// Returns false only when both sides name a customer and they differ: sale 5 with server 5 or with
// server 7 gives true and false. A sale without a customer takes the server's. A server document
// with no customer, or with one the database does not hold, leaves the sale with customer 0, and
// the load goes on.
bool ServerDocumentReader::takeCustomer(Document *doc, const QJsonObject &e)
{
    const int customerId = e.value(QStringLiteral("customer_id")).toInt();
    if (customerId == 0) {
        doc->setCustomerId(0);
        return true;
    }
    Subject subject;
    subject.dbLoad(customerId);
    if (subject.isEmpty() || subject.id() == 0) {
        qCritical().noquote() << m_name << "Klijent nije pronadjen " << customerId;
        doc->setCustomerId(0);
        return true;
    }
    if (doc->customerId() == 0) {
        doc->setCustomerId(subject.id());
        return true;
    }
    if (doc->customerId() == subject.id())
        return true;
    qCritical().noquote() << m_name
                          << QObject::tr("Dokument %1 odbijen, razlicit kupac ").arg(e.value(QStringLiteral("id")).toInt());
    return false;
}

// False means refused with nothing changed. True does not prove that lines were added: it is also
// returned for a document joined before and for one with a differing customer. A null sale is
// refused without setting lastError.
bool ServerDocumentReader::load(Document *doc, const QJsonObject &e)
{
    if (!doc)
        return false;
    // A sale whose receipt is under way is the device's, a closed one is
    // done: neither takes anything more, in memory or stored.
    if (doc->isReadOnly()) {
        m_core->setLastError(QObject::tr("Dokument %1 sa servera nije preuzet: %2")
                                 .arg(QString::number(e.value(QStringLiteral("id")).toInt()), doc->readOnlyReason()));
        return false;
    }
    // Without its day the relation row cannot be stored, and with it the
    // whole sale: refused before anything changes.
    qint64 issued = 0;
    // The reason is written by issueDate() and passed on to the cashier unchanged; the day it
    // yields ends up as the relation's version.
    QString reason;
    if (!ServerReplyCheck::issueDate(e, &issued, &reason)) {
        m_core->setLastError(reason);
        return false;
    }
    // A line the sale cannot hold refuses the whole document, before any
    // of it is taken: half an invoice is no invoice.
    const QString lines = linesProblem(e);
    if (!lines.isEmpty()) {
        m_core->setLastError(QObject::tr("Dokument %1 sa servera nije preuzet: %2")
                                 .arg(QString::number(e.value(QStringLiteral("id")).toInt()), lines));
        return false;
    }
    const int id = e.value(QStringLiteral("id")).toInt();
    const int typeId = e.value(QStringLiteral("type_id")).toInt();
    const bool reserve = e.value(QStringLiteral("reserve")).toBool();
    // One layer value serves both the search in alreadyTaken() and the relation written below. A
    // type id the model does not know gives "unknown" in both places, so such a document is still
    // recognised the second time.
    QString layer = QStringLiteral("unknown");
    if (auto *type = static_cast<DocumentType *>(DocumentTypeModel::instance()->rowsById.value(typeId)))
        layer = type->type();
    // Must stay ahead of takeCustomer(), the first step that can write to the sale: a repeated
    // load then leaves the customer alone as well.
    if (alreadyTaken(doc, e, layer)) {
        m_core->setLastError(QObject::tr("Dokument %1 je već pridružen").arg(id));
        return true;
    }
    if (!takeCustomer(doc, e))
        return true;

    // The server document's number and status are its own: taken into the
    // sale they would close it unnumbered, or give two sales one number.
    if (e.value(QStringLiteral("number")).toInt() != 0)
        qDebug().noquote() << m_name << "Broj dokumenta sa servera se ne preuzima" << e.value(QStringLiteral("number")).toInt();
    if (e.contains(QStringLiteral("status")))
        qDebug().noquote() << m_name << "Status dokumenta sa servera se ne preuzima" << e.value(QStringLiteral("status")).toString();
    const int remoteId = e.value(QStringLiteral("remote_id")).toInt();
    // A missing or zero remote_id leaves the value the sale already has.
    if (remoteId != 0)
        doc->setValue(QStringLiteral("remote_id"), remoteId);
    const QString code = e.value(QStringLiteral("code")).toString();
    if (!code.isEmpty() && typeId == 1)
        doc->setValue(QStringLiteral("code"), code);
    // The server's note is added below the sale's own, on a new line, so several documents can be
    // joined without losing earlier notes.
    QString note = doc->note();
    if (!note.isEmpty())
        note += QLatin1Char('\n');
    doc->setNote(note + e.value(QStringLiteral("note")).toString());

    auto *relation = new DocumentGraph;
    relation->setParentId(doc->id());
    relation->setLayer(layer);
    relation->setWeight(e.value(QStringLiteral("total")).toDouble());
    relation->setName(relationName(e));
    relation->setVersion(static_cast<int>(issued));
    doc->documentGraphModel()->addRow(relation);

    // The document's one reserve flag applies to all its lines; addLine() then also writes the
    // stock counts they carry.
    for (const QJsonValue &line : e.value(QStringLiteral("documentItem")).toArray())
        addLine(doc, line.toObject(), reserve);

    PaymentTypeModel *paymentTypes = PaymentTypeModel::instance();
    for (const QJsonValue &value : e.value(QStringLiteral("documentPayment")).toArray()) {
        const QJsonObject payment = value.toObject();
        auto *row = new DocumentPayment;
        // The amount is also the payment's price: a payment row without one
        // cannot be stored, and the document's save would fail.
        const double amount = payment.value(QStringLiteral("price")).toDouble();
        row->setPrice(amount);
        row->setReceived(amount);
        row->setPaymentType(static_cast<PaymentType *>(
            paymentTypes->rowsById.value(payment.value(QStringLiteral("payment_type_id")).toInt())));
        doc->documentPaymentModel()->merge(row);
    }

    // From here on problems are only logged: what was taken stays in the sale, and the item check
    // and documentChanged still run after a failed save.
    if (!doc->isValid())
        qWarning().noquote() << m_name << QObject::tr("Učitani dokument (json) nije validan");
    if (!m_core->openDocuments()->saveCurrent())
        qWarning().noquote() << m_name << QObject::tr("Učitani dokument (json) nije sačuvan");
    m_core->verifyItems(doc);
    emit m_core->documentChanged(doc);
    return true;
}

// Returns the first problem found, or an empty string when the lines can be taken. A missing or
// null documentItem counts as no lines and passes; another type that is not an array is refused.
QString ServerDocumentReader::linesProblem(const QJsonObject &e)
{
    const QJsonValue value = e.value(QStringLiteral("documentItem"));
    if (!value.isUndefined() && !value.isNull() && !value.isArray())
        return QObject::tr("stavke nisu niz");
    const QJsonArray lines = value.toArray();
    for (int i = 0; i < lines.size(); ++i) {
        const QString row = QString::number(i + 1);
        if (!lines.at(i).isObject())
            return QObject::tr("stavka %1 nije objekat").arg(row);
        const QJsonObject line = lines.at(i).toObject();
        const QJsonValue item = line.value(QStringLiteral("item_id"));
        if (!ServerReplyCheck::isPositiveId(item) || !ItemModel::instance()->rowsById.contains(item.toInt()))
            return QObject::tr("stavka %1: nije pronadjen artikal %2")
                .arg(row, item.toVariant().toString());
        const QJsonValue quantity = line.value(QStringLiteral("quantity"));
        if (!quantity.isDouble() || !LineArithmetic::isLineQuantity(quantity.toDouble()))
            return QObject::tr("stavka %1: neispravna kolicina %2")
                .arg(row, quantity.isDouble() ? QString::number(quantity.toDouble(), 'g', 6)
                                              : quantity.toVariant().toString());
        // Both dates are optional: missing, null or a text StoredTime takes as none is accepted,
        // anything else must parse.
        for (const char *key : {"produced", "expires"}) {
            const QJsonValue date = line.value(QLatin1String(key));
            if (!date.isUndefined() && !date.isNull()
                && (!date.isString() || (!StoredTime::isNone(date.toString()) && !StoredTime::parse(date.toString()).isValid())))
                return QObject::tr("stavka %1: neispravan datum %2").arg(row, QLatin1String(key));
        }
        // Optional numbers, either sign, up to and including 1e12 in size. Text is refused here
        // because addLine() would silently read it as 0.
        for (const char *key : {"price", "discount", "item_stock_quantity", "item_stock_reserve"}) {
            const QJsonValue number = line.value(QLatin1String(key));
            if (!number.isUndefined() && !number.isNull()
                && (!number.isDouble() || !std::isfinite(number.toDouble()) || std::abs(number.toDouble()) > 1e12))
                return QObject::tr("stavka %1: neispravna vrijednost %2").arg(row, QLatin1String(key));
        }
    }
    return QString();
}

void ServerDocumentReader::addLine(Document *doc, const QJsonObject &e, bool reserve)
{
    const int itemId = e.value(QStringLiteral("item_id")).toInt();
    auto *item = static_cast<Item *>(ItemModel::instance()->rowsById.value(itemId));
    // linesProblem() has already refused unknown items for load(); this keeps the null pointer
    // from the price and name reads below.
    if (!item) {
        m_core->setLastError(QObject::tr("Nije pronadjen artikal %1").arg(itemId));
        return;
    }
    auto *line = new DocumentItem;
    line->setTaxExemptId(doc->taxExemptId());
    line->setItemId(itemId);

    ItemStockModel *stock = ItemStockModel::instance();
    const int stockId = e.value(QStringLiteral("item_stock_id")).toInt();
    bool chosen = false;
    if (stockId != 0) {
        if (auto *row = static_cast<ItemStock *>(stock->rowsById.value(stockId))) {
            line->setItemStockId(stockId);
            // With reserve set, the server's counts overwrite the shared stock row and are saved
            // at once, apart from the sale's own save.
            if (reserve) {
                row->setReserve(e.value(QStringLiteral("item_stock_reserve")).toDouble());
                row->setQuantity(e.value(QStringLiteral("item_stock_quantity")).toDouble());
                row->dbSave();
                line->setReserve(true);
            }
            chosen = true;
        } else {
            m_core->setLastError(
                QStringLiteral("Nije pronađen ID zaliha %1, zalihe se moraju podesiti na POS-u").arg(stockId));
        }
        // An id not found here is put on the line too. It stays unless the search below finds
        // exactly one stock row for the item and replaces it.
        line->setItemStockId(stockId);
    }
    // Only a single candidate is chosen automatically. With none or several the line keeps what it
    // has, and the candidates go to the log.
    if (!chosen) {
        ItemStockModel *candidates = stock->forItem(itemId);
        QList<ItemStock *> rows;
        for (Record *row : qAsConst(candidates->rows))
            rows << static_cast<ItemStock *>(row);
        if (rows.size() == 1) {
            qDebug().noquote() << m_name << "Pronađen tačno jedan zapis zaliha i odabran " << rows.first()->id();
            line->setItemStockId(rows.first()->id());
        } else if (rows.isEmpty()) {
            qWarning().noquote() << m_name << " nije pronađen nijeda zapis zaliha artikla " << itemId << item->name();
        } else {
            for (ItemStock *row : rows)
                qDebug().noquote() << m_name << row->id()
                                   << QJsonDocument(row->toJson()).toJson(QJsonDocument::Compact);
            qWarning().noquote() << m_name << "pronađeno " + QString::number(rows.size()) + " zapisa za zalihe artikla "
                                 << itemId << item->name() << ", korisnik mora da odabere";
        }
        // The model from forItem() is released here, so its rows must not be used past this point;
        // only an id was kept.
        delete candidates;
    }
    line->setQuantity(e.value(QStringLiteral("quantity")).toDouble());
    // Going through QVariant lets a number serve as text: 2419 becomes "2419", where a plain
    // toString() would give an empty string.
    line->setDot(e.value(QStringLiteral("dot")).toVariant().toString());
    line->setBatch(e.value(QStringLiteral("batch")).toVariant().toString());
    line->setProduced(StoredTime::parse(e.value(QStringLiteral("produced")).toString()));
    line->setExpires(StoredTime::parse(e.value(QStringLiteral("expires")).toString()));

    const double sent = e.value(QStringLiteral("price")).toDouble();
    const double own = item->price();
    // Prices are compared as text with two decimals: 10.001 against 10 is equal and the line's
    // price is left alone, while 10.01 against 10 puts the sent price on the line.
    if (QString::number(sent, 'f', 2) != QString::number(own, 'f', 2)) {
        qWarning().noquote() << m_name
                             << QObject::tr("Cijena artikla %1 od %2 nije ista kao na uvezenom dokumentu %3, koristim "
                                            "poslatu cijenu")
                                    .arg(item->name(), QString::number(own), QString::number(sent));
        line->setPrice(sent);
    }
    const double discount = e.value(QStringLiteral("discount")).toDouble();
    // A missing discount reads as 0 and adds nothing; a negative one passes, as only the size is
    // tested.
    if (qAbs(discount) > 1e-12) {
        if (Discount *base = DiscountModel::instance()->defaultDiscount()) {
            // A copy carries the amount: the shared row stays as it is.
            Discount amount(*base);
            amount.setApply(0);
            // The percent is removed so that the copy carries the sent amount alone, not the
            // default discount's rate beside it.
            amount.removeValue(QStringLiteral("percent"));
            amount.setAmount(discount);
            line->addDiscount(&amount);
        } else {
            qWarning().noquote() << m_name << "Nema podrazumijevanog popusta, popust linije nije prenesen" << discount;
        }
    }
    // The line is handed over last, with its stock, price and discount set, and is not touched
    // afterwards.
    doc->documentItemModel()->merge(line);
}
