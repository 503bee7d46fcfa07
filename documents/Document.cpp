#include "Document.h"

#include "AccessModel.h"
#include "Address.h"
#include "Baza.h"
#include "CityModel.h"
#include "Contact.h"
#include "DeliveryTypeModel.h"
#include "DocumentFactory.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentNumbering.h"
#include "SqlTransaction.h"
#include "DocumentOptionModel.h"
#include "DocumentPaymentModel.h"
#include "DocumentSaveState.h"
#include "DocumentTypeModel.h"
#include "Fiscal.h"
#include "FiscalClosureModel.h"
#include "InstallmentModel.h"
#include "LineArithmetic.h"
#include "PaymentType.h"
#include "Shift.h"
#include "SubjectModel.h"
#include "TaxExempt.h"
#include "TaxExemptModel.h"
#include "TimeSource.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QThreadPool>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <cmath>

namespace {

const QString ok = QStringLiteral("ok");
const QString openStatus = QStringLiteral("open");
const QString statusColumn = QStringLiteral("status");

// What a save refused for a database held elsewhere tells the cashier: the
// line or payment stays on screen and is stored by the next save that goes
// through.
const char lockedOutText[] = "Dokument nije sačuvan: bazu drži drugi program ili prozor. Pokušajte ponovo";

// Whether the sale's fiscal receipt is under way: its mark is stored. A
// question that fails counts as none (the completion that holds the mark
// refuses a second receipt all the same).
bool markStored(int documentId)
{
    if (documentId == 0)
        return false;
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("SELECT 1 FROM fiscal_pending WHERE document_id = ?"));
    query.addBindValue(documentId);
    if (!execQuery(query)) {
        qWarning() << "Oznaka fiskalizacije nije procitana" << documentId << query.lastError().text();
        return false;
    }
    return query.next();
}

double round2(double value)
{
    return QString::number(value, 'f', 2).toDouble();
}

bool isZero(double value)
{
    return std::fabs(value) <= 1e-12;
}

Subject *subjectOf(int id)
{
    return static_cast<Subject *>(SubjectModel::instance()->rowsById.value(id));
}

template<typename M>
QJsonArray rowsJson(const M *model)
{
    QJsonArray array;
    if (!model)
        return array;
    for (Record *row : model->rows)
        array.append(row->toJson());
    return array;
}

// A child model goes with its document: its rows are let go now, the model
// itself once the events of its thread are handled (it may be the sender of
// the signal that ends the document). A model made by a pool job and let go
// from another thread goes at once: the pool's threads run no event loop,
// so a deletion posted to one waits for the thread's end and can be lost
// there, and from another thread the model is not the sender on this stack.
template<typename M>
void dropModel(M *model)
{
    if (!model)
        return;
    model->clear();
    model->parentRecord = nullptr;
    model->setParent(nullptr);
    QThread *home = model->thread();
    // The global pool is gone once the program's statics are being ended.
    const QThreadPool *pool = QThreadPool::globalInstance();
    const bool pooledElsewhere = home != QThread::currentThread() && pool && pool->contains(home);
    if (QAbstractEventDispatcher::instance(home) && !pooledElsewhere)
        model->deleteLater();
    else
        delete model;
}

QString cityName(int cityId, bool *found)
{
    Record *city = CityModel::instance()->rowsById.value(cityId);
    *found = city != nullptr;
    return city ? city->value(QStringLiteral("name")).toString() : QString();
}

} // namespace

Document::Document(QObject *parent)
    : QObject(parent)
{
    m_tableName = QStringLiteral("document");
    createModels();
    m_fiscal = new Fiscal;
    clear();
    if (auto *factory = qobject_cast<DocumentFactory *>(parent))
        init(factory);
    else
        init();
}

Document::~Document()
{
    // A save whose transaction never ended lets go of what it kept.
    m_saveState.reset();
    m_beforeDeletes.reset();
    dropModel(m_relations);
    dropModel(m_items);
    dropModel(m_payments);
    dropModel(m_installments);
    dropModel(m_access);
    delete m_contact;
    delete m_fiscal;
    releaseAddress();
}

void Document::createModels()
{
    m_relations = new DocumentGraphModel(this);
    m_items = new DocumentItemModel(this);
    m_payments = new DocumentPaymentModel(this);
    m_installments = new InstallmentModel(this);
    m_access = new AccessModel(this);
    connect(m_relations, &QAbstractItemModel::dataChanged, this, &Document::onChildModelChanged);
    connect(m_items, &QAbstractItemModel::dataChanged, this, &Document::onChildModelChanged);
    connect(m_items, &DocumentItemModel::totalChanged, this, &Document::onDocumentItemModelTotalChanged);
    connect(m_payments, &QAbstractItemModel::dataChanged, this, &Document::onChildModelChanged);
}

void Document::init(DocumentFactory *factory)
{
    if (!factory)
        factory = DocumentFactory::instance();
    if (!factory) {
        qCritical() << "Dokument inicijalizovan bez definisane fabrike dokumenata";
        return;
    }
    factory->initDocument(this);
}

void Document::clear()
{
    // The lines, payments and links of a document closed elsewhere are
    // its books now: deleting them here would change a closed sale. Asked
    // first to tell the cashier at once; what decides is the save below.
    if (!stillOpenInTable())
        return;
    DocumentTypeModel *types = DocumentTypeModel::instance();
    if (DocumentType *first = types->defaultType())
        setTypeId(first->id());
    setCustomerId(0);
    setGuarantorId(0);

    // Every row goes with the document's next save, in its transaction,
    // whose update of the document's row holds only while the stored row
    // is open: a sale closed elsewhere meanwhile keeps all of them.
    m_relations->deleteAllOnSave();
    m_payments->deleteAllOnSave();
    m_items->deleteAllOnSave();
    m_installments->deleteAllOnSave();
    m_access->deleteAllOnSave();

    if (m_contact) {
        // The stored row names the contact, and the key keeps a named
        // contact from being deleted: it goes once the row let go of it.
        if (m_contact->id() != 0)
            m_deleteAfterRow.append(qMakePair(QStringLiteral("contact"), m_contact->id()));
        delete m_contact;
        setContact(nullptr);
    }
    if (Address *address = deliveryAddress()) {
        if (address->id() != 0)
            m_deleteAfterRow.append(qMakePair(QStringLiteral("address"), address->id()));
    }
    setDeliveryAddress(nullptr);

    setDeliveryTypeId(0);
    setTaxExemptId(0);
    setDocumentOptionId(0);
    setDeliveryDate(QDate());
    setNote(QString());
    setDescription(QString());
    setCode(QString());
}


// ------------------------------------------------------------------ columns

void Document::setIdColumn(const QString &column, int id)
{
    setValue(column, id == 0 ? QVariant() : QVariant(id));
}

QString Document::type() const { return value(QStringLiteral("type")).toString(); }
QString Document::status() const { return value(QStringLiteral("status")).toString(); }
QString Document::code() const { return value(QStringLiteral("code")).toString(); }
QString Document::description() const { return value(QStringLiteral("description")).toString(); }
QString Document::note() const { return value(QStringLiteral("note")).toString(); }
int Document::typeId() const { return value(QStringLiteral("type_id")).toInt(); }
int Document::number() const { return value(QStringLiteral("number")).toInt(); }
int Document::fiscalId() const { return value(QStringLiteral("fiscal_id")).toInt(); }
int Document::remoteId() const { return value(QStringLiteral("remote_id")).toInt(); }
int Document::userId() const { return value(QStringLiteral("user_id")).toInt(); }
int Document::customerId() const { return value(QStringLiteral("customer_id")).toInt(); }
int Document::companyId() const { return value(QStringLiteral("company_id")).toInt(); }
int Document::supplierId() const { return value(QStringLiteral("supplier_id")).toInt(); }
int Document::locationId() const { return value(QStringLiteral("location_id")).toInt(); }
int Document::taxExemptId() const { return value(QStringLiteral("tax_exempt_id")).toInt(); }
int Document::documentOptionId() const { return value(QStringLiteral("document_option_id")).toInt(); }
int Document::contactId() const { return value(QStringLiteral("contact_id")).toInt(); }
int Document::deliveryAddressId() const { return value(QStringLiteral("delivery_address_id")).toInt(); }
int Document::deliveryTypeId() const { return value(QStringLiteral("delivery_type_id")).toInt(); }
int Document::guarantorId() const { return value(QStringLiteral("guarantor_id")).toInt(); }
int Document::shiftId() const { return value(QStringLiteral("shift_id")).toInt(); }
int Document::fiscalClosureId() const { return value(QStringLiteral("fiscal_closure_id")).toInt(); }
QDateTime Document::issueDate() const { return value(QStringLiteral("issue_date")).toDateTime(); }
QDateTime Document::receiptDate() const { return value(QStringLiteral("receipt_date")).toDateTime(); }
QDateTime Document::dueDate() const { return value(QStringLiteral("due_date")).toDateTime(); }
QDateTime Document::paymentDate() const { return value(QStringLiteral("payment_date")).toDateTime(); }
QDate Document::deliveryDate() const { return value(QStringLiteral("delivery_date")).toDate(); }

void Document::setFiscalId(int id)
{
    setFiscalClosureId(FiscalClosureModel::instance()->currentId());
    setIdColumn(QStringLiteral("fiscal_id"), id);
    if (id == 0)
        m_fiscal->dbDetach();
}

void Document::setRemoteId(int id) { setIdColumn(QStringLiteral("remote_id"), id); }
void Document::setFiscalClosureId(int id) { setIdColumn(QStringLiteral("fiscal_closure_id"), id); }
void Document::setCompanyId(int id) { setIdColumn(QStringLiteral("company_id"), id); }
void Document::setGuarantorId(int id) { setIdColumn(QStringLiteral("guarantor_id"), id); }
void Document::setSupplierId(int id) { setIdColumn(QStringLiteral("supplier_id"), id); }
void Document::setUserId(int id) { setIdColumn(QStringLiteral("user_id"), id); }
void Document::setShiftId(int id) { setIdColumn(QStringLiteral("shift_id"), id); }
void Document::setDocumentOptionId(int id) { setIdColumn(QStringLiteral("document_option_id"), id); }
void Document::setDeliveryTypeId(int id) { setIdColumn(QStringLiteral("delivery_type_id"), id); }
void Document::setLocationId(int id) { setIdColumn(QStringLiteral("location_id"), id); }
void Document::setNumber(int number) { setIdColumn(QStringLiteral("number"), number); }

void Document::setCustomerId(int id)
{
    if (id != 0)
        qDebug() << "postavljen klijent " << id;
    else
        qDebug() << "ponisten klijent";
    setIdColumn(QStringLiteral("customer_id"), id);
}

void Document::setDescription(const QString &description)
{
    // An empty description is a text, not NULL.
    setValue(QStringLiteral("description"), description.isNull() ? QStringLiteral("") : description);
}

void Document::setNote(const QString &note)
{
    setValue(QStringLiteral("note"), note.isEmpty() ? QVariant() : QVariant(note));
}

void Document::setCode(const QString &code)
{
    setValue(QStringLiteral("code"), code.isEmpty() ? QVariant() : QVariant(code));
}

void Document::setType(const QString &type)
{
    setValue(QStringLiteral("type"), type);
}

void Document::setTypeId(int id)
{
    if (id == typeId())
        return;
    DocumentType *type = DocumentTypeModel::instance()->type(id);
    if (!type) {
        qCritical() << "Vrsta dokumenta nije promijenjena u " << id;
        return;
    }
    setValue(QStringLiteral("type_id"), id);
    setType(type->type());
    setNote(type->note());
}

void Document::setDeliveryAddress(Address *address)
{
    if (address != m_address) {
        releaseAddress();
        holdAddress(address);
    }
    setIdColumn(QStringLiteral("delivery_address_id"), address ? address->id() : 0);
}

void Document::holdAddress(Address *address)
{
    m_address = address;
    if (m_address)
        m_address->addObserver(this);
}

void Document::releaseAddress()
{
    // The delivery form may hold the same address: the last holder deletes it.
    Address *address = m_address;
    m_address = nullptr;
    if (!address)
        return;
    address->removeObserver(this);
    if (address->observerCount() == 0)
        delete address;
}

void Document::setDeliveryDate(const QDate &date)
{
    setValue(QStringLiteral("delivery_date"), date.isValid() ? QVariant(date) : QVariant());
}

void Document::setTaxExemptId(int id)
{
    for (int i = 0; i < m_items->rowCount(); ++i)
        m_items->at(i)->setTaxExemptId(id);
    setIdColumn(QStringLiteral("tax_exempt_id"), id);
}

void Document::setIssueDate(const QDateTime &date)
{
    if (!date.isValid()) {
        setValue(QStringLiteral("issue_date"), QVariant());
        return;
    }
    setValue(QStringLiteral("issue_date"), QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch()));
}

void Document::setReceiptDate(const QDateTime &date) { setValue(QStringLiteral("receipt_date"), date); }
void Document::setPaymentDate(const QDateTime &date) { setValue(QStringLiteral("payment_date"), date); }

void Document::setDueDate(const QDateTime &date)
{
    qDebug() << id() << "due date changed to " << date;
    setValue(QStringLiteral("due_date"), date);
}

void Document::setContact(Contact *contact)
{
    m_contact = contact;
    setIdColumn(QStringLiteral("contact_id"), contact ? contact->id() : 0);
}

// ------------------------------------------------------------------ look-ups

Subject *Document::customer() const { return subjectOf(customerId()); }
Subject *Document::company() const { return subjectOf(companyId()); }
Subject *Document::supplier() const { return subjectOf(supplierId()); }
Subject *Document::guarantor() const { return subjectOf(guarantorId()); }
Subject *Document::location() const { return subjectOf(locationId()); }

QString Document::customerName() const
{
    const Subject *subject = customer();
    return subject ? subject->name() : QString();
}

QString Document::locationCode() const
{
    const Subject *subject = location();
    return subject ? subject->code() : QString();
}

QString Document::locationName() const
{
    const Subject *subject = location();
    return subject ? subject->name() : QString();
}

QString Document::userName() const
{
    // Users are cached among the subjects under negative keys.
    const int user = userId();
    const int key = user > 0 ? -(10 * user) - 2 : user;
    const Record *row = SubjectModel::instance()->rowsById.value(key);
    return row ? row->name() : QStringLiteral("? ") + QString::number(user);
}

DeliveryType *Document::deliveryType() const
{
    return static_cast<DeliveryType *>(DeliveryTypeModel::instance()->rowsById.value(deliveryTypeId()));
}

DocumentType *Document::documentType() const
{
    return DocumentTypeModel::instance()->typeOrDefault(typeId());
}

QString Document::documentOption() const
{
    const int id = documentOptionId();
    if (id == 0)
        return QString();
    const Record *option = DocumentOptionModel::instance()->rowsById.value(id);
    return option ? option->name() : QStringLiteral("NIJE PRONAĐEN RAZLOG POVRATA ") + QString::number(id);
}

QString Document::taxExempt() const
{
    const int id = taxExemptId();
    if (id == 0)
        return QString();
    const auto *exempt = static_cast<TaxExempt *>(TaxExemptModel::instance()->rowsById.value(id));
    return exempt ? exempt->code() + QLatin1Char(' ') + exempt->name()
                  : QStringLiteral("NIJE PRONAĐEN OSLOB. PDV ") + QString::number(id);
}

Address *Document::deliveryAddress()
{
    if (!m_address && deliveryAddressId() != 0) {
        auto *address = new Address;
        address->dbLoad(deliveryAddressId());
        holdAddress(address);
    }
    return m_address;
}

// ------------------------------------------------------------------ derived values

double Document::total() const { return m_items ? m_items->total() : 0.0; }
double Document::taxBaseSum() const { return m_items ? m_items->taxBaseSum() : 0.0; }
double Document::taxTotal() const { return m_items ? m_items->taxTotal() : 0.0; }
double Document::discountTotal() const { return m_items ? m_items->discountTotal() : 0.0; }
double Document::netValueTotal() const { return m_items ? m_items->netValueTotal() : 0.0; }

double Document::totalCash() const
{
    double sum = 0.0;
    if (!m_payments)
        return sum;
    for (int i = 0; i < m_payments->rowCount(); ++i) {
        const DocumentPayment *payment = m_payments->at(i);
        const PaymentType *type = payment->paymentType();
        if (type && type->fiscalType() == 0)
            sum += payment->price();
    }
    return sum;
}

double Document::paymentAcceptedTotal() const
{
    return m_payments ? round2(m_payments->total()) : 0.0;
}

double Document::paymentAmountTotal() const
{
    return paymentAcceptedTotal();
}

double Document::unpaid() const
{
    if (const DocumentType *type = documentType()) {
        if (!type->payment() || type->item() == 0)
            return 0.0;
    }
    const double difference = round2(total()) - round2(paymentAcceptedTotal());
    if (std::fabs(static_cast<float>(difference)) <= 1e-5f)
        return 0.0;
    return difference;
}

bool Document::validationWanted() const
{
    return m_payments && (m_payments->hasType(4) || m_payments->hasGuarantor());
}

bool Document::hasRecords() const
{
    return (m_items && m_items->rowCount() > 0) || (m_payments && m_payments->rowCount() > 0)
           || (m_installments && m_installments->rowCount() > 0);
}

QString Document::anyDescription() const
{
    const QString own = description();
    if (!own.isEmpty())
        return own;
    const int lines = m_items ? m_items->rowCount() : 0;
    if (lines == 1)
        return m_items->at(0)->description();
    if (lines > 1)
        return m_items->at(0)->description() + QStringLiteral(" (+") + QString::number(lines - 1)
               + QStringLiteral(" artikala)");
    return QString();
}

QString Document::contactDescription() const
{
    if (!m_contact)
        return QString();
    QString text = m_contact->name();
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("Adresa: "), QStringLiteral("address")},
        {QStringLiteral("JMBG: "), QStringLiteral("identity_number")},
        {QStringLiteral("Telefon: "), QStringLiteral("phone")},
        {QStringLiteral("LK: "), QStringLiteral("identity_card")},
        {QStringLiteral("ID: "), QStringLiteral("approval_number")},
    };
    for (const auto &field : fields) {
        const QString content = m_contact->value(field.second).toString();
        if (!content.isEmpty())
            text += QStringLiteral("\r\n") + field.first + content;
    }
    return text;
}

QString Document::paymentKindLetter() const
{
    if (!m_payments || m_payments->rowCount() == 0)
        return QString();
    int highest = m_payments->at(0)->type();
    for (int i = 1; i < m_payments->rowCount(); ++i)
        highest = qMax(highest, m_payments->at(i)->type());
    static const QStringList letters{QStringLiteral("G"), QStringLiteral("O"), QStringLiteral("C"),
                                     QStringLiteral("K"), QStringLiteral("V")};
    return highest >= 0 && highest < letters.size() ? letters.at(highest) : QStringLiteral("?");
}

QString Document::installmentPlanText() const
{
    if (!m_installments || m_installments->rowCount() == 0)
        return QString();
    QStringList runs;
    QString amount;
    int length = 0;
    const auto closeRun = [&] {
        if (length > 0)
            runs << QString::number(length) + QStringLiteral(" rata u iznosu od ") + amount;
    };
    for (int i = 0; i < m_installments->rowCount(); ++i) {
        const QString next =
            QString::number(m_installments->at(i)->value(QStringLiteral("amount")).toDouble(), 'f', 2);
        if (length > 0 && next == amount) {
            ++length;
            continue;
        }
        closeRun();
        amount = next;
        length = 1;
    }
    closeRun();
    return QStringLiteral("Odloženo plaćanje:\r\n") + runs.join(QStringLiteral("\r\n"));
}

bool Document::isNewerThan(const Document *other) const
{
    return other && id() == other->id() && version() > other->version();
}

bool Document::isReadOnly() const
{
    return status() == ok || m_fiscalPending;
}

QString Document::readOnlyReason() const
{
    if (m_fiscalPending)
        return QStringLiteral("Dokument %1 čeka odgovor fiskalnog uređaja i ne može se mijenjati").arg(id());
    if (status() == ok)
        return QStringLiteral("Dokument je zaključen i ne može se mijenjati (dokument %1)").arg(id());
    return QString();
}

bool Document::isModified() const
{
    const auto anyModified = [](const auto *model) {
        if (!model)
            return false;
        for (const Record *row : model->rows) {
            if (row->isModified())
                return true;
        }
        return false;
    };
    if (anyModified(m_items) || anyModified(m_payments) || anyModified(m_installments))
        return true;
    // A plan taken off waits for the save to delete its stored rows.
    if (m_installments && !m_installments->pendingDeletes.isEmpty())
        return true;
    if (m_items && !m_items->replacedLines().isEmpty())
        return true;
    return Record::isModified();
}

void Document::loadFromCard(Record *card)
{
    if (!card)
        return;
    setCustomerId(card->value(QStringLiteral("subject_id")).toInt());
    if (!m_contact)
        m_contact = new Contact;
    m_contact->setName(card->name());
    m_contact->setValue(QStringLiteral("approval_number"), card->value(QStringLiteral("code")));
    if (m_contact->dbSave())
        setContact(m_contact);
    else
        qCritical() << objectName() << "Podaci sa kartice nisu sacuvani u kontakt";
}

void Document::mergeItems(DocumentItemModel *model)
{
    Q_UNUSED(model)
}

void Document::mergePayments(DocumentPaymentModel *model)
{
    Q_UNUSED(model)
}

// ------------------------------------------------------------------ loading

Record *Document::fromSqlRecord(const QSqlRecord &row)
{
    Record::fromSqlRecord(row);
    m_closedElsewhere = false;
    const int documentId = id();
    m_fiscalPending = status() == openStatus && markStored(documentId);
    m_loading = true;
    if (!m_relations)
        m_relations = new DocumentGraphModel;
    m_relations->load(documentId);
    if (!m_items)
        m_items = new DocumentItemModel;
    m_items->load(documentId);
    if (!m_payments)
        m_payments = new DocumentPaymentModel;
    m_payments->load(documentId);
    if (!m_installments)
        m_installments = new InstallmentModel;
    m_installments->load(documentId);
    if (!m_access)
        m_access = new AccessModel;
    m_access->loadTable(documentId);
    m_loading = false;

    // The fiscal row carries the document's id; a document never fiscalized
    // has none, and must not keep the result of what was loaded before.
    m_fiscal->clearValues();
    m_fiscal->setState(New);
    m_fiscal->dbLoadWhere(QStringLiteral("id = ?"), {documentId});

    if (m_address && m_address->id() != deliveryAddressId())
        releaseAddress();

    if (contactId() != 0) {
        auto *loaded = new Contact;
        loaded->dbLoad(contactId());
        if (loaded->id() == 0) {
            delete loaded;
            loaded = nullptr;
        }
        if (m_contact != loaded)
            delete m_contact;
        m_contact = loaded;
    }
    return this;
}

// ------------------------------------------------------------------ debug

QDebug operator<<(QDebug debug, const Document *document)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "Dokument: " << (document ? document->id() : 0);
    return debug;
}

// ------------------------------------------------------------------ numbering

bool Document::generateNumber()
{
    const DocumentType *type = documentType();
    if (type && type->code() != 0 && number() <= 0 && status() != ok) {
        qCritical() << objectName()
                    << QStringLiteral("Dokument %1 nema ispravan status (ok), broj nije generisan").arg(id());
        return false;
    }
    prepareNumber();
    QSqlDatabase db = Baza::instance()->database();
    SqlTransaction transaction(db);
    if (!transaction.isActive()) {
        qCritical() << "Greska kreiranja sekvence" << transaction.error();
        return false;
    }
    const Snapshot before = snapshot();
    if (!generateNumberInTransaction(db))
        return false;
    if (!transaction.commit()) {
        qCritical() << "Greska kreiranja sekvence" << transaction.error();
        restore(before);
        return false;
    }
    return true;
}

void Document::prepareNumber()
{
    const DocumentType *type = documentType();
    if (!type || type->code() == 0 || number() > 0)
        return;
    const QDateTime issued = issueDate();
    const int year = issued.isValid() ? issued.date().year() : TimeSource::now().date().year();
    QString error;
    // A failure here only leaves the counter to be made by the draw itself.
    if (!DocumentNumbering::prepare(Baza::instance()->database(), type->code(), year, &error))
        qWarning() << objectName() << "Brojac dokumenata nije pripremljen" << error;
}

bool Document::generateNumberInTransaction(const QSqlDatabase &db)
{
    const DocumentType *type = documentType();
    if (!type) {
        qCritical() << objectName() << "Nepoznat tip dokumenta, generisanje broja nije izvrseno";
        return true;
    }
    if (type->code() == 0) {
        qDebug() << objectName() << "Generisanje sifre za dokument je iskljuceno";
        return true;
    }
    if (number() > 0) {
        qCritical() << objectName() << QStringLiteral("Dokument %1 ima generisan broj %2").arg(id()).arg(number());
        return false;
    }
    // Found by id, not by a walk over every subject: sites number a
    // document at every passage and hold thousands of subjects.
    const QVariant supplier = value(QStringLiteral("supplier_id"));
    const Record *store = supplier.isNull() ? nullptr : SubjectModel::instance()->rowsById.value(supplier.toInt());
    if (!store) {
        qCritical() << "Greska kreiranja sekvence: Nije podešen magacin" << supplierId();
        return false;
    }

    // The year that goes into the code is the year that is counted.
    const QDateTime issued = issueDate();
    const int year = issued.isValid() ? issued.date().year() : TimeSource::now().date().year();
    QString error;
    const int drawn = DocumentNumbering::draw(db, type->code(), year, &error);
    if (drawn == 0) {
        qCritical() << "Greska kreiranja sekvence" << error;
        return false;
    }
    setNumber(drawn);
    setCode(DocumentNumbering::code(store->value(QStringLiteral("code")).toString(), typeId(), year, drawn));
    return true;
}

// ------------------------------------------------------------------ saving

bool Document::dbSave()
{
    m_lockedOut = false;
    if (m_saveHeld) {
        qDebug() << objectName() << "Cuvanje dokumenta ceka zakljucenje" << id();
        return true;
    }
    if (m_fiscalPending) {
        // Whatever a screen or a model left in memory (a status, a line) is
        // not the sale the device is making the receipt of.
        m_lastError = readOnlyReason();
        qWarning() << objectName() << "Dokument ceka odgovor fiskalnog uredjaja, nije sacuvan" << id();
        settleDeletes(false);
        return false;
    }
    if (!beginSave())
        return false;
    QSqlDatabase db = Baza::instance()->database();
    int errors = 0;
    // Its rows save through their own calls for the connection; while it is
    // open a connection the server ended is not opened again under them.
    SqlTransaction transaction(db);
    if (transaction.isActive()) {
        saveRows(errors);
    } else {
        // Rows written outside a transaction could not be taken back when
        // a later one fails: nothing is written.
        const QString reason = transaction.error();
        qCritical() << "greska START/BEGIN TRANSACTION " << reason;
        m_lockedOut = transaction.lockedOut();
        if (m_lockedOut)
            noteSaveFailure(errors, QString::fromUtf8(lockedOutText), QString());
        else
            noteSaveFailure(errors, QStringLiteral("Transakcija nije započeta"), reason);
    }

    bool saved = false;
    if (errors == 0) {
        if (transaction.commit()) {
            saved = true;
        } else {
            const QString reason = transaction.error();
            qCritical() << "greska unosa racuna u bazu (commit)" << reason;
            noteSaveFailure(errors, QStringLiteral("Dokument nije upisan (commit)"), reason);
        }
    }
    transaction.rollback();
    endSave(saved);
    return saved;
}

bool Document::dbSaveInTransaction()
{
    if (!beginSave())
        return false;
    int errors = 0;
    saveRows(errors);
    return errors == 0;
}

bool Document::dbSaveInTransactionWhile(const QString &status)
{
    m_saveWhileStatus = status;
    const bool saved = dbSaveInTransaction();
    m_saveWhileStatus.clear();
    return saved;
}

bool Document::beginSave()
{
    if (m_saving) {
        qWarning() << objectName() << "Dokument se vec cuva" << id();
        return false;
    }
    if (m_closedElsewhere) {
        // Its stored row was closed elsewhere: nothing is written.
        m_lastError = m_closedReason;
        qWarning().noquote() << objectName() << m_lastError << id();
        settleDeletes(false);
        return false;
    }
    m_saving = true;
    m_lastError.clear();

    // Everything the save may change in memory, so that a rolled-back save
    // leaves the document as it found it.
    m_saveState.reset(new DocumentSaveState);
    m_saveState->addRecord(this);
    m_saveState->addRecord(m_fiscal);
    m_saveState->addRecord(m_contact);
    m_saveState->addRecord(deliveryAddress());
    m_saveState->addModel(m_relations);
    m_saveState->addModel(m_payments);
    m_saveState->addModel(m_installments);
    m_saveState->addModel(m_access);

    // A completed document keeps the shift it was completed in, and a sale
    // whose receipt is under way the shift and issue date of the close that
    // sent it to the device: settled after the end of the shift, or the next
    // day, it still belongs where its receipt was printed.
    const bool storedComplete = state() != New && storedValues().value(QStringLiteral("status")).toString() == ok;
    const bool stampsKept = m_fiscalPending && state() != New && shiftId() != 0 && issueDate().isValid();
    if (!stampsKept && (!storedComplete || shiftId() == 0))
        setShiftId(Shift::instance()->id());

    // The program's clock, as every other stamp: a till whose clock is set
    // (or a test that pins it) must not issue documents on another day.
    if (!stampsKept && !(status() == ok && !code().isEmpty() && issueDate().isValid()))
        setIssueDate(TimeSource::now());
    return true;
}

void Document::endSave(bool committed)
{
    if (!m_saving)
        return;
    if (committed) {
        m_deleteAfterRow.clear();
        m_items->saveCommitted();
    } else {
        m_saveState->restore();
        m_items->saveRolledBack();
    }
    settleDeletes(committed);
    m_saveState.reset();
    m_saving = false;
}

void Document::deleteLinesOnSave(const QList<int> &rows)
{
    if (!keepBeforeDeletes())
        return;
    // The payments follow the new total at once; they come back with the
    // lines as well.
    m_items->deleteRowsOnSave(rows);
}

void Document::deletePaymentsOnSave(const QList<int> &rows)
{
    if (keepBeforeDeletes())
        m_payments->deleteRowsOnSave(rows);
}

bool Document::keepBeforeDeletes()
{
    // The save of a closed document is not guarded by its status: nothing
    // of it is taken away.
    m_deletesRefused = readOnlyReason();
    if (!m_deletesRefused.isEmpty())
        return false;
    if (!m_beforeDeletes) {
        m_beforeDeletes.reset(new DocumentSaveState);
        m_beforeDeletes->addModel(m_items);
        m_beforeDeletes->addModel(m_payments);
    }
    return true;
}

void Document::settleDeletes(bool committed)
{
    // Taken first: putting the rows back must not reach it a second time.
    const std::unique_ptr<DocumentSaveState> before = std::move(m_beforeDeletes);
    if (!before || committed)
        return;
    m_deletesRefused = m_lastError.isEmpty() ? QStringLiteral("Dokument nije sačuvan") : m_lastError;
    before->restore();
    qWarning().noquote() << objectName() << "Obrisani redovi dokumenta" << id() << "su vraceni:" << m_deletesRefused;
}

void Document::noteSaveFailure(int &errors, const QString &what, const QString &reason)
{
    // The first failure is the cause; later ones in the same save often
    // only follow from it.
    if (errors == 0)
        m_lastError = reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
    ++errors;
}

void Document::saveRows(int &errors)
{
    // The address and the contact go first: the row then names their ids,
    // also when they were new.
    if (Address *address = deliveryAddress()) {
        if (address->dbSave()) {
            if (address->id() != deliveryAddressId())
                setIdColumn(QStringLiteral("delivery_address_id"), address->id());
        } else {
            qCritical() << "greska unosa nacina isporuke " << address->lastError();
            noteSaveFailure(errors, QStringLiteral("Adresa isporuke nije sačuvana"), address->lastError());
        }
    }
    if (m_contact) {
        if (m_contact->dbSave()) {
            if (m_contact->id() != contactId())
                setIdColumn(QStringLiteral("contact_id"), m_contact->id());
        } else {
            qCritical() << " greska cuvanja kontakt informacija za dokument " << id() << m_contact->lastError();
            noteSaveFailure(errors, QStringLiteral("Kontakt dokumenta nije sačuvan"), m_contact->lastError());
        }
    }

    // The row's own write leaves the database's reason in m_lastError,
    // over the cause an earlier step may have put there.
    const QString earlier = m_lastError;
    bool movedOn = false;
    QVariant storedNow;
    if (!saveOwnRow(&movedOn, &storedNow)) {
        const QString reason = m_lastError;
        m_lastError = earlier;
        qCritical() << " greska cuvanja dokumenta " << toJsonBytes(QJsonDocument::Compact).constData() << reason;
        if (movedOn) {
            // Nothing of it is written: the transaction ends rolled back.
            // The update's own check read what the row holds now.
            closedElsewhere(storedNow.toString(), !storedNow.isValid());
            m_lastError = earlier;
            noteSaveFailure(errors, m_closedReason, QString());
            return;
        }
        noteSaveFailure(errors, QStringLiteral("Dokument nije sačuvan"), reason);
    }
    const int documentId = id();
    // Rows the document let go of (a cleared sale's contact and address),
    // deleted once its row no longer names them.
    for (const auto &gone : qAsConst(m_deleteAfterRow)) {
        QSqlQuery query = sqlQuery(Baza::instance()->database());
        query.prepare(QStringLiteral("DELETE FROM ") + gone.first + QStringLiteral(" WHERE id = ?"));
        query.addBindValue(gone.second);
        if (!execQuery(query)) {
            qCritical() << objectName() << "Zapis" << gone.first << gone.second << "nije obrisan"
                        << query.lastError().text();
            noteSaveFailure(errors, QStringLiteral("Kontakt ili adresa dokumenta nisu obrisani"),
                            query.lastError().text());
        }
    }
    if (documentId == 0) {
        // Lines and payments would be stored without their document.
        if (errors == 0) {
            qCritical() << " greska cuvanja dokumenta: zapis nema id";
            noteSaveFailure(errors, QStringLiteral("Dokument nije dobio id"), QString());
        }
        return;
    }

    m_access->setDocumentId(documentId);
    if (!m_access->dbSave()) {
        qCritical() << " greska cuvanja pristupa za dokument " << documentId << m_access->writeError;
        noteSaveFailure(errors, QStringLiteral("Pristupi dokumenta nisu sačuvani"), m_access->writeError);
    }
    m_relations->setDocumentId(documentId);
    if (!m_relations->dbSave()) {
        qCritical() << " greska cuvanja relacija za dokument " << documentId << m_relations->writeError;
        noteSaveFailure(errors, QStringLiteral("Relacije dokumenta nisu sačuvane"), m_relations->writeError);
    }
    m_items->setDocumentId(documentId);
    if (!m_items->dbSave()) {
        qCritical() << " greska cuvanja stavki za dokument " << documentId << m_items->writeError;
        noteSaveFailure(errors, QStringLiteral("Stavke dokumenta nisu sačuvane"), m_items->writeError);
    }
    m_payments->setDocumentId(documentId);
    if (!m_payments->dbSave()) {
        qCritical() << " greska cuvanja placanja za dokument " << documentId << m_payments->writeError;
        noteSaveFailure(errors, QStringLiteral("Plaćanja dokumenta nisu sačuvana"), m_payments->writeError);
    }
    m_installments->setDocumentId(documentId);
    if (!m_installments->dbSave()) {
        qCritical() << " greska cuvanja rata za dokument " << documentId << m_installments->writeError;
        noteSaveFailure(errors, QStringLiteral("Rate dokumenta nisu sačuvane"), m_installments->writeError);
    }
    if (m_fiscal->isFiscalized()) {
        m_fiscal->setDocumentId(documentId);
        bool fiscalSaved;
        if (m_fiscal->id() != 0) {
            fiscalSaved = m_fiscal->dbSave();
        } else {
            m_fiscal->setId(documentId);
            fiscalSaved = m_fiscal->dbInsert();
        }
        if (!fiscalSaved) {
            qCritical() << " greska cuvanja fiskalnih podataka za dokument " << documentId << m_fiscal->lastError();
            noteSaveFailure(errors, QStringLiteral("Fiskalni podaci dokumenta nisu sačuvani"),
                            m_fiscal->lastError());
        }
    }
}

bool Document::saveOwnRow(bool *movedOn, QVariant *storedNow)
{
    // A row stored open may have been closed by another program on the
    // database since this one read it: the update holds only while it is
    // still open, in the
    // statement the save runs anyway (a line typed or a sale completed
    // costs no extra round trip).
    if (state() != New && id() != 0 && !m_saveWhileStatus.isEmpty())
        return dbUpdateWhile(statusColumn, m_saveWhileStatus, movedOn, storedNow);
    if (state() != New && id() != 0 && storedValues().value(statusColumn).toString() == openStatus)
        return dbUpdateWhile(statusColumn, openStatus, movedOn, storedNow);
    return Record::dbSave();
}

bool Document::stillOpenInTable()
{
    if (m_closedElsewhere) {
        m_lastError = m_closedReason;
        return false;
    }
    if (state() == New || id() == 0 || storedValues().value(statusColumn).toString() != openStatus)
        return true;
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("SELECT status FROM document WHERE id = ?"));
    query.addBindValue(id());
    if (!execQuery(query)) {
        // Not known: the write that follows meets its own error, if any.
        qWarning() << objectName() << "Status dokumenta nije procitan" << id() << query.lastError().text();
        return true;
    }
    if (!query.next()) {
        closedElsewhere(QString(), true);
        return false;
    }
    const QString stored = query.value(0).toString();
    if (stored == openStatus)
        return true;
    closedElsewhere(stored, false);
    return false;
}

void Document::markClosedElsewhere(const QString &reason)
{
    m_closedElsewhere = true;
    m_closedReason = reason;
    m_lastError = reason;
    qCritical().noquote() << objectName() << reason << id();
}

void Document::closedElsewhere(const QString &storedStatus, bool gone)
{
    m_closedElsewhere = true;
    // A row marked deleted is as gone for the cashier as one removed.
    m_closedReason = gone || storedStatus == QLatin1String("deleted")
                         ? QStringLiteral("Dokument je u međuvremenu obrisan")
                         : QStringLiteral("Dokument je u međuvremenu zaključen");
    m_lastError = m_closedReason;
    qCritical().noquote() << objectName() << m_lastError << id()
                          << (gone ? QStringLiteral("(nema zapisa)") : QStringLiteral("status ") + storedStatus);
}

void Document::dbDetach()
{
    // A new document: whatever receipt the stored one waits for is not its.
    m_fiscalPending = false;
    Record::dbDetach();
    m_items->dbDetach();
    m_payments->dbDetach();
    m_access->clearDocumentId();
    m_installments->dbDetach();
    if (m_contact)
        m_contact->dbDetach();
    if (Address *address = deliveryAddress())
        address->dbDetach();
}

Document *Document::duplicate() const
{
    auto *copy = new Document;
    copy->dbLoad(id());
    copy->dbDetach();
    copy->setStatus(QStringLiteral("open"));
    for (const char *column : {"code", "number", "fiscal_id", "remote_id"})
        copy->removeValue(QLatin1String(column));
    delete copy->m_fiscal;
    copy->m_fiscal = new Fiscal;
    copy->m_relations->clear();
    return copy;
}

void Document::reverse()
{
    for (int i = 0; i < m_payments->rowCount(); ++i) {
        DocumentPayment *payment = m_payments->at(i);
        payment->setPrice(-payment->price());
        payment->setReceived(-payment->received());
    }
    for (int i = 0; i < m_items->rowCount(); ++i) {
        DocumentItem *line = m_items->at(i);
        line->setQuantity(-line->quantity());
    }
    const QString amount = QStringLiteral("amount");
    for (int i = 0; i < m_installments->rowCount(); ++i) {
        Installment *installment = m_installments->at(i);
        installment->setValue(amount, -installment->value(amount).toDouble());
    }
}

// ------------------------------------------------------------------ JSON

QJsonObject Document::toJson() const
{
    QJsonObject object = Record::toJson();
    object.insert(QStringLiteral("documentGraph"), rowsJson(m_relations));
    object.insert(QStringLiteral("documentItem"), rowsJson(m_items));
    object.insert(QStringLiteral("documentPayment"), rowsJson(m_payments));
    object.insert(QStringLiteral("documentInstallment"), rowsJson(m_installments));
    object.insert(QStringLiteral("access"), rowsJson(m_access));
    object.insert(QStringLiteral("fiscal"), m_fiscal->toJson());
    if (const Subject *subject = customer())
        object.insert(QStringLiteral("customer"), subject->toJson());
    object.insert(QStringLiteral("deliveryAddress"), deliveryAddressJson());
    object.insert(QStringLiteral("contact"), contactJson());
    object.insert(QStringLiteral("total"), total());
    object.insert(QStringLiteral("total_exempt"), m_items ? m_items->totalExempt() : 0.0);
    return object;
}

QJsonObject Document::deliveryAddressJson() const
{
    const int addressId = deliveryAddressId();
    if (addressId == 0)
        return QJsonObject();
    // Read afresh: the address the document holds may carry unsaved edits.
    Address address;
    address.dbLoad(addressId);
    const int cityId = address.value(QStringLiteral("city_id")).toInt();
    bool found = false;
    const QString city = cityName(cityId, &found);
    if (!found)
        qCritical() << objectName() << "Nije pronadjen gradu id " << cityId;
    address.setValue(QStringLiteral("city"), found ? city : QStringLiteral(""));
    return address.toJson();
}

QJsonObject Document::contactJson() const
{
    const int rowId = contactId();
    if (rowId == 0)
        return QJsonObject();
    Contact row;
    row.dbLoad(rowId);
    if (row.id() == 0)
        return QJsonObject();
    bool found = false;
    const QString city = cityName(row.value(QStringLiteral("city_id")).toInt(), &found);
    if (found)
        row.setValue(QStringLiteral("city"), city);
    return row.toJson();
}

void Document::fromJson(const QJsonObject &object)
{
    if (object.isEmpty())
        return;
    Record::fromJson(object);
    const QString items = QStringLiteral("documentItem");
    if (object.contains(items))
        m_items->mergeJson(object.value(items).toArray());
    const QString access = QStringLiteral("access");
    if (object.contains(access))
        m_access->mergeJson(object.value(access).toArray());
    const QString fiscal = QStringLiteral("fiscal");
    if (object.contains(fiscal))
        m_fiscal->fromJson(object.value(fiscal).toObject());
}

// ------------------------------------------------------------------ checks

bool Document::hasErrors()
{
    return !isValid();
}

bool Document::isValid()
{
    if (sender() && sender() == m_items)
        qWarning() << objectName() << "documentItemModel datachanged";

    const DocumentType *type = documentType();
    if (type)
        m_items->setStock(type->stock());

    const int lines = m_items->rowCount();
    const int payments = m_payments->rowCount();
    m_itemsState = lines > 0 ? 1 : 0;

    int errors = 0;
    const double open = unpaid();
    if (std::fabs(open) > 1e-12) {
        m_paymentsState = -1;
        errors = 1;
    } else {
        m_paymentsState = payments > 0 ? 1 : 0;
    }

    // A sale without a type of its own is left out of every review and
    // cannot be numbered or fiscalized as what it is: it is never ready to
    // close (documentType() would answer the first type for it).
    m_typeMissing = DocumentTypeModel::instance()->type(typeId()) == nullptr;
    if (m_typeMissing) {
        qCritical() << objectName() << "Nema definisanu vrstu dokumenta";
        ++errors;
    }

    bool customerWanted = type && type->customer();
    bool contactWanted = false;
    if (type && type->contact() != 0) {
        const Subject *subject = customer();
        contactWanted = !subject || (subject->typeId() & type->contact()) != 0;
    }

    if (type && type->item() != 0 && type->payment()) {
        const bool settled = isZero(open);
        qDebug() << lines << payments << open << (settled ? "true" : "false");
        if ((lines == 0 && payments == 0) || !settled)
            ++errors;
    } else if (type && type->item() != 0 && lines == 0) {
        ++errors; // a type of goods without a line has nothing to close
    }
    if (!lineQuantityProblem().isEmpty())
        ++errors;

    double installmentPaid = 0.0;
    for (int i = 0; i < payments; ++i) {
        const DocumentPayment *payment = m_payments->at(i);
        const PaymentType *paymentType = payment->paymentType();
        if (!paymentType)
            continue;
        if (paymentType->flag(QStringLiteral("contact")))
            contactWanted = true;
        if (paymentType->client())
            customerWanted = true;
        if (paymentType->flag(QStringLiteral("installment")))
            installmentPaid += payment->price();
    }

    const QString planned = QString::number(m_installments->sum(), 'f', 2);
    const QString paid = QString::number(installmentPaid, 'f', 2);
    if (planned == paid) {
        m_installmentsState = isZero(installmentPaid) ? 0 : 1;
    } else {
        m_installmentsState = -1;
        ++errors;
    }

    if (customerId() != 0) {
        m_customerState = 1;
    } else if (customerWanted) {
        m_customerState = -1;
        ++errors;
    } else {
        m_customerState = 0;
    }

    if (m_contact) {
        m_contactState = 1;
    } else if (contactWanted) {
        m_contactState = -1;
        ++errors;
    } else {
        m_contactState = 0;
    }

    const bool delivered = m_items->hasDelivery();
    const bool knownDelivery = deliveryTypeId() != 0 && deliveryType() != nullptr;
    if (delivered) {
        m_deliveryState = knownDelivery ? 1 : -1;
        if (!knownDelivery)
            ++errors;
    } else if (knownDelivery) {
        m_deliveryState = -1;
        ++errors;
    } else {
        m_deliveryState = 0;
    }

    m_textState = (!note().isEmpty() || !description().isEmpty()) ? 1 : 0;

    emit documentReady(errors == 0);
    emit validated();
    return errors == 0;
}

QString Document::notReadyReason() const
{
    QStringList reasons;
    if (m_typeMissing)
        reasons << (typeId() == 0 ? QStringLiteral("Dokument nema vrstu dokumenta")
                                  : QStringLiteral("Vrsta dokumenta %1 nije definisana").arg(typeId()));
    const DocumentType *type = documentType();
    const int lines = m_items ? m_items->rowCount() : 0;
    const int payments = m_payments ? m_payments->rowCount() : 0;
    if (type && type->item() != 0 && lines == 0 && (payments == 0 || !type->payment()))
        reasons << QStringLiteral("Dokument nema stavki");
    const QString quantity = lineQuantityProblem();
    if (!quantity.isEmpty())
        reasons << quantity;
    const double open = unpaid();
    if (open > 1e-12)
        reasons << QStringLiteral("Nije uplaćen cijeli iznos, preostalo je ") + QString::number(open, 'f', 2);
    else if (open < -1e-12)
        reasons << QStringLiteral("Uplaćeno je više od iznosa dokumenta za ") + QString::number(-open, 'f', 2);
    if (m_installmentsState < 0)
        reasons << QStringLiteral("Plan rata se ne slaže sa plaćanjem na rate");
    if (m_customerState < 0)
        reasons << QStringLiteral("Potrebno je odabrati kupca");
    if (m_contactState < 0)
        reasons << QStringLiteral("Potrebno je unijeti kontakt kupca");
    if (m_deliveryState < 0)
        reasons << QStringLiteral("Dostava nije ispravno zadata");
    return reasons.join(QStringLiteral("; "));
}

QString Document::lineQuantityProblem() const
{
    // Lines that did not come through the search line (a pulled document,
    // a caller of the core) are held to the same range.
    // A type that states what the stock holds (an inventory) may count
    // nothing; every other line moves or sells something.
    const DocumentType *type = documentType();
    const bool states = type && std::abs(type->stock()) == 2;
    const int lines = m_items ? m_items->rowCount() : 0;
    for (int i = 0; i < lines; ++i) {
        const DocumentItem *line = m_items->at(i);
        if (!line)
            continue;
        const double quantity = line->quantity();
        const bool none = std::isfinite(quantity) && std::abs(quantity) < 1
            && LineArithmetic::roundQuantity(quantity) == 0;
        if (!LineArithmetic::isLineQuantity(quantity) && !(states && none))
            return QStringLiteral("Neispravna kolicina %1 u stavci %2").arg(QString::number(line->quantity(), 'g', 6),
                                                                          QString::number(i + 1));
    }
    return QString();
}

void Document::onChildModelChanged()
{
    // The rows a save writes announce their new ids: no second save then.
    if (m_saving)
        return;
    qDebug() << objectName() << "Dokument sačuvan jer je došlo do izmjene podatka nekod od njegovih modela";
    dbSave();
    isValid();
}

void Document::onDocumentItemModelTotalChanged()
{
    if (m_loading || isReadOnly() || !m_payments || m_payments->rowCount() == 0)
        return;
    if (m_payments->total() < 0) {
        // Deleted with the document's next save, which holds only while
        // the stored row is open: the payments of a sale closed elsewhere
        // stay its books.
        qCritical() << "Brisanje postojećih plaćanja jer je došlo do izmjene u stavkama";
        m_payments->deleteAllOnSave();
        return;
    }
    // Cash handed over stays what it was; what it pays and the change
    // follow the new total (the change signal saves and checks again).
    m_payments->settle(total());
}
