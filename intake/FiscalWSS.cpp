/*
 * Takes JSON messages from web socket clients, decides whether the sender may print, and turns the
 * document into a receipt for the printer. onMessage() drives this: the tax table goes in before
 * the document is read, since the lines are checked against the tax model. Errors found while
 * reading are left in the receipt's lastError() and reach the sender through the same failed
 * signal as the printer's own failures. m_channels ties each receipt to its client from before the
 * print call until answer() removes the entry and releases the receipt.
 */
#include "FiscalWSS.h"

#include "AcceptList.h"
#include "FPReceipt.h"
#include "FiscalPrinter.h"
#include "IntakeAccess.h"
#include "IntakeItems.h"
#include "Item.h"
#include "PaymentType.h"
#include "PaymentTypeModel.h"
#include "TaxModel.h"
#include "WebSocketServer.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

namespace {

// A member of another kind reads as the default.
int intOf(const QJsonObject &o, const QString &key, int fallback = 0)
{
    // toInt() also falls back for a number with a fraction: 12 and 12.0 read as 12, while 12.5 and
    // the text "12" give the fallback.
    return o.value(key).toInt(fallback);
}

double numberOf(const QJsonObject &o, const QString &key, double fallback = 0.0)
{
    return o.value(key).toDouble(fallback);
}

// Within what a till can mean, as the other intakes take figures: a
// larger one would overflow further on.
bool withinBounds(double value)
{
    return std::isfinite(value) && std::fabs(value) <= 1e9;
}

QString textOf(const QJsonObject &o, const QString &key)
{
    return o.value(key).toString();
}

} // namespace

FiscalWSS::FiscalWSS(QObject *parent)
    : Object(parent)
    , m_mergeName(QStringLiteral("Stavke po računu"))
{
    m_server = new WebSocketServer(this);
    m_server->setObjectName(QStringLiteral("WebSocketServer"));
    setInterface(QStringLiteral("WebSocketServer"), m_server);
    connect(m_server, &WebSocketServer::received, this, &FiscalWSS::onMessage);
    // Loaded now, not in the middle of the first message.
    TaxModel::instance();
    PaymentTypeModel::instance();
}

FiscalWSS::~FiscalWSS()
{
    // A receipt the printer still holds must outlive the intake: it goes
    // once the printer is done with it.
    for (auto it = m_channels.constBegin(); it != m_channels.constEnd(); ++it) {
        FPReceipt *receipt = it.key();
        // Cuts the receipt off from our slots. One that is not queued stays a child and is deleted
        // with the intake, without an answer to its client.
        receipt->disconnect(this);
        if (!receipt->queued())
            continue;
        // Without a parent the receipt survives the deletion of children in QObject's destructor;
        // the two connections below then make it free itself on either outcome.
        receipt->setParent(nullptr);
        connect(receipt, &FPReceipt::completed, receipt, &QObject::deleteLater);
        connect(receipt, &FPReceipt::failed, receipt, &QObject::deleteLater);
    }
}

void FiscalWSS::setPrinter(QString printer)
{
    if (printer == m_printer)
        return;
    // Stored even when it names no printer: the path is looked up again for each document, so a
    // printer that appears under it later is found.
    m_printer = printer;
    emit printerChanged(printer);
    // A wrong path is told at once, not at the first receipt.
    fiscalPrinter();
}

// Gives null, with a log entry, when the path is empty, finds nothing or names an object of
// another class. Callers must handle the null.
FiscalPrinter *FiscalWSS::fiscalPrinter()
{
    // An empty path would find any component whose id is 0.
    auto *printer = m_printer.isEmpty()
                        ? nullptr
                        : qobject_cast<FiscalPrinter *>(Object::findObject(m_printer, QStringLiteral("FiscalPrinter")));
    if (!printer)
        qCritical() << objectName() << "Nije projadjen objekat klase FiscalPrinter" << m_printer;
    return printer;
}

void FiscalWSS::setMergeItems(bool mergeItems)
{
    if (m_mergeItems == mergeItems)
        return;
    m_mergeItems = mergeItems;
    emit mergeItemsChanged(mergeItems);
}

void FiscalWSS::setMergeName(QString mergeName)
{
    if (m_mergeName == mergeName)
        return;
    m_mergeName = mergeName;
    emit mergeNameChanged(mergeName);
}

void FiscalWSS::setToken(QString token)
{
    if (m_token == token)
        return;
    m_token = token;
    emit tokenChanged(token);
}

// Tries the ways in one after another: a presented token, then the accept list by the peer's
// address, then, only without a client, a signal source that restricts its own senders. A client
// that meets an empty list falls through to the last message, so an unset list refuses rather than
// admits. sender() is meaningful here because onMessage() calls this while it still runs as a
// slot.
QString FiscalWSS::refusalOf(QWebSocket *ws) const
{
    if (IntakeAccess::presentsToken(ws, m_token))
        return QString();
    const AcceptList &list = m_server->accepts();
    if (ws && !list.isEmpty()) {
        // Each message by its own client's address: the list may have come
        // after the client did.
        if (list.names(ws->peerAddress()))
            return QString();
        return tr("Pristup nije dozvoljen: adresa %1 nije na listi dozvoljenih").arg(ws->peerAddress().toString());
    }
    // Without a client it is a call from this program or from a source
    // that keeps its own list.
    if (!ws && IntakeAccess::sourceRestricted(sender()))
        return QString();
    return tr("Pristup nije dozvoljen: nije podesena lista dozvoljenih adresa ni token");
}

// The order of the two answers depends on the outcome. A document refused in here gets its error
// first and the empty object second; one that goes to the printer gets the empty object first,
// because the print call waits for the event loop.
void FiscalWSS::onMessage(QByteArray data, QWebSocket *ws)
{
    qDebug().noquote() << objectName() << "message received\n" << data << "\nfrom"
                       << (ws ? ws->objectName() : QStringLiteral("unknown"));
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parsed);
    qDebug().noquote() << objectName() << "JSON parse result:\r\n" << parsed.errorString();
    // Text that is not a JSON object gives an empty one here: nothing is merged or printed, and
    // the sender still gets the empty object.
    const QJsonObject message = document.object();

    const QString refusal = refusalOf(ws);
    if (!refusal.isEmpty()) {
        qCritical().noquote() << objectName() << refusal << (ws ? ws->peerAddress().toString() : QString());
        // A refused document is answered from the JSON alone: no receipt is built and m_channels
        // is not touched.
        if (message.contains(QStringLiteral("document"))) {
            QJsonObject refused;
            refused.insert(QStringLiteral("id"), intOf(message.value(QStringLiteral("document")).toObject(),
                                                       QStringLiteral("id")));
            refused.insert(QStringLiteral("error"), refusal);
            sendJson(ws, QJsonObject{{QStringLiteral("document"), refused}});
        }
        sendJson(ws, QJsonObject());
        return;
    }

    mergeTaxes(message);

    if (message.contains(QStringLiteral("document"))) {
        FiscalPrinter *printer = nullptr;
        FPReceipt *receipt = receiptFromJson(message.value(QStringLiteral("document")).toObject());
        // A document sent again while it is still with the printer (a
        // sender that did not wait for its answer) is not printed twice.
        const bool repeated = receipt->id != 0 && std::any_of(m_channels.keyBegin(), m_channels.keyEnd(),
                                                               [receipt](const FPReceipt *pending) {
                                                                   return pending->id == receipt->id;
                                                               });
        // Entered after the search above, as the receipt would otherwise find itself, and before
        // any outcome, as answer() needs the entry to reply and release. A repeat gets its own
        // entry too: it fails under its own key while the first one stays pending. A document with
        // id 0, or with no id, is never taken for a repeat.
        m_channels.insert(receipt, ws);
        QString error = receipt->lastError();
        if (error.isEmpty() && repeated)
            error = tr("Dokument %1 je vec poslat na stampu").arg(receipt->id);
        if (error.isEmpty()) {
            // Generated again for every document, as the message may have just changed the tax
            // model.
            TaxModel::instance()->generateFiscalMap();
            if (TaxModel::instance()->fiscalMap.isEmpty())
                error = tr("Poreske stope nisu mapirane");
            else if ((printer = fiscalPrinter()) == nullptr)
                error = tr("Fiskalni stampac nije podesen u aplikaciji");
        }
        if (error.isEmpty()) {
            // From the event loop, not from inside the socket's read: the
            // printer lets events run while it takes a receipt, and a
            // message arriving meanwhile would be left unread.
            QMetaObject::invokeMethod(this, [this, receipt, target = QPointer<FiscalPrinter>(printer)] {
                // The map is searched by address alone, without touching the receipt, which may
                // have been answered and released since the call was posted.
                if (!m_channels.contains(receipt))
                    return;
                // The printer may have been deleted while the call waited, which leaves the
                // QPointer null. The receipt then fails in the usual way, so the client still gets
                // its answer and the entry is removed.
                if (target) {
                    target->printReceipt(receipt);
                    return;
                }
                receipt->setLastError(tr("Fiskalni stampac nije podesen u aplikaciji"));
                receipt->notifyFailed();
            }, Qt::QueuedConnection);
        } else {
            // Answered (and released) by onReceiptFailed, before the empty answer.
            receipt->setLastError(error);
            receipt->notifyFailed();
        }
    }
    sendJson(ws, QJsonObject());
}

void FiscalWSS::mergeTaxes(const QJsonObject &message)
{
    // Only a table that was sent replaces ours: a message without one (or
    // with an empty one) would otherwise delete every stored rate.
    const QJsonArray taxes = message.value(QStringLiteral("tax")).toArray();
    if (taxes.isEmpty()) {
        qDebug() << objectName() << "Poreska tabela nije poslata, ostaje postojeca";
        return;
    }
    TaxModel *model = TaxModel::instance();
    model->update(taxes, true);
    // Commit errors are only logged: the document that came with the table is still read, against
    // whatever the model holds now.
    if (model->commitErrors != 0)
        qCritical() << objectName() << "Broj gresaka sinhronizacije poreza " << model->commitErrors;
}

// Gives back a receipt in every case, as a child of the intake. Only onMessage() enters it in
// m_channels: for another caller an outcome finds no channel, and the receipt is not released by
// answer().
FPReceipt *FiscalWSS::receiptFromJson(QJsonObject r)
{
    auto *receipt = new FPReceipt(this);
    // Connected before anything is read, so a receipt whose reading fails can be reported with
    // notifyFailed() like one that failed at the printer.
    connect(receipt, &FPReceipt::completed, this, &FiscalWSS::onReceiptCompleted);
    connect(receipt, &FPReceipt::failed, this, &FiscalWSS::onReceiptFailed);
    receipt->clear();

    receipt->id = intOf(r, QStringLiteral("id"));
    if (r.contains(QStringLiteral("return_id"))) {
        const QJsonValue value = r.value(QStringLiteral("return_id"));
        // The number may come as text or as a number: "1203" and 1203 both give 1203, and text
        // that is no whole number gives 0.
        receipt->returnId = value.isString() ? value.toString().toInt() : value.toInt();
        qDebug() << objectName() << "Primljeni dokument je povracaj od kupca " << receipt->returnId << value;
    }
    const QJsonObject user = r.value(QStringLiteral("user")).toObject();
    receipt->user.id = intOf(user, QStringLiteral("id"));
    receipt->user.username = textOf(user, QStringLiteral("username"));
    receipt->user.name = textOf(user, QStringLiteral("name"));
    const QJsonObject customer = r.value(QStringLiteral("customer")).toObject();
    receipt->customerId = intOf(customer, QStringLiteral("id"));
    receipt->customerName = textOf(customer, QStringLiteral("name"));
    receipt->customerCode = textOf(customer, QStringLiteral("code"));
    receipt->customerAddress = textOf(customer, QStringLiteral("address"));

    // Looked up once for all lines and allowed to be null: the items are then stored without the
    // printer's check, and onMessage() refuses the document for want of a printer.
    FiscalPrinter *printer = fiscalPrinter();
    const QJsonArray sales = r.value(QStringLiteral("sale")).toArray();
    if (m_mergeItems)
        readMergedSales(receipt, sales, printer);
    else
        readSales(receipt, sales, printer);
    // Payments are skipped once a line has failed, so that the error reported is the first one
    // found.
    if (receipt->lastError().isEmpty())
        readPayments(receipt, r.value(QStringLiteral("payment")).toArray());
    return receipt;
}

bool FiscalWSS::checkTax(FPReceipt *receipt, int taxId)
{
    // An item without a known rate would print under the first group.
    if (TaxModel::instance()->rowsById.contains(taxId))
        return true;
    receipt->setLastError(tr("Nepoznata poreska stopa %1").arg(taxId));
    return false;
}

namespace {

FPSale saleOf(const QJsonObject &line, int position)
{
    FPSale sale;
    // A line without an id takes its zero-based position, so that an error can still name it: the
    // third line becomes 2.
    sale.id = intOf(line, QStringLiteral("id"), position);
    sale.item = intOf(line, QStringLiteral("item_id"));
    // A quantity that is missing or sent as text counts as 1; an explicit 0 stays 0 and is refused
    // by both readers.
    sale.quantity = numberOf(line, QStringLiteral("quantity"), 1.0);
    sale.price = numberOf(line, QStringLiteral("price"));
    sale.name = textOf(line, QStringLiteral("text"));
    sale.discountPrice = numberOf(line, QStringLiteral("discountPrice"));
    return sale;
}

int groupOf(int taxId)
{
    // Both callers run checkTax() first, so the rate is expected to be there. The model hands out
    // its rows as Record; the cast relies on those of the tax model being Tax.
    const Record *tax = TaxModel::instance()->rowsById.value(taxId);
    return tax ? static_cast<const Tax *>(tax)->taxGroup() : 0;
}

} // namespace

// Stops at the first bad line. The lines before it have by then updated their items and sit in the
// receipt, but its lastError() keeps onMessage() from printing it.
void FiscalWSS::readSales(FPReceipt *receipt, const QJsonArray &sales, FiscalPrinter *printer)
{
    for (int position = 0; position < sales.size(); ++position) {
        const QJsonObject line = sales.at(position).toObject();
        FPSale sale = saleOf(line, position);
        const int taxId = intOf(line, QStringLiteral("tax_id"));
        if (sale.quantity == 0) {
            receipt->setLastError(tr("Kolicina stavke %1 je 0").arg(sale.id));
            return;
        }
        // The limit is on the size alone: a quantity of -2 passes, one of 2000000000 does not.
        if (!withinBounds(sale.quantity) || !withinBounds(sale.price) || !withinBounds(sale.discountPrice)) {
            receipt->setLastError(tr("Neispravna kolicina ili iznos stavke %1").arg(sale.id));
            return;
        }
        if (!checkTax(receipt, taxId))
            return;
        // "price" is already the unit price: the device's item carries it
        // as it is.
        QString error;
        Item *item = IntakeItems::update(sale.item, sale.name, sale.price, taxId, &error);
        if (!item) {
            receipt->setLastError(error);
            return;
        }
        if (printer)
            printer->verifyItem(item);
        FPItem fp;
        fp.id = sale.item;
        fp.price = sale.price;
        fp.taxGroup = groupOf(taxId);
        fp.name = sale.name;
        receipt->items.insert(fp.id, fp);
        // The line refers to its item by id and repeats the tax group, so both take it from the
        // same lookup.
        sale.taxGroup = fp.taxGroup;
        receipt->sales << sale;
    }
}

// Works in two passes: all lines are checked and added up before any item is updated, so a bad
// line leaves the items as they were. Lines amounting to 2.50 and 4.00 at tax id 1 and to 3.00 at
// tax id 2 become two sales of quantity 1, priced 6.50 and 3.00.
void FiscalWSS::readMergedSales(FPReceipt *receipt, const QJsonArray &sales, FiscalPrinter *printer)
{
    // One line per tax rate: the rounded amounts of its lines added up.
    QMap<int, double> sums;
    for (int position = 0; position < sales.size(); ++position) {
        const QJsonObject line = sales.at(position).toObject();
        const FPSale sale = saleOf(line, position);
        const int taxId = intOf(line, QStringLiteral("tax_id"));
        if (sale.quantity == 0) {
            receipt->setLastError(tr("Kolicina stavke %1 je 0").arg(sale.id));
            return;
        }
        if (!withinBounds(sale.quantity) || !withinBounds(sale.price) || !withinBounds(sale.discountPrice)) {
            receipt->setLastError(tr("Neispravna kolicina ili iznos stavke %1").arg(sale.id));
            return;
        }
        if (!checkTax(receipt, taxId))
            return;
        // A rate met for the first time starts from 0.0, which QMap's operator[] puts in.
        sums[taxId] += sale.amount();
    }
    // QMap gives the sums in ascending tax id. Adding binary fractions can leave a sum just off
    // the cent, as 0.1 + 0.2 gives 0.30000000000000004, so each is brought back to two decimals
    // before it becomes a price.
    for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
        const int taxId = it.key();
        // The item carries the price it is sold at: the group's sum.
        const double amount = std::round(it.value() * 100.0) / 100.0;
        QString error;
        // The tax id doubles as the item id and the line id: one item stands for each rate, and
        // its price is rewritten by every merged document that uses the rate.
        Item *item = IntakeItems::update(taxId, m_mergeName, amount, taxId, &error);
        if (!item) {
            receipt->setLastError(error);
            return;
        }
        if (printer)
            printer->verifyItem(item);
        FPItem fp;
        fp.id = taxId;
        fp.price = amount;
        fp.taxGroup = groupOf(taxId);
        fp.name = m_mergeName;
        receipt->items.insert(taxId, fp);
        FPSale sale;
        sale.id = taxId;
        sale.item = taxId;
        sale.taxGroup = fp.taxGroup;
        sale.quantity = 1;
        sale.price = amount;
        sale.name = m_mergeName;
        receipt->sales << sale;
    }
}

// An empty list is no error here, and the amounts are not compared with the sum of the lines.
void FiscalWSS::readPayments(FPReceipt *receipt, const QJsonArray &payments)
{
    for (const QJsonValue &value : payments) {
        const QJsonObject object = value.toObject();
        const int typeId = intOf(object, QStringLiteral("id"));
        const PaymentType *type = PaymentTypeModel::instance()->type(typeId);
        if (!type) {
            // Printed as cash it would be a wrong fiscal record.
            receipt->setLastError(tr("Nepoznata vrsta placanja %1").arg(typeId));
            return;
        }
        FPPayment payment;
        // The sender's id only selects one of our stored payment types; what the receipt carries
        // is that type's fiscal type.
        payment.type = type->fiscalType();
        payment.received = numberOf(object, QStringLiteral("received"));
        if (!withinBounds(payment.received)) {
            receipt->setLastError(tr("Neispravan iznos placanja %1").arg(typeId));
            return;
        }
        payment.name = textOf(object, QStringLiteral("name"));
        receipt->payments << payment;
    }
}

void FiscalWSS::onReceiptCompleted()
{
    // The receipt is known only through sender(), so this slot has to be reached by a receipt's
    // signal; a direct call is logged and ends here.
    auto *receipt = qobject_cast<FPReceipt *>(sender());
    if (!receipt) {
        qCritical() << objectName() << "onReceiptCompleted: sender nije klase FPReceipt";
        return;
    }
    QJsonObject document;
    document.insert(QStringLiteral("id"), receipt->id);
    document.insert(QStringLiteral("fiscal_id"), receipt->fiscalId());
    answer(receipt, document, "onReceiptCompleted");
}

// Serves the failures found in this class as well as the printer's. Code here that calls
// notifyFailed() must set lastError first, because this slot reads it while the signal is being
// delivered.
void FiscalWSS::onReceiptFailed()
{
    auto *receipt = qobject_cast<FPReceipt *>(sender());
    if (!receipt) {
        qCritical() << objectName() << "onReceiptFailed: sender nije klase FPReceipt";
        return;
    }
    QJsonObject document;
    document.insert(QStringLiteral("id"), receipt->id);
    document.insert(QStringLiteral("error"), receipt->lastError());
    answer(receipt, document, "onReceiptFailed");
}

void FiscalWSS::answer(FPReceipt *receipt, const QJsonObject &document, const char *slot)
{
    // One answer per receipt: a second outcome finds no channel.
    auto found = m_channels.find(receipt);
    if (found == m_channels.end()) {
        qCritical() << objectName() << slot << "Nije pronadjen kanal za odgovor";
        return;
    }
    // Copied out before erase() makes the iterator invalid. From the erase on, pendingReceipts()
    // no longer counts the receipt, and its id may be sent again.
    const QPointer<QWebSocket> ws = found.value();
    m_channels.erase(found);
    // For a client that has left, the outcome is only logged; the receipt is released just the
    // same.
    if (ws && ws->state() == QAbstractSocket::ConnectedState)
        sendJson(ws, QJsonObject{{QStringLiteral("document"), document}});
    else
        qCritical() << objectName() << "Nije pronadjen kanal za odgovor" << receipt->id;
    // The printer is done with it: the answer was its last use.
    receipt->disconnect(this);
    // Deferred because this runs inside a signal of the receipt itself: deleting it at once would
    // take it away from under the code that emitted.
    receipt->deleteLater();
}

void FiscalWSS::sendJson(QWebSocket *ws, const QJsonObject &answer)
{
    // A message that came without a client has nobody to answer.
    if (!ws)
        return;
    ws->sendTextMessage(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Indented)));
}
