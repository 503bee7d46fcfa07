#include "Receipt.h"

#include "Address.h"
#include "Baza.h"
#include "Contact.h"
#include "Decimal.h"
#include "DeliveryType.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemDiscountModel.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "FPReceipt.h"
#include "FiscalPrinter.h"
#include "InstallmentModel.h"
#include "InventoryDifference.h"
#include "Item.h"
#include "ItemModel.h"
#include "Object.h"
#include "PaymentTerminal.h"
#include "PaymentType.h"
#include "PaymentTypeModel.h"
#include "ReceiptItemsModel.h"
#include "ReceiptPaymentsModel.h"
#include "Record.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "StoredTime.h"
#include "Tax.h"
#include "TimeSource.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRelationalTableModel>
#include <QSqlTableModel>

#include <cmath>

namespace {

QVariant idOrNull(int id)
{
    return id != 0 ? QVariant(id) : QVariant(QVariant::Int);
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QVariant::String) : QVariant(text);
}

bool sameDiscounts(ReceiptItem &a, ReceiptItem &b)
{
    const bool aHas = a.hasDiscountModel() && a.discountModel()->rowCount() > 0;
    const bool bHas = b.hasDiscountModel() && b.discountModel()->rowCount() > 0;
    if (!aHas || !bHas)
        return aHas == bHas;
    return a.discountModel()->equals(b.discountModel());
}

// A figure added up over the lines that sell an item; text lines count
// nowhere.
double sumOfSales(const QList<ReceiptItem> &lines, double (ReceiptItem::*figure)() const)
{
    double sum = 0;
    for (const ReceiptItem &line : lines) {
        if (line.itemId() != 0)
            sum += (line.*figure)();
    }
    return sum;
}

} // namespace

Receipt::Receipt(QObject *parent)
    : QObject(parent)
{
    fpReceipt = new FPReceipt(this);
    fpReceipt->clear();
    // The printer reports on the printable receipt, from its own thread;
    // the receipt passes the outcome on to its holders in its own thread,
    // a completion with the number the printer gave.
    connect(fpReceipt, &FPReceipt::completed, this, [this] {
        setFiscalId(fpReceipt->fiscalId());
        notifyCompleted();
    });
    connect(fpReceipt, &FPReceipt::failed, this, &Receipt::notifyFailed);
    clear();
    connect(paymentsModel(), SIGNAL(paymentsChanged()), this, SLOT(validate()));
    validate();
}

Receipt::Receipt()
    : Receipt(nullptr)
{
}

Receipt::~Receipt()
{
    delete deliveryAddress;
    delete contact;
}

// ------------------------------------------------------------ models

ReceiptItemsModel *Receipt::itemsModel()
{
    if (!m_items)
        m_items = new ReceiptItemsModel(this);
    return m_items;
}

ReceiptPaymentsModel *Receipt::paymentsModel()
{
    if (!m_payments)
        m_payments = new ReceiptPaymentsModel(this);
    return m_payments;
}

InstallmentModel *Receipt::installmentModel()
{
    if (!m_installments)
        m_installments = new InstallmentModel(this);
    return m_installments;
}

QList<ReceiptItem> &Receipt::lines()
{
    return itemsModel()->lines();
}

const QList<ReceiptItem> &Receipt::lines() const
{
    static const QList<ReceiptItem> none;
    return m_items ? m_items->lines() : none;
}

// ------------------------------------------------------------ properties

void Receipt::setQueued(bool arg)
{
    if (m_queued == arg)
        return;
    m_queued = arg;
    emit queuedChanged(arg);
}

void Receipt::setPrinting(bool arg)
{
    if (m_printing == arg)
        return;
    m_printing = arg;
    emit printing(arg);
}

void Receipt::setDeleteMe(bool arg)
{
    if (m_deleteMe == arg)
        return;
    m_deleteMe = arg;
    emit deleteMeChanged(arg);
}

void Receipt::setFiscalId(int fiscalId)
{
    if (m_fiscalId == fiscalId)
        return;
    m_fiscalId = fiscalId;
    emit fiscalIdChanged(fiscalId);
}

void Receipt::setStatus(QString status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged(status);
}

void Receipt::notifyCompleted()
{
    emit completed();
}

void Receipt::notifyFailed()
{
    emit failed();
}

// ------------------------------------------------------------ lines and payments

void Receipt::addItem(ReceiptItem item)
{
    QList<ReceiptItem> list = lines();
    if (item.itemId() != 0) {
        for (int i = 0; i < list.size(); ++i) {
            ReceiptItem &line = list[i];
            if (line.itemId() != item.itemId() || line.price() != item.price() || !sameDiscounts(line, item)
                || line.discountPercent() != item.discountPercent())
                continue;
            // A fixed discount given to each line directly belongs to the
            // merged line as their sum; discount rows are reckoned again
            // for the new quantity.
            const bool direct = !(line.hasDiscountModel() && line.discountModel()->rowCount() > 0);
            const Decimal fixed = Decimal::fromDouble(line.discountAmount()) + Decimal::fromDouble(item.discountAmount());
            line.setQuantity(line.quantity() + item.quantity());
            if (direct)
                line.setDiscountAmount(fixed.toDouble());
            item.setQuantity(0);
            ReceiptItem merged = list.takeAt(i);
            if (merged.quantity() != 0)
                list.append(merged);
            break;
        }
    }
    if (item.quantity() != 0)
        list.append(item);
    itemsModel()->setLines(list);
    validate();
}

void Receipt::stornoItem(ReceiptItem item)
{
    QList<ReceiptItem> list = lines();
    double left = item.quantity();
    for (int i = 0; i < list.size() && left != 0;) {
        ReceiptItem &line = list[i];
        if (line.itemId() != item.itemId() || line.price() != item.price()
            || line.discountPercent() != item.discountPercent() || line.discountAmount() != item.discountAmount()) {
            ++i;
            continue;
        }
        const double rest = line.quantity() + left;
        if (rest > 0) {
            line.setQuantity(rest);
            left = 0;
        } else {
            list.removeAt(i);
            left = rest;
        }
    }
    if (left != 0)
        qWarning() << item.name() << "Stornirano vise nego sto postoji " << left;
    itemsModel()->setLines(list);
    validate();
}

void Receipt::appendPayment(Payment p)
{
    qDebug() << "Dodajem placanje " << p.amount() << (p.paymentType ? p.paymentType->name() : QString());
    paymentsModel()->append(p);
}

void Receipt::clear()
{
    fiscal = true;
    m_queued = false;
    m_printing = false;
    m_deleteMe = false;
    documentId = 0;
    customerId = 0;
    supplierId = 0;
    userId = 0;
    shiftId = 0;
    companyId = 0;
    number = 0;
    cashierId = 0;
    code.clear();
    cashierName.clear();
    cashierUsername.clear();
    cashierPassword.clear();
    documentRecord = QSqlRecord();
    itemsModel()->clear();
    // Quiet while clearing: the receipt validates once at the end.
    {
        const QSignalBlocker quiet(this);
        paymentsModel()->clear();
    }
    setStatus(QStringLiteral("open"));
    description.clear();
    delete deliveryAddress;
    deliveryAddress = nullptr;
    delete contact;
    contact = nullptr;
    deliveryType = nullptr;
    deliveryDate = TimeSource::now().date();
    if (m_installments && m_installments->rowCount() > 0)
        m_installments->clear();
    note = QString();
    validate();
    emit receiptEmpty();
}

// ------------------------------------------------------------ sums

double Receipt::total() const
{
    return sumOfSales(lines(), &ReceiptItem::total);
}

double Receipt::paymentTotal() const
{
    if (!m_payments)
        return 0;
    double sum = 0;
    for (const Payment &payment : m_payments->payments()) {
        if (payment.amount() == 0)
            return total();
        sum += payment.amount();
    }
    return sum;
}

double Receipt::balance() const
{
    const double rest = total() - paymentTotal();
    return std::fabs(rest) <= 1e-12 ? 0.0 : rest;
}

double Receipt::discountSum() const
{
    return sumOfSales(lines(), &ReceiptItem::discount);
}

bool Receipt::hasContent() const
{
    return cashierId != 0 || !lines().isEmpty() || (m_payments && !m_payments->payments().isEmpty())
           || !cashierUsername.isEmpty();
}

bool Receipt::isEmpty() const
{
    return !m_items || m_items->lines().isEmpty();
}

double Receipt::taxBaseSum() const
{
    return sumOfSales(lines(), &ReceiptItem::taxBase);
}

double Receipt::taxAmountSum() const
{
    return sumOfSales(lines(), &ReceiptItem::taxAmount);
}

// ------------------------------------------------------------ checks

bool Receipt::validate()
{
    int errors = 0;
    if (lines().isEmpty())
        emit itemsEmpty();
    else
        emit itemsReady();

    if (balance() != 0) {
        emit paymentsError();
        errors = 1;
    } else if (paymentTotal() > 0.001) {
        emit paymentsReady();
    } else {
        emit paymentsEmpty();
    }

    bool contactRequired = false;
    bool customerRequired = false;
    double installmentPayments = 0;
    if (m_payments) {
        for (const Payment &payment : m_payments->payments()) {
            if (!payment.paymentType)
                continue;
            contactRequired |= payment.paymentType->value(QStringLiteral("contact")).toBool();
            customerRequired |= payment.paymentType->value(QStringLiteral("client")).toBool();
            if (payment.paymentType->value(QStringLiteral("installment")).toBool())
                installmentPayments += payment.amount();
        }
    }

    const double installments = m_installments ? m_installments->sum() : 0.0;
    if (QString::number(installments, 'f', 2) != QString::number(installmentPayments, 'f', 2)) {
        ++errors;
        emit installmentError();
    } else if (installmentPayments > 0) {
        emit installmentReady();
    } else {
        emit installmentEmpty();
    }

    bool customerInError = false;
    if (guarantorId != 0) {
        emit guarantorReady();
        customerRequired = true;
    } else {
        emit guarantorEmpty();
    }
    if (customerId != 0) {
        emit customerReady();
    } else if (customerRequired) {
        emit customerError();
        ++errors;
        customerInError = true;
    } else {
        emit customerEmpty();
    }

    if (!contact && contactRequired) {
        ++errors;
        emit contactError();
        emit subjectError();
    } else {
        if (contact)
            emit contactReady();
        else
            emit contactEmpty();
        if (customerInError)
            emit subjectError();
        else if (customerId != 0 || contact || deliveryType || guarantorId != 0)
            emit subjectReady();
        else
            emit subjectEmpty();
    }

    if (deliveryType)
        emit deliveryReady();
    else
        emit deliveryEmpty();

    if (!note.isEmpty() || !description.isEmpty())
        emit noteReady();
    else
        emit noteEmpty();

    emit receiptReady(errors == 0);
    return errors == 0;
}

// ------------------------------------------------------------ printing

void Receipt::prepareFPReceipt()
{
    fpReceipt->clear();
    fpReceipt->id = documentId;
    fpReceipt->code = code;
    fpReceipt->fiscal = fiscal;
    fpReceipt->user.id = cashierId;
    fpReceipt->user.name = cashierName;
    fpReceipt->user.username = cashierUsername;
    fpReceipt->user.password = cashierPassword;
    for (const ReceiptItem &line : lines()) {
        Item *item = line.item();
        if (!item) {
            // A text line: printed as text, counted nowhere.
            FPSale text;
            text.id = int(line.documentItemId());
            text.name = line.name();
            fpReceipt->sales << text;
            continue;
        }
        const int fiscalId = item->fiscalId();
        QString name = item->fiscalName();
        if (name.isEmpty())
            name = item->name();
        // The device's tax group, not the id of the tax row: the drivers
        // print the group's letter.
        const int taxGroup = line.tax() ? line.tax()->taxGroup() : item->taxGroup();
        FPItem fp;
        fp.id = fiscalId;
        fp.extra = 0;
        fp.price = line.price();
        fp.taxGroup = taxGroup;
        fp.name = name;
        fpReceipt->items.insert(fiscalId, fp);
        FPSale sale;
        sale.id = int(line.documentItemId());
        sale.item = fiscalId;
        sale.taxGroup = taxGroup;
        sale.quantity = line.quantity();
        // The price the line is sold at, so the printed amounts are the
        // receipt's own; the line's whole discount (negative when it
        // lowers the line) becomes the sale's reduction.
        sale.price = line.price();
        const double discount = -line.discount();
        sale.discountPrice = std::fabs(discount) <= 1e-12 ? 0.0 : discount;
        sale.discountPercent = 0;
        sale.name = name;
        fpReceipt->sales << sale;
    }
    if (!m_payments)
        return;
    for (const Payment &payment : m_payments->payments()) {
        FPPayment fp;
        fp.type = payment.paymentType ? payment.paymentType->fiscalType() : 0;
        fp.received = payment.received();
        fp.change = payment.change();
        fp.name = payment.paymentType ? payment.paymentType->name() : QString();
        fpReceipt->payments << fp;
    }
}

bool Receipt::printOn(QObject *fiscalPrinter)
{
    auto *printer = qobject_cast<FiscalPrinter *>(fiscalPrinter);
    if (!printer) {
        qCritical() << objectName() << "Racun se moze stampati samo na fiskalnom stampacu" << fiscalPrinter;
        return false;
    }
    prepareFPReceipt();
    printer->printReceipt(fpReceipt);
    return true;
}

// ------------------------------------------------------------ loading

void Receipt::loadDocument(Document *document)
{
    if (!document)
        return;
    documentId = document->id();
    QList<ReceiptItem> list = lines();
    for (Record *row : qAsConst(document->documentItemModel()->rows)) {
        auto *source = static_cast<DocumentItem *>(row);
        ReceiptItem line;
        if (source->item()) {
            line.setItemId(source->item()->id());
            // The stored line's discount is what counts, not the item's
            // current one.
            line.addDiscount(nullptr);
        } else {
            line.setName(source->description());
        }
        line.setDocumentItemId(quint32(source->id()));
        line.setPrice(source->price());
        line.setQuantity(source->quantity());
        line.setDiscountPercent(0);
        // A document line keeps its reduction positive, a receipt line
        // negative.
        line.setDiscountAmount(-qRound64(source->discount() * 100) / 100.0);
        list.append(line);
    }
    itemsModel()->setLines(list);
    for (Record *row : qAsConst(document->documentPaymentModel()->rows)) {
        auto *source = static_cast<DocumentPayment *>(row);
        Payment payment;
        payment.setAmount(source->price());
        payment.paymentType = source->paymentType();
        paymentsModel()->append(payment);
    }
}

bool Receipt::loadDocumentById(int id)
{
    clear();
    QSqlDatabase db = Baza::instance()->database();
    QSqlRelationalTableModel documents(nullptr, db);
    documents.setTable(QStringLiteral("document"));
    documents.setFilter(QStringLiteral("document.id = ") + QString::number(id));
    documents.select();
    if (documents.rowCount() == 0) {
        clear();
        qCritical() << "Greska ucitavanja racuna id = " << id << documents.lastError().text();
        return false;
    }
    documentRecord = documents.record(0);
    type = documentRecord.value(QStringLiteral("type")).toString();
    documentId = documentRecord.value(QStringLiteral("id")).toInt();
    description = documentRecord.value(QStringLiteral("description")).toString();
    issueDate = StoredTime::read(db.driverName(), documentRecord.value(QStringLiteral("issue_date")));

    auto subjectId = [&db](const QVariant &id) {
        if (id.isNull())
            return 0;
        QSqlTableModel subjects(nullptr, db);
        subjects.setTable(QStringLiteral("subject"));
        subjects.setFilter(QStringLiteral("id = ") + QString::number(id.toInt()));
        subjects.select();
        return subjects.rowCount() > 0 ? subjects.record(0).value(QStringLiteral("id")).toInt() : 0;
    };
    supplierId = subjectId(documentRecord.value(QStringLiteral("supplier_id")));
    customerId = subjectId(documentRecord.value(QStringLiteral("customer_id")));

    QSqlQuery query = sqlQuery(db);
    query.prepare(QStringLiteral("select di.*, tax.percent from document_item di LEFT JOIN item i on i.id = "
                                 "di.item_id left join tax on tax.id = i.tax_id where di.document_id = ? "
                                 "ORDER BY di.id"));
    query.addBindValue(documentId);
    if (!query.exec())
        qCritical() << "Greska ucitavanja stavki racuna id = " << id << query.lastError().text();
    while (query.next()) {
        const QSqlRecord row = query.record();
        ReceiptItem line;
        const int itemId = row.value(QStringLiteral("item_id")).toInt();
        if (itemId != 0) {
            line.setItemId(itemId);
            line.addDiscount(nullptr);
        }
        const QString text = row.value(QStringLiteral("description")).toString();
        if (!text.isEmpty())
            line.setName(text);
        if (!row.value(QStringLiteral("tax_id")).isNull())
            line.setTax(row.value(QStringLiteral("tax_id")).toInt());
        line.setDocumentItemId(row.value(QStringLiteral("id")).toUInt());
        line.setPrice(row.value(QStringLiteral("price")).toDouble());
        line.setQuantity(row.value(QStringLiteral("quantity")).toDouble());
        line.setDiscountPercent(0);
        line.setDiscountAmount(-qRound64(row.value(QStringLiteral("discount")).toDouble() * 100) / 100.0);
        addItem(line);
    }
    setStatus(documentRecord.value(QStringLiteral("status")).toString());
    validate();
    return true;
}

// ------------------------------------------------------------ storage

bool Receipt::rollback(SqlTransaction &transaction)
{
    documentId = 0;
    transaction.rollback();
    qDebug() << "DB ROLLBACK";
    return false;
}

bool Receipt::save()
{
    if (!validate()) {
        qWarning() << objectName() << "Račun nije kompletan... popunite potrebna polja";
        return false;
    }
    issueDate = TimeSource::now();
    QSqlDatabase db = Baza::instance()->database();
    SqlTransaction transaction(db);
    if (!transaction.isActive()) {
        qCritical() << "greska unosa racuna u bazu (transakcija) " << transaction.error();
        return rollback(transaction);
    }
    if (deliveryAddress && !deliveryAddress->dbSave()) {
        qCritical() << "greska unosa nacina isporuke " << deliveryAddress->lastError();
        return rollback(transaction);
    }
    if (contact && !contact->dbSave()) {
        qCritical() << "greska unosa kontakt informacija " << contact->lastError();
        return rollback(transaction);
    }

    QSqlQuery query = sqlQuery(db);
    query.prepare(QStringLiteral(
        "INSERT INTO document (number, code, guarantor_id, user_id, shift_id, type, customer_id, supplier_id, "
        "company_id, contact_id, description, issue_date, receipt_date, due_date, payment_date, status, "
        "delivery_type_id, delivery_address_id, delivery_date, note) values (:pNumber, :pCode, :pGuarantor, "
        ":pUser, :pShift, :pType, :pCustomer, :pSupplier, :pCompany, :pContact, :pDescription, :pIssued, "
        ":pReceived, :pDue, :pPaid, :pStatus, :pDeliveryTypeId, :pDeliveryAddressId, :pDeliveryDate, :pNote)"));
    query.bindValue(QStringLiteral(":pNumber"), idOrNull(number));
    query.bindValue(QStringLiteral(":pCode"), textOrNull(code));
    query.bindValue(QStringLiteral(":pGuarantor"), idOrNull(guarantorId));
    query.bindValue(QStringLiteral(":pUser"), idOrNull(userId));
    query.bindValue(QStringLiteral(":pShift"), idOrNull(shiftId));
    query.bindValue(QStringLiteral(":pType"), type);
    query.bindValue(QStringLiteral(":pCustomer"), idOrNull(customerId));
    query.bindValue(QStringLiteral(":pSupplier"), idOrNull(supplierId));
    query.bindValue(QStringLiteral(":pCompany"), idOrNull(companyId));
    query.bindValue(QStringLiteral(":pContact"), idOrNull(contact ? contact->id() : 0));
    query.bindValue(QStringLiteral(":pDescription"), description);
    // The time is bound rather than left to the server's NOW(), which
    // SQLite lacks, in the form the document's own saves write.
    const QVariant now = StoredTime::bound(db, issueDate);
    query.bindValue(QStringLiteral(":pIssued"), now);
    query.bindValue(QStringLiteral(":pReceived"), now);
    query.bindValue(QStringLiteral(":pDue"), now);
    query.bindValue(QStringLiteral(":pPaid"), now);
    query.bindValue(QStringLiteral(":pStatus"), m_status);
    query.bindValue(QStringLiteral(":pDeliveryTypeId"), idOrNull(deliveryType ? deliveryType->id() : 0));
    query.bindValue(QStringLiteral(":pDeliveryAddressId"), idOrNull(deliveryAddress ? deliveryAddress->id() : 0));
    query.bindValue(QStringLiteral(":pDeliveryDate"), deliveryType ? StoredTime::bound(db, QDateTime(deliveryDate, QTime(0, 0)))
                                                                   : QVariant(QVariant::DateTime));
    query.bindValue(QStringLiteral(":pNote"), textOrNull(note));
    if (!query.exec()) {
        qCritical() << "greska unosa racuna u bazu (dokument) " << query.lastError().text() << query.lastQuery();
        return rollback(transaction);
    }
    documentId = query.lastInsertId().toInt();

    QSqlQuery lineQuery = sqlQuery(db);
    lineQuery.prepare(QStringLiteral("INSERT INTO document_item (document_id, item_id, description, quantity, price, "
                                     "discount, tax_id, tax_percent, tax_amount, total) values(?,?,?,?,?,?,?,?,?,?);"));
    QList<ReceiptItem> &list = lines();
    for (ReceiptItem &line : list) {
        lineQuery.addBindValue(documentId);
        lineQuery.addBindValue(idOrNull(int(line.itemId())));
        lineQuery.addBindValue(line.name());
        lineQuery.addBindValue(line.quantity());
        lineQuery.addBindValue(line.price());
        // Stored as the document lines keep it: a reduction is positive.
        lineQuery.addBindValue(-line.discount());
        lineQuery.addBindValue(idOrNull(line.tax() ? line.tax()->id() : 0));
        lineQuery.addBindValue(int(line.taxPercent()));
        lineQuery.addBindValue(line.taxAmount());
        lineQuery.addBindValue(line.total());
        if (!lineQuery.exec()) {
            qCritical() << "greska unosa artikla racuna u bazu " << lineQuery.lastError().text()
                        << lineQuery.lastQuery();
            return rollback(transaction);
        }
        line.setDocumentItemId(lineQuery.lastInsertId().toUInt());
        if (line.hasDiscountModel()) {
            DocumentItemDiscountModel *discounts = line.discountModel();
            discounts->setDocumentItemId(int(line.documentItemId()));
            if (!discounts->dbSave()) {
                qCritical() << "greska unosa artikla racuna u bazu (popusti)" << line.documentItemId();
                return rollback(transaction);
            }
        }
    }

    QSqlQuery paymentQuery = sqlQuery(db);
    paymentQuery.prepare(QStringLiteral("INSERT INTO payment (document_id, terminal_id, payment_type_id, type, "
                                        "received, price, reference) values(?,?,?,?,?,?,?);"));
    for (const Payment &payment : paymentsModel()->payments()) {
        paymentQuery.addBindValue(documentId);
        paymentQuery.addBindValue(idOrNull(payment.terminal ? payment.terminal->id() : 0));
        paymentQuery.addBindValue(idOrNull(payment.paymentType ? payment.paymentType->id() : 0));
        paymentQuery.addBindValue(payment.paymentType ? payment.paymentType->fiscalType() : 0);
        paymentQuery.addBindValue(payment.received());
        paymentQuery.addBindValue(payment.amount());
        paymentQuery.addBindValue(payment.reference);
        if (!paymentQuery.exec()) {
            qCritical() << "greska unosa placanja racuna u bazu " << paymentQuery.lastError().text()
                        << paymentQuery.lastQuery();
            return rollback(transaction);
        }
    }

    if (m_installments) {
        m_installments->setDocumentId(documentId);
        if (!m_installments->dbSave()) {
            qCritical() << "greska unosa rata " << documentId;
            return rollback(transaction);
        }
    }

    // An inventory count books its differences in the same transaction:
    // the count and its differences are stored together or not at all.
    std::unique_ptr<Document> differences;
    if (type == QLatin1String("inventory") && !saveInventoryDifferences(db, differences)) {
        if (differences)
            differences->endSave(false);
        return rollback(transaction);
    }

    if (!transaction.commit()) {
        qCritical() << "greska unosa racuna u bazu (commit)" << transaction.error();
        if (differences)
            differences->endSave(false);
        return rollback(transaction);
    }
    if (differences) {
        differences->endSave(true);
        qDebug() << "Razlike sa popisa unesene u bazu id:" << differences->id();
    }
    qDebug() << "Racun unesen u bazu id:" << documentId;
    return true;
}

bool Receipt::saveInventoryDifferences(QSqlDatabase db, std::unique_ptr<Document> &differences)
{
    if (supplierId == 0) {
        qCritical() << "greska unosa razlika sa popisa: popis nema prodajni subjekt";
        return false;
    }
    InventoryDifference counted(documentId, supplierId);
    for (const ReceiptItem &line : lines())
        counted.addCounted(int(line.itemId()), line.quantity(), line.price());
    if (!counted.readBook(db)) {
        qCritical() << "greska unosa razlika sa popisa (stanje) " << counted.lastError();
        return false;
    }
    if (counted.differences().isEmpty()) {
        qDebug() << "Popis bez razlika id:" << documentId;
        return true;
    }
    differences.reset(counted.createDocument());
    if (!differences) {
        qCritical() << "greska unosa razlika sa popisa " << counted.lastError();
        return false;
    }
    differences->setUserId(userId);
    differences->setCompanyId(companyId);
    if (!differences->dbSaveInTransaction()) {
        qCritical() << "greska unosa razlika sa popisa u bazu " << differences->lastError();
        return false;
    }
    return true;
}

bool Receipt::updateStatus(const QString &status)
{
    if (documentId == 0) {
        qWarning() << "Racun nije prethodno upisan u bazu, ne moze se promijeniti status";
        return false;
    }
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("UPDATE document SET status = :p1 WHERE id = :p2"));
    query.bindValue(QStringLiteral(":p1"), status);
    query.bindValue(QStringLiteral(":p2"), documentId);
    if (!query.exec()) {
        qCritical() << "greska promjene statusa racuna " << query.lastError().text();
        qDebug() << query.lastQuery();
        return false;
    }
    return true;
}

void Receipt::fillSample()
{
    clear();
    auto text = [this](const QString &name) {
        ReceiptItem line;
        line.setName(name);
        line.setQuantity(1);
        addItem(line);
    };
    auto sold = [this](int itemId, double quantity, double percent, double amount) {
        ReceiptItem line;
        line.setItemId(itemId);
        if (line.itemId() == 0)
            return;
        line.addDiscount(nullptr);
        line.setQuantity(quantity);
        line.setDiscountPercent(percent);
        line.setDiscountAmount(amount);
        addItem(line);
    };
    text(QStringLiteral("PROBNI RACUN"));
    const QList<Record *> items = ItemModel::instance()->rows;
    const int first = items.size() > 0 ? items.at(0)->id() : 0;
    const int second = items.size() > 1 ? items.at(1)->id() : first;
    sold(first, 2, 0, 0);
    sold(second, 1, -10, 0);
    sold(first, -1, 0, 0);
    sold(second, 3, 0, -0.5);
    text(QStringLiteral("Hvala na posjeti"));
    const struct
    {
        int type;
        double amount;
    } payments[] = {{1, 1}, {3, 4}, {2, 3}, {0, 1.6}};
    for (const auto &entry : payments) {
        Payment payment;
        payment.paymentType = PaymentTypeModel::instance()->findByFiscalType(entry.type);
        payment.setAmount(entry.amount);
        appendPayment(payment);
    }
    cashierId = 1;
    cashierName = QStringLiteral("Test Kasir");
    cashierUsername = QStringLiteral("0");
    cashierPassword = QStringLiteral("0000");
}

QObject *Receipt::setPrinterPath(const QString &path)
{
    m_printer = Object::findObject(path);
    if (!m_printer)
        qCritical() << objectName() << "Nije pronadjen stampac " << path;
    return m_printer;
}
