#include "PosCore.h"

#include <QPointer>

#include "ActiveMask.h"
#include "Baza.h"
#include "SqlQuery.h"
#include "Report.h"
#include "ItemStock.h"
#include "FiscalClosure.h"
#include "Card.h"
#include "CardModel.h"
#include "CityModel.h"
#include "CollectionGraphModel.h"
#include "CollectionItemModel.h"
#include "CollectionModel.h"
#include "CountryModel.h"
#include "DeliveryTypeModel.h"
#include "Discount.h"
#include "DiscountModel.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPaymentModel.h"
#include "ScreenNotices.h"
#include "ShiftUserModel.h"
#include "DocumentOptionModel.h"
#include "DocumentPrinter.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "FileModel.h"
#include "Fiscal.h"
#include "FiscalClosureModel.h"
#include "Fiscalizer.h"
#include "IdentityTypeModel.h"
#include "Item.h"
#include "ItemBarcode.h"
#include "ItemBarcodeModel.h"
#include "ItemGraphModel.h"
#include "ItemImageModel.h"
#include "ItemModel.h"
#include "ItemStockModel.h"
#include "Job.h"
#include "PosStock.h"
#include "PeriodDocumentCommit.h"
#include "SaleCommit.h"
#include "SqlCondition.h"
#include "PosTableViews.h"
#include "OpenDocumentModel.h"
#include "OrderDocumentModel.h"
#include "PaymentTerminalModel.h"
#include "PaymentTypeModel.h"
#include "ReportModel.h"
#include "Shift.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "TaxExemptModel.h"
#include "TaxModel.h"
#include "TimeSource.h"
#include "User.h"
#include "UserModel.h"

#include <QDateTime>
#include <QDebug>
#include <QApplication>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
PosCore *&firstCore()
{
    static PosCore *core = nullptr;
    return core;
}

// Shared by every core of the process, as the screens expect one store.
int sharedStoreId = 1;
int sharedCompanyId = 1;

// Pool jobs announce cards and records to GUI receivers: their pointer types
// must be known to queued connections.
void registerPointerTypes()
{
    qRegisterMetaType<Card *>("Card*");
    qRegisterMetaType<Subject *>("Subject*");
    qRegisterMetaType<Item *>("Item*");
    qRegisterMetaType<ItemBarcode *>("ItemBarcode*");
    qRegisterMetaType<Discount *>("Discount*");
    qRegisterMetaType<DocumentItem *>("DocumentItem*");
    qRegisterMetaType<Document *>("Document*");
}
}

PosCore::PosCore()
    : PosCore(nullptr)
{
}

PosCore::PosCore(QObject *parent)
    : Object(parent)
{
    registerPointerTypes();
    if (!firstCore())
        firstCore() = this;
    if (!PosCoreInterface::instance())
        PosCoreInterface::setInstance(this);
    if (!PosStockInterface::current())
        PosStockInterface::setCurrent(this);

    // The process-wide models load on first use, in the order the screens
    // expect them.
    identityTypes();
    users();
    taxes();
    cities();
    deliveryTypes();
    countries();
    paymentTerminals();
    paymentTypes();
    discounts();
    subjects();
    subjectGraph();
    cards();
    fiscalClosures();
    documentTypes();
    documentOptions();
    collections();
    m_collectionGraph = new CollectionGraphModel(this);
    collections()->setGraphModel(m_collectionGraph);
    items();
    itemGraph();
    itemBarcodes();
    files();
    itemImages();
    collectionItems();
    stock();
    reports();
    taxExempts();

    m_orders = new OrderDocumentModel(this);
    m_orders->load(QStringLiteral("(type_id = 11 AND document_id is null)"));

    m_remoteStock = new ItemStockModel(this);
    m_remoteStock->setObjectName(QStringLiteral("RemoteStock"));

    m_openDocuments = new OpenDocumentModel(this);
    connect(m_openDocuments, &OpenDocumentModel::currentChanged, this, &PosCore::setDocument);
    // A deposit or withdrawal whose registration is still under way is
    // stored open too, but it is no sale to go on with (nor an empty one to
    // reuse): the settlement decides it.
    const QVariantList periodTypes{PeriodDocumentCommit::depositTypeId, PeriodDocumentCommit::withdrawalTypeId};
    m_openDocuments->load(SqlCondition(QStringLiteral("type_id"), SqlCondition::IsNull, true)
                          || !SqlCondition(QStringLiteral("type_id"), SqlCondition::In, periodTypes));
    m_openDocuments->nextDocument();

    createReceipt();
    connect(this, &PosCore::doPrintDocumentId, this, &PosCore::printDocumentId);
    // The sales a stopped program left with their fiscalization under way
    // are settled once the components are made and started: the program's
    // start-up (its application object at "/") has it done when its main
    // window shows; a core made on its own does it itself.
    if (!Object::objects().contains(QStringLiteral("/")))
        QTimer::singleShot(0, this, &PosCore::settleAtStart);
}

PosCore::~PosCore()
{
    if (firstCore() == this)
        firstCore() = nullptr;
    if (PosStockInterface::current() == this)
        PosStockInterface::setCurrent(nullptr);
    if (m_collectionGraph && CollectionModel::existing())
        collections()->setGraphModel(nullptr);
    // The open documents go before the models their rows look things up in.
    delete m_openDocuments;
    m_openDocuments = nullptr;
}

PosCore *PosCore::instance()
{
    return firstCore();
}

void PosCore::createReceipt()
{
    // The receipt type lives with the fiscal printers, which build on this
    // library: it is made by its registered class name.
    const QMetaObject *meta = Object::metaObjectOfClass(QStringLiteral("FPReceipt"));
    if (!meta)
        return;
    m_receipt = meta->newInstance(Q_ARG(QObject *, this));
    if (!m_receipt)
        return;
    QMetaObject::invokeMethod(m_receipt, "clear", Qt::DirectConnection);
    connect(m_receipt, SIGNAL(completed()), this, SLOT(onFiscalReceiptCompleted()));
    connect(m_receipt, SIGNAL(failed()), this, SLOT(onFiscalReceiptFailed()));
    connect(m_receipt, SIGNAL(queuedChanged(bool)), this, SLOT(setBusy(bool)));
}

bool PosCore::receiptQueued() const
{
    return m_receipt && m_receipt->property("queued").toBool();
}

// ------------------------------------------------------------ accessors

int PosCore::storeId() const
{
    return sharedStoreId;
}

int PosCore::companyId() const
{
    return sharedCompanyId;
}

Document *PosCore::currentDocument() const
{
    return m_openDocuments ? m_openDocuments->current() : nullptr;
}

DocumentPrinter *PosCore::documentPrinter() const
{
    // A printer component that went away prints nothing.
    return m_printerObject ? m_documentPrinter : nullptr;
}

Fiscalizer *PosCore::fiscalizer()
{
    return Fiscalizer::instance();
}

IdentityTypeModel *PosCore::identityTypes() { return IdentityTypeModel::instance(); }
UserModel *PosCore::users() { return UserModel::instance(); }
TaxModel *PosCore::taxes() { return TaxModel::instance(); }
CityModel *PosCore::cities() { return CityModel::instance(); }
DeliveryTypeModel *PosCore::deliveryTypes() { return DeliveryTypeModel::instance(); }
CountryModel *PosCore::countries() { return CountryModel::instance(); }
PaymentTerminalModel *PosCore::paymentTerminals() { return PaymentTerminalModel::instance(); }
PaymentTypeModel *PosCore::paymentTypes() { return PaymentTypeModel::instance(); }
DiscountModel *PosCore::discounts() { return DiscountModel::instance(); }
SubjectModel *PosCore::subjects() { return SubjectModel::instance(); }
SubjectGraphModel *PosCore::subjectGraph() { return SubjectGraphModel::instance(); }
CardModel *PosCore::cards() { return CardModel::instance(); }
FiscalClosureModel *PosCore::fiscalClosures() { return FiscalClosureModel::instance(); }
DocumentTypeModel *PosCore::documentTypes() { return DocumentTypeModel::instance(); }
DocumentOptionModel *PosCore::documentOptions() { return DocumentOptionModel::instance(); }
CollectionModel *PosCore::collections() { return CollectionModel::instance(); }
ItemModel *PosCore::items() { return ItemModel::instance(); }
ItemGraphModel *PosCore::itemGraph() { return ItemGraphModel::instance(); }
ItemBarcodeModel *PosCore::itemBarcodes() { return ItemBarcodeModel::instance(); }
FileModel *PosCore::files() { return FileModel::instance(); }
ItemImageModel *PosCore::itemImages() { return ItemImageModel::instance(); }
CollectionItemModel *PosCore::collectionItems() { return CollectionItemModel::instance(); }
ItemStockModel *PosCore::stock() { return ItemStockModel::instance(); }
ReportModel *PosCore::reports() { return ReportModel::instance(); }
TaxExemptModel *PosCore::taxExempts() { return TaxExemptModel::instance(); }

// ------------------------------------------------------------ document factory

namespace {
// A type that carries a tax exemption and reaches the fiscal device, on a
// till whose fiscalizer cannot issue one: the sale takes the type without
// it, and is charged with tax.
bool exemptionRefused(const DocumentType *type)
{
    if (!type || type->exempt() == 0 || type->fiscal() == 0)
        return false;
    const Fiscalizer *fiscalizer = Fiscalizer::instance();
    return fiscalizer && !fiscalizer->taxExemptRefusal().isEmpty();
}
} // namespace

void PosCore::initDocument(Document *document)
{
    if (!document)
        return;
    DocumentTypeModel *types = documentTypes();
    if (types && types->rowCount() > 0) {
        DocumentType *type = types->at(0);
        document->setType(type->type());
        document->setTypeId(type->id());
        // Such a type's note is its exemption's wording, which a receipt
        // charged with tax must not print.
        document->setNote(exemptionRefused(type) ? QString() : type->note());
    }
    document->setIssueDate(TimeSource::now());
    document->setStatus(QStringLiteral("open"));
    document->setActive(ActiveMask::number());
}

// ------------------------------------------------------------ property writers

void PosCore::setStoreId(int storeId)
{
    if (sharedStoreId == storeId)
        return;
    m_store.dbLoad(storeId);
    sharedStoreId = storeId;
    emit storeIdChanged(storeId);
}

void PosCore::setCompanyId(int companyId)
{
    if (sharedCompanyId == companyId)
        return;
    sharedCompanyId = companyId;
    emit companyIdChanged(companyId);
}

void PosCore::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void PosCore::setCurrentCard(Card *currentCard)
{
    if (m_currentCard == currentCard)
        return;
    m_currentCard = currentCard;
    emit currentCardChanged(currentCard);
}

void PosCore::setRequireStock(bool requireStock)
{
    if (m_requireStock == requireStock)
        return;
    m_requireStock = requireStock;
    emit requireStockChanged(requireStock);
}

void PosCore::setLastError(QString lastError)
{
    if (m_lastError == lastError)
        return;
    if (!lastError.isEmpty())
        qCritical().noquote() << objectName() << lastError;
    m_lastError = lastError;
    emit lastErrorChanged(lastError);
}

QString PosCore::taxExemptRefusal(const Document *d) const
{
    // A line exempt from tax (stored before, or taken over from the central
    // server) on a till whose fiscalizer cannot carry it: refused before the
    // sale is numbered, so that it stays open for the cashier to take the
    // exemption off instead of being stored as a sale no device will take.
    const Fiscalizer *fiscalizer = Fiscalizer::instance();
    const QString reason = fiscalizer ? fiscalizer->taxExemptRefusal() : QString();
    if (reason.isEmpty())
        return QString();
    if (!d->documentItemModel()->hasTaxExemptLine())
        return QString();
    // Choosing a type gives every line the type's exemption: the cashier is
    // told which type clears it, the sale's own when it carries none.
    const DocumentType *own = documentTypes()->type(d->typeId());
    const DocumentType *clears = own && own->exempt() == 0 ? own : nullptr;
    for (int row = 0; !clears && row < documentTypes()->rowCount(); ++row) {
        const DocumentType *type = documentTypes()->at(row);
        if (type && (type->active() & 1) && type->exempt() == 0 && own && type->fiscal() == own->fiscal())
            clears = type;
    }
    const QString remedy =
        !clears ? QStringLiteral("Izaberite vrstu dokumenta bez oslobađanja od PDV-a")
        : clears == own
            ? QStringLiteral("Ponovnim izborom vrste dokumenta %1 oslobađanje se uklanja sa stavki").arg(own->name())
            : QStringLiteral("Izborom vrste dokumenta %1 oslobađanje se uklanja sa stavki").arg(clears->name());
    return reason + QStringLiteral(", dokument nije zaključen. ") + remedy;
}

void PosCore::takeOverError(const QString &lastError)
{
    if (m_lastError == lastError)
        return;
    m_lastError = lastError;
    emit lastErrorChanged(lastError);
}

void PosCore::setPrinter(QString printer)
{
    QObject *found = Object::findObject(printer);
    if (!found) {
        qCritical().noquote() << objectName() << "Nije pronadjen uredjaj id = " + printer;
        return;
    }
    if (auto *documentPrinter = qobject_cast<DocumentPrinter *>(found)) {
        m_documentPrinter = documentPrinter;
        m_printerObject = found;
        m_printer = printer;
    } else {
        qCritical().noquote() << found->objectName() << "nije DocumentPrinter stampac";
    }
    emit printerChanged(m_printer);
}

// ------------------------------------------------------------ current document

void PosCore::setDocument(Document *document)
{
    verifyItems(document);
    emit documentChanged(document);
}

void PosCore::verifyItems(Document *doc)
{
    if (!doc) {
        qDebug().noquote() << objectName() << "Tekuci dokument nije postavljen, preskocena verifikacija";
        return;
    }
    Fiscalizer *current = Fiscalizer::instance();
    DocumentItemModel *lines = doc->documentItemModel();
    // Only a sale that goes to the fiscal printer needs its items there: a
    // document of a type that is not fiscal (a document without a type is
    // judged by the default one) starts no printer job and gives its items
    // no printer number.
    const DocumentType *type = doc->documentType();
    if (!type || type->fiscal() == 0) {
        if (lines && lines->rowCount() > 0)
            qDebug().noquote() << objectName() << "Dokument" << doc->id()
                               << "nije fiskalni, artikli se ne provjeravaju na fiskalnom";
        return;
    }
    if (current && current->qt_metacast("FiscalPrinter")) {
        for (int i = 0; lines && i < lines->rowCount(); ++i) {
            DocumentItem *line = lines->at(i);
            Item *item = line ? line->item() : nullptr;
            QMetaObject::invokeMethod(current, "verifyItem", Qt::DirectConnection, Q_ARG(Item *, item));
        }
        return;
    }
    if (lines && lines->rowCount() > 0)
        qDebug().noquote() << objectName()
                           << "Fiskalni stampac nije postavljen, artikli nisu verifikovani na fiskalnom";
}

void PosCore::itemVerified(Item *)
{
}

void PosCore::itemFailed(Item *)
{
}

void PosCore::confirmReceipt()
{
}

bool PosCore::saveCurrent()
{
    Document *document = currentDocument();
    if (!document)
        return false;
    if (!document->contains(QStringLiteral("status")))
        document->setStatus(QStringLiteral("open"));
    if (document->status() != QLatin1String("ok"))
        document->setShiftId(Shift::instance()->id());
    const bool valid = document->isValid();
    const bool saved = m_openDocuments->saveCurrent();
    if (!saved && document->isClosedElsewhere()) {
        setLastError(closedElsewhereText(document));
        leaveClosedElsewhere(document);
        return false;
    }
    qDebug().noquote() << objectName() << "Sačuvane izmjene za dokument" << document->id();
    return valid && saved;
}

bool PosCore::hasFiscalResult(const Document *d)
{
    return d->fiscalId() != 0 || (d->fiscal() && !d->fiscal()->signature().isEmpty());
}

QString PosCore::closedElsewhereText(const Document *document)
{
    return QStringLiteral("%1 i nije izmijenjen (dokument %2); prodaja se nastavlja na novom dokumentu")
        .arg(document->lastError())
        .arg(document->id());
}

void PosCore::leaveClosedElsewhere(Document *document)
{
    // The core's save and the screen both find it: it leaves once.
    if (!document || !m_openDocuments || document->property("leavingClosedElsewhere").toBool())
        return;
    document->setProperty("leavingClosedElsewhere", true);
    qWarning().noquote() << objectName() << "Dokument zatvoren van prodaje napušta listu otvorenih" << document->id();
    // The document may be inside its own save or a screen's slot: the
    // switch waits until those have returned.
    QPointer<Document> stale(document);
    QTimer::singleShot(0, this, [this, stale] {
        if (!stale || !m_openDocuments)
            return;
        if (m_openDocuments->current() == stale) {
            m_openDocuments->removeCurrent();
            m_openDocuments->nextDocument();
        } else if (m_openDocuments->rowsById.value(stale->id()) == stale) {
            m_openDocuments->removeRow(stale->id());
        }
    });
}

void PosCore::mergeDocumentItem(DocumentItem *item)
{
    Document *document = currentDocument();
    if (!document || !item)
        return;
    item->setTaxExemptId(document->taxExemptId());
    document->documentItemModel()->merge(item);
    displayDocument();
}

void PosCore::displayDocument()
{
    const QList<QObject *> displays = Object::objectsOfClass(QStringLiteral("FiscalDisplay"));
    if (displays.isEmpty())
        return;
    // The customer display lives in a later library: reached by name, with
    // the document it is to show.
    QMetaObject::invokeMethod(displays.first(), "displayDocument", Qt::DirectConnection,
                              Q_ARG(Document *, currentDocument()));
}

// ------------------------------------------------------------ loading

void PosCore::load()
{
    m_collectionGraph->load();
    collections()->load();
    collections()->loadTree();
}

void PosCore::addExternalDocument(Document *doc)
{
    if (!doc)
        return;
    if (doc->id() != 0 && m_openDocuments->rowsById.contains(doc->id())) {
        qDebug().noquote() << objectName() << "Dokument vec postoji u otvorenim" << doc->id();
        return;
    }
    qDebug().noquote() << objectName() << "Eksterni dokument prihvacen" << doc->id();
    m_openDocuments->addRow(doc);
}

// ------------------------------------------------------------ cards, subjects, barcodes

void PosCore::findCard(QString code)
{
    findCard(code, QStringLiteral("barcode"));
}

void PosCore::findCard(QString code, QString type)
{
    auto *card = new Card;
    if (!card->loadByCode(code, type)) {
        delete card;
        return;
    }
    // A card replaced as current stays alive: screens may still show it.
    m_currentCard = card;
    emit currentCardChanged(card);
}

bool PosCore::insertSubject(Subject *s)
{
    if (!s)
        return false;
    if (!s->dbSave()) {
        qCritical().noquote() << objectName() << "Subjekat nije unesen u bazu " << s;
        // The screen that asked tells the user it was not stored, and why.
        setLastError(s->lastError());
        return false;
    }
    subjects()->addRow(s);
    return true;
}

bool PosCore::insertItemBarcode(ItemBarcode *ibc)
{
    if (!ibc)
        return false;
    if (!ibc->dbSave()) {
        qCritical().noquote() << objectName() << "Barkod nije sacuvan " << ibc;
        setLastError(ibc->lastError());
        return false;
    }
    itemBarcodes()->addRow(ibc);
    return true;
}

bool PosCore::checkoutDiscountJob(Discount *)
{
    return true;
}

bool PosCore::checkoutDocumentJob(Document *)
{
    return true;
}

void PosCore::reportFailedJob(const QString &name)
{
    Job *job = Job::create(name);
    // The core has logged the failure; its job only shows it.
    job->takeOverError(m_lastError);
    job->setErrorCount(1);
    job->finish();
}

// ------------------------------------------------------------ completion

namespace {
// Where this core left the completion of a document that is not stored
// whole yet; the next completion of the same document goes on from there.
const char *const completionStep = "pelkariCompletionStep";
// The id the document had in a step whose commit may have been stored.
const char *const uncertainId = "pelkariUncertainId";
enum CompletionStep {
    Fresh = 0,
    // Stored with its mark; the fiscalizer is being asked.
    Fiscalizing = 1,
    // The fiscalizer answered; the result waits to be stored.
    ToFinish = 2,
    // A commit whose answer was lost and could not be checked.
    BeginUncertain = 3,
    CloseUncertain = 4,
    // Stored with its mark; the device did not say whether it made the
    // receipt. The next completion settles it from the device first.
    Unanswered = 5
};
const QString ok = QStringLiteral("ok");
const QString completeJob = QStringLiteral("Zaključi dokument");
const QString periodJob = QStringLiteral("Uplata/isplata gotovine");

// The device did not answer, or holds the sale's receipt open and cannot
// close it itself: the sale's mark stays and the sale waits for it.
bool waitsForDevice(Fiscalizer::Receipt answer)
{
    return answer == Fiscalizer::ReceiptNoAnswer || answer == Fiscalizer::ReceiptHeld;
}

QString withReason(const QString &text, const QString &reason)
{
    return reason.isEmpty() ? text : text + QStringLiteral(": ") + reason;
}

QString notFiscalizedText(Document *d, const QString &reason)
{
    return QStringLiteral("Dokument %1 nije fiskalizovan, fiskalizujte ga naknadno. %2")
        .arg(d->code().isEmpty() ? QString::number(d->id()) : d->code(), reason)
        .trimmed();
}
}

void PosCore::fiscalizeDocument(Document *d)
{
    Fiscalizer *current = Fiscalizer::instance();
    if (!current) {
        setLastError(QStringLiteral("Fiskalizator nije podešen"));
        return;
    }
    // Asked from outside a completion (the document search of the sales
    // review): a stored sale fiscalized later.
    if (d && d->id() != 0 && d->property(completionStep).toInt() != Fiscalizing) {
        fiscalizeLater(d);
        return;
    }
    current->fiscalize(d);
}

void PosCore::fiscalizeLater(Document *d)
{
    Fiscalizer *current = Fiscalizer::instance();
    const int id = d->id();
    // The completion that holds the sale is asking the device right now.
    if (m_completing.contains(id)) {
        setLastError(QStringLiteral("Fiskalizacija dokumenta %1 je u toku, čeka se odgovor fiskalnog uređaja").arg(id));
        reportFailedJob(completeJob);
        return;
    }
    const int marked = SaleCommit::isMarked(id);
    if (marked < 0) {
        setLastError(QStringLiteral("Baza ne odgovara: nije poznato da li je fiskalizacija dokumenta %1 u toku").arg(id));
        reportFailedJob(completeJob);
        return;
    }
    // Every sale left under way is settled first, this one too: a receipt
    // still under way for it (held open on the device, its close never
    // confirmed) is asked of the device, never made a second time.
    const bool settled = settlePending();
    if (marked == 1) {
        // What the settlement stored is what the caller shows (a document
        // of the open ones took it already).
        if (m_openDocuments->rowsById.value(id) != d)
            d->dbLoad(id);
        if (hasFiscalResult(d)) {
            qInfo().noquote() << objectName() << "Dokument" << id << "fiskalizovan nakon provjere uredjaja";
            return;
        }
        if (m_lastError.isEmpty())
            setLastError(QStringLiteral("Fiskalizacija dokumenta %1 je u toku, čeka se odgovor fiskalnog uređaja")
                             .arg(id));
        reportFailedJob(completeJob);
        return;
    }
    if (!settled) {
        setLastError(withReason(
            QStringLiteral("Prodaje započete ranije nisu razriješene, dokument %1 nije fiskalizovan").arg(id),
            m_lastError));
        reportFailedJob(completeJob);
        return;
    }
    current->Object::setLastError(QString());
    const QString reference = current->receiptReference(d);
    if (reference.isEmpty()) {
        // A fiscalizer that cannot be asked afterwards what it issued.
        current->fiscalize(d);
        return;
    }
    QString error;
    if (!SaleCommit::stamp(d, reference, &error)) {
        setLastError(QStringLiteral("Oznaka fiskalizacije nije upisana, dokument %1 nije fiskalizovan: %2").arg(id).arg(error));
        reportFailedJob(completeJob);
        return;
    }
    m_completing.insert(id);
    d->setSaveHeld(true);
    current->fiscalize(d);
    d->setSaveHeld(false);
    const Fiscalizer::Receipt answer =
        hasFiscalResult(d) ? Fiscalizer::ReceiptIssued : issuedAfterAll(d, reference);
    m_completing.remove(id);
    if (waitsForDevice(answer)) {
        // The mark stays: the settlement gives the sale its number once the
        // device answers.
        setLastError(waitingText(id, answer, current->lastError()));
        reportFailedJob(completeJob);
        return;
    }
    const QString reason = current->lastError();
    if (hasFiscalResult(d) && d->fiscal())
        d->fiscal()->setError(QString());
    SaleCommit commit(stock(), objectName());
    if (commit.release(d) == SaleCommit::Failed) {
        setLastError(QStringLiteral("Rezultat fiskalizacije dokumenta %1 nije sačuvan: %2").arg(id).arg(commit.error()));
        reportFailedJob(completeJob);
        return;
    }
    if (!hasFiscalResult(d)) {
        setLastError(notFiscalizedText(d, reason));
        reportFailedJob(completeJob);
    }
}

bool PosCore::completeDocument(Document *d)
{
    if (!d)
        return false;
    qDebug().noquote() << objectName() << "CompleteDocument " << d->id();
    d->setCompanyId(companyId());
    d->setSupplierId(storeId());
    // The document's own type: a sale is never closed under a type it does
    // not carry (documentType() would answer the first type for none).
    DocumentType *type = documentTypes()->type(d->typeId());
    const int step = d->property(completionStep).toInt();
    if (step == Fiscalizing) {
        setLastError(QStringLiteral("Fiskalizacija dokumenta %1 je u toku").arg(d->id()));
        return false;
    }
    if (d->status() == ok && step == Fresh) {
        qWarning().noquote() << objectName() << "Dokument je vec zakljucen";
        return true;
    }
    if (!type) {
        setLastError(QStringLiteral("Nepoznata vrsta dokumenta, dokument nije zaključen"));
        reportFailedJob(completeJob);
        return false;
    }
    const bool fiscal = type->fiscal() != 0;
    const bool numbered = type->code() != 0;
    // Sales left with their fiscalization under way (a stopped program, an
    // earlier attempt) are settled before another receipt is made. A type
    // that never reaches the device has no reason to wait for them.
    // A sale that waits for its device (left so by this program, or found
    // so when it was read) is settled, never begun again.
    const bool waited = step == Unanswered || (step == Fresh && d->isFiscalPending());
    if (fiscal && !settlePending()) {
        // This very sale still waits: the settlement's notice says why.
        if (!waited || !d->isFiscalPending())
            setLastError(withReason(QStringLiteral("Prodaje započete ranije nisu razriješene, dokument nije zaključen"),
                                    m_lastError));
        reportFailedJob(completeJob);
        return false;
    }
    if (waited) {
        // The settlement closed it, or gave it back to the open documents
        // (no receipt, a type without numbers). What it stored is the
        // truth, whoever settled it.
        d->setProperty(completionStep, QVariant());
        const int id = d->id();
        d->dbLoad(id);
        if (d->id() != id) {
            d->setId(id);
            setLastError(QStringLiteral("Dokument %1 je u međuvremenu obrisan").arg(id));
            reportFailedJob(completeJob);
            return false;
        }
        if (d->status() == ok) {
            // With the device's receipt, or without one, which its notice
            // (kept in lastError) tells the cashier.
            qInfo().noquote() << objectName() << "Dokument" << d->id() << "zakljucen nakon provjere uredjaja";
            return true;
        }
        if (d->isFiscalPending()) {
            setLastError(QStringLiteral("Fiskalizacija dokumenta %1 je u toku, čeka se odgovor fiskalnog uređaja").arg(id));
            reportFailedJob(completeJob);
            return false;
        }
    }
    if (d->status() == ok && step == Fresh) {
        qWarning().noquote() << objectName() << "Dokument je vec zakljucen";
        return true;
    }
    if (step == ToFinish)
        return finishCompletion(d, type);
    if (step == BeginUncertain || step == CloseUncertain) {
        const int id = d->property(uncertainId).toInt();
        const int stored = step == BeginUncertain ? SaleCommit::isMarked(id) : SaleCommit::isClosed(id);
        if (stored < 0) {
            setLastError(QStringLiteral("Baza ne odgovara: nije poznato da li je dokument %1 upisan").arg(id));
            reportFailedJob(completeJob);
            return false;
        }
        d->setProperty(completionStep, QVariant());
        d->setProperty(uncertainId, QVariant());
        m_completing.remove(id);
        if (stored == 1) {
            // The commit was stored after all: go on from what is stored.
            qWarning().noquote() << objectName() << "Dokument je upisan uprkos izgubljenom odgovoru" << id;
            d->dbLoad(id);
            if (step == CloseUncertain) {
                afterCompletion(d, type);
                return true;
            }
            if (numbered)
                d->setStatus(ok);
            return fiscalizeStored(d, type);
        }
    }

    d->documentItemModel()->reloadStock();
    const int missing = d->documentItemModel()->missingFlags();
    if (missing != 0) {
        qCritical().noquote() << objectName() << "Nisu izabrane ispravne zalihe za ovu prodaju..." << missing;
        return false;
    }
    // The screen asks the same before it calls; a pulled document or
    // another caller reaches the core without the screen.
    d->isValid();
    const QString notReady = d->notReadyReason();
    if (!notReady.isEmpty()) {
        setLastError(notReady);
        reportFailedJob(completeJob);
        return false;
    }
    if (fiscal) {
        FiscalClosure *period = fiscalClosures()->current();
        QString failure = hasFiscalResult(d) ? QString() : taxExemptRefusal(d);
        if (!failure.isEmpty())
            qWarning().noquote() << objectName() << "Dokument sa stavkama oslobođenim od PDV-a" << d->id();
        else if (!period)
            failure = QStringLiteral("Nije započet fiskalni period");
        else if (period->closedAt().isValid())
            failure = QStringLiteral("Fiskalni period je zaključen, potrebno je započeti novi");
        else if (period->startedAt().date() != TimeSource::now().date())
            failure = QStringLiteral("Fiskalni dan nije započet i nije unesen depozit");
        else if (!hasFiscalResult(d) && !Fiscalizer::instance())
            // Checked before numbering: nothing is used up for a sale
            // that cannot be made fiscal.
            failure = QStringLiteral("Fiskalizator nije podešen, dokument nije zaključen");
        if (!failure.isEmpty()) {
            setLastError(failure);
            reportFailedJob(completeJob);
            return false;
        }
        d->setFiscalClosureId(period->id());
    }
    // A completion that stores nothing leaves the document open, so that
    // the next one does not take it for a closed one.
    const QString statusBefore = d->status();
    if (numbered) {
        d->setStatus(ok);
        if (d->number() != 0)
            qDebug().noquote() << objectName() << "Dokument ima dodijeljen broj " << d->code();
    }
    if (d->dueDate().isNull()) {
        const QDateTime now = TimeSource::now();
        const QDateTime due = d->documentPaymentModel()->maxDueDate();
        d->setDueDate(due.isValid() && due > now ? due : now);
    }

    SaleCommit commit(stock(), objectName());
    if (!fiscal || d->fiscalId() != 0) {
        // Nothing to ask a fiscalizer: one transaction stores it all.
        if (fiscal)
            qWarning().noquote() << objectName() << "Fiskalizacija ranije zavrsena, fiskalni id " << d->fiscalId();
        d->setStatus(ok);
        if (commit.close(d, numbered, fiscal) != SaleCommit::Stored) {
            d->setStatus(statusBefore);
            return completionFailed(d, commit, CloseUncertain);
        }
        afterCompletion(d, type);
        return true;
    }

    // The sale, its number and the mark that its fiscalization is under
    // way are stored before the fiscalizer makes a receipt that cannot be
    // taken back.
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    const QString reference = fiscalizer ? fiscalizer->receiptReference(d) : QString();
    if (commit.begin(d, numbered, reference) != SaleCommit::Stored) {
        d->setStatus(statusBefore);
        return completionFailed(d, commit, BeginUncertain);
    }
    return fiscalizeStored(d, type, reference);
}

Fiscalizer::Receipt PosCore::issuedAfterAll(Document *d, const QString &reference)
{
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    if (!fiscalizer || reference.isEmpty())
        return Fiscalizer::ReceiptUnknown;
    // The fiscalizer's reason stays the failure's reason when the device
    // says nothing better.
    const QString reason = fiscalizer->lastError();
    d->setSaveHeld(true);
    const Fiscalizer::Receipt answer = fiscalizer->findReceipt(d, reference, QDateTime());
    d->setSaveHeld(false);
    if (answer == Fiscalizer::ReceiptIssued && hasFiscalResult(d)) {
        qWarning().noquote() << objectName() << "Fiskalizator je prijavio gresku, a uredjaj je izdao racun" << d->id()
                             << reason;
        fiscalizer->Object::setLastError(QString());
        return Fiscalizer::ReceiptIssued;
    }
    fiscalizer->Object::setLastError(reason);
    return answer == Fiscalizer::ReceiptIssued ? Fiscalizer::ReceiptUnknown : answer;
}

QString PosCore::waitingText(int id, Fiscalizer::Receipt answer, const QString &reason)
{
    if (answer == Fiscalizer::ReceiptHeld) {
        qWarning().noquote() << objectName() << "Fiskalni uredjaj drzi otvoren racun, prodaja ostaje u toku fiskalizacije"
                             << id << reason;
        return QStringLiteral("Fiskalni uređaj drži otvoren račun, dokument %1 čeka provjeru: %2").arg(id).arg(reason);
    }
    qWarning().noquote() << objectName() << "Fiskalni uredjaj ne odgovara, prodaja ostaje u toku fiskalizacije" << id
                         << reason;
    return QStringLiteral("Fiskalni uređaj nije odgovorio, dokument %1 čeka provjeru: %2").arg(id).arg(reason);
}

bool PosCore::fiscalizeStored(Document *d, DocumentType *type, const QString &reference)
{
    const bool numbered = type->code() != 0;
    m_completing.insert(d->id());
    d->setProperty(completionStep, Fiscalizing);
    // The fiscalizer's own saves wait for the transaction that stores its
    // result together with everything that follows from it.
    d->setSaveHeld(true);
    fiscalizeDocument(d);
    d->setSaveHeld(false);
    // A failure may be an answer lost on the line after the device made the
    // receipt: the device is asked before the sale counts as not fiscal.
    // The step stays until then: the question waits in an event loop too.
    const Fiscalizer::Receipt answer =
        hasFiscalResult(d) ? Fiscalizer::ReceiptIssued : issuedAfterAll(d, reference);
    if (waitsForDevice(answer)) {
        // Neither repeated nor dropped: the mark stays, the next completion
        // asks the device again.
        d->setProperty(completionStep, Unanswered);
        m_completing.remove(d->id());
        const QString reason = Fiscalizer::instance() ? Fiscalizer::instance()->lastError() : QString();
        setLastError(waitingText(d->id(), answer, reason));
        reportFailedJob(completeJob);
        return false;
    }
    d->setProperty(completionStep, QVariant());
    if (hasFiscalResult(d)) {
        if (d->fiscal())
            d->fiscal()->setError(QString());
        printTicket(d);
    } else if (!numbered) {
        qCritical().noquote() << objectName() << "NIJE FISKALIZOVAN " << d->id();
        if (m_lastError.isEmpty() && Fiscalizer::instance())
            setLastError(Fiscalizer::instance()->lastError());
        // No receipt was made: the sale goes back among the open documents.
        SaleCommit commit(stock(), objectName());
        if (commit.reopen(d) == SaleCommit::Failed)
            qCritical().noquote() << objectName() << "Oznaka fiskalizacije ostaje do sljedeceg zakljucenja" << d->id()
                                  << commit.error();
        else
            m_completing.remove(d->id());
        return false;
    } else {
        // A numbered sale closes as with a paper book, but is marked so
        // that it can be fiscalized later and the cashier learns of it.
        qWarning().noquote() << objectName() << "NIJE FISKALIZOVAN " << d->id();
        const QString reason = Fiscalizer::instance() ? Fiscalizer::instance()->lastError() : QString();
        if (d->fiscal())
            d->fiscal()->setError(QStringLiteral("NIJE FISKALIZOVAN ") + reason);
        setLastError(notFiscalizedText(d, reason));
        reportFailedJob(completeJob);
    }
    d->setStatus(ok);
    return finishCompletion(d, type);
}

bool PosCore::finishCompletion(Document *d, DocumentType *type)
{
    SaleCommit commit(stock(), objectName());
    SaleCommit::Result result = SaleCommit::Failed;
    // A decided completion is stored even when the database hiccups: its
    // number and fiscal result must not be lost.
    for (int attempt = 0; attempt < 3 && result == SaleCommit::Failed && !d->isClosedElsewhere(); ++attempt)
        result = commit.finish(d, type->fiscal() != 0);
    // Its row is gone, or closed by something else meanwhile: nothing of it
    // is written over.
    if (result == SaleCommit::Failed && d->isClosedElsewhere())
        return receiptLost(d, false);
    if (result == SaleCommit::Failed) {
        d->setProperty(completionStep, ToFinish);
        qCritical().noquote() << objectName() << "Greska cuvanja dokumenta " << d->id();
        setLastError(QStringLiteral("Dokument %1 nije sačuvan, ponovite zaključenje (fiskalni podaci su sačuvani u "
                                    "memoriji)")
                         .arg(d->code()));
        reportFailedJob(completeJob);
        return false;
    }
    if (result == SaleCommit::AlreadyDone) {
        // The mark was gone. An earlier attempt stored the sale although
        // its answer was lost, or the settlement did: then the stored sale
        // is closed. Otherwise the sale was deleted (its mark with it) or
        // changed elsewhere meanwhile, and the receipt is on no sale.
        const int stored = SaleCommit::isClosed(d->id());
        if (stored != 1)
            return receiptLost(d, stored < 0);
        qWarning().noquote() << objectName() << "Dokument je vec upisan kao zakljucen" << d->id();
        d->dbLoad(d->id());
    }
    d->setProperty(completionStep, QVariant());
    m_completing.remove(d->id());
    afterCompletion(d, type);
    return true;
}

bool PosCore::receiptLost(Document *d, bool unknown)
{
    const int id = d->id();
    if (unknown) {
        // Looked at again with the next completion: the step stays.
        d->setProperty(completionStep, ToFinish);
        setLastError(QStringLiteral("Baza ne odgovara: nije poznato da li je dokument %1 sačuvan, ponovite "
                                    "zaključenje")
                         .arg(id));
        reportFailedJob(completeJob);
        return false;
    }
    d->setProperty(completionStep, QVariant());
    m_completing.remove(id);
    d->setFiscalPending(false);
    const QString receipt = d->fiscalId() != 0 ? QString::number(d->fiscalId())
                                               : (d->fiscal() ? d->fiscal()->signature() : QString());
    qCritical().noquote() << objectName() << "Zakljucena prodaja nije pronadjena u bazi" << id << "racun" << receipt;
    // This completion gives the sale up: a mark left behind (a database
    // that deletes no mark with its sale) would hold up every later one.
    bool found = false;
    QString error;
    if (!FiscalPending::remove(Baza::instance()->database(), id, &found, &error))
        qCritical().noquote() << objectName() << "Oznaka fiskalizacije nije uklonjena" << id << error;
    // What is stored now (deleted, closed or settled elsewhere) stays.
    if (d->stillOpenInTable())
        d->markClosedElsewhere(QStringLiteral("Oznaka fiskalizacije dokumenta je u međuvremenu uklonjena"));
    setLastError(closedElsewhereText(d)
                 + QStringLiteral("; fiskalni račun %1 nije upisan ni na jedan dokument").arg(receipt));
    reportFailedJob(completeJob);
    leaveClosedElsewhere(d);
    return false;
}

bool PosCore::completionFailed(Document *d, const SaleCommit &commit, int uncertainStep)
{
    qCritical().noquote() << objectName() << "Greska cuvanja dokumenta " << d->id();
    if (d->isClosedElsewhere()) {
        // Its number, lines and payments are what was stored: nothing
        // was written, nothing is repeated.
        setLastError(closedElsewhereText(d));
        reportFailedJob(completeJob);
        leaveClosedElsewhere(d);
        return false;
    }
    if (commit.uncertain()) {
        // Repeating blindly could store the sale twice: the next attempt
        // first looks whether this one was stored.
        d->setProperty(completionStep, uncertainStep);
        d->setProperty(uncertainId, commit.uncertainId());
        m_completing.insert(commit.uncertainId());
    }
    setLastError(QStringLiteral("Dokument nije zaključen: ") + commit.error());
    reportFailedJob(completeJob);
    return false;
}

void PosCore::afterCompletion(Document *d, DocumentType *type)
{
    const int report = type->report();
    if ((report == 1 && d->customerId() != 0) || report >= 2) {
        qDebug().noquote() << objectName() << "Automatska stampa nakon zaključenja - dokument: " << d->id();
        printDocumentId(d->id());
    }
}

void PosCore::settleAtStart()
{
    // Not from within another event loop (the login dialog's, a message
    // box's): the device's answer is awaited in a loop of its own, which
    // would hold that one (and the main window behind it) until the device
    // answered. The main window shows first.
    auto *gui = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (gui && (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1)) {
        QTimer::singleShot(250, this, &PosCore::settleAtStart);
        return;
    }
    QList<FiscalPending::Mark> marks;
    QString error;
    if (FiscalPending::all(Baza::instance()->database(), &marks, &error) && marks.isEmpty())
        return;
    QStringList ids;
    for (const FiscalPending::Mark &mark : qAsConst(marks))
        ids << QString::number(mark.documentId);
    // A device that does not answer keeps the cashier waiting a while:
    // the screen says for what, the sales screen and the status bar alike
    // (the window may show the list of open documents).
    const QString checking =
        QStringLiteral("Provjera prodaja započetih ranije (dokument %1): čeka se odgovor fiskalnog uređaja")
            .arg(ids.join(QStringLiteral(", ")));
    emit settling(checking);
    ScreenNotices::post(waitingSource(), checking);
    m_waitingPosted = true;
    setLastError(QString());
    settlePending();
    emit settling(m_lastError);
}

bool PosCore::settlePending()
{
    // Asked again while the fiscalizer is being asked (its answer is awaited
    // in an event loop): nothing else may reach the device before the
    // settlement read what it holds, so the caller waits.
    if (m_settling) {
        setLastError(QStringLiteral("Provjera prodaja započetih ranije je u toku, čeka se odgovor fiskalnog uređaja"));
        return false;
    }
    QScopedValueRollback<bool> guard(m_settling, true);
    QList<FiscalPending::Mark> marks;
    QString error;
    if (!FiscalPending::all(Baza::instance()->database(), &marks, &error)) {
        qCritical().noquote() << objectName() << "Prodaje u toku fiskalizacije nisu procitane" << error;
        return false;
    }
    bool settled = true;
    QStringList notices;
    for (const FiscalPending::Mark &mark : qAsConst(marks)) {
        if (!m_completing.contains(mark.documentId))
            settled = settle(mark, &notices) && settled;
    }
    if (!notices.isEmpty()) {
        setLastError(notices.join(QLatin1Char('\n')));
        reportFailedJob(completeJob);
    }
    // What still waits stays in the status bar, seen on every page of the
    // window, until a settlement finds nothing waiting.
    if (!settled) {
        ScreenNotices::post(waitingSource(), notices.join(QStringLiteral(" / ")));
        m_waitingPosted = true;
    } else if (m_waitingPosted) {
        ScreenNotices::post(waitingSource(), QString());
        m_waitingPosted = false;
    }
    return settled;
}

QString PosCore::waitingSource()
{
    return QStringLiteral("Prodaje u toku fiskalizacije");
}

bool PosCore::settle(const FiscalPending::Mark &mark, QStringList *notices)
{
    const int id = mark.documentId;
    auto *held = static_cast<Document *>(m_openDocuments->rowsById.value(id));
    std::unique_ptr<Document> loaded;
    Document *d = held;
    if (!d) {
        loaded.reset(new Document);
        loaded->dbLoad(id);
        d = loaded.get();
    }
    if (d->id() != id && SaleCommit::exists(id) == 0) {
        // The sale was deleted meanwhile (a database that deletes no mark
        // with its sale keeps this one): there is nothing to settle, and a
        // mark left would hold up every later receipt. The device may have
        // printed its receipt: the cashier is told to look.
        bool found = false;
        QString error;
        if (!FiscalPending::remove(Baza::instance()->database(), id, &found, &error)) {
            qCritical().noquote() << objectName() << "Oznaka obrisane prodaje nije uklonjena" << id << error;
            return false;
        }
        *notices << QStringLiteral("Dokument %1 je obrisan dok je njegov fiskalni račun bio u toku; provjerite na "
                                   "fiskalnom uređaju da li je račun izdat")
                        .arg(id);
        return true;
    }
    DocumentType *type = d->id() == id ? d->documentType() : nullptr;
    if (!type) {
        qCritical().noquote() << objectName() << "Prodaja u toku fiskalizacije nije ucitana" << id;
        return false;
    }
    const bool fiscal = type->fiscal() != 0;
    const bool numbered = type->code() != 0;

    Fiscalizer *fiscalizer = Fiscalizer::instance();
    Fiscalizer::Receipt answer = Fiscalizer::ReceiptUnknown;
    QString reason = QStringLiteral("Fiskalizator nije podešen");
    if (fiscalizer) {
        fiscalizer->Object::setLastError(QString());
        d->setSaveHeld(true);
        answer = fiscalizer->findReceipt(d, mark.reference, mark.startedAt);
        d->setSaveHeld(false);
        reason = fiscalizer->lastError();
    }
    if (answer == Fiscalizer::ReceiptIssued && !hasFiscalResult(d)) {
        answer = Fiscalizer::ReceiptUnknown;
        reason = QStringLiteral("Fiskalizator nije vratio rezultat izdatog računa");
    }
    if (waitsForDevice(answer)) {
        // A device that does not answer (or holds the receipt open) is
        // asked again next time; what it holds is never guessed.
        *notices << waitingText(id, answer, reason);
        return false;
    }

    if (PeriodDocumentCommit::isPeriodDocument(d))
        return settlePeriodDocument(d, answer, reason, notices);

    // A sale stored closed and fiscalized later: only its fiscal result
    // is left to store.
    const int storedClosed = SaleCommit::isStoredClosed(id);
    if (storedClosed < 0)
        return false;
    if (storedClosed == 1) {
        SaleCommit commit(stock(), objectName());
        if (answer == Fiscalizer::ReceiptIssued && d->fiscal())
            d->fiscal()->setError(QString());
        if (commit.release(d) == SaleCommit::Failed) {
            qCritical().noquote() << objectName() << "Naknadna fiskalizacija nije razrijesena" << id << commit.error();
            return false;
        }
        if (answer == Fiscalizer::ReceiptIssued)
            qInfo().noquote() << objectName() << "Dokument" << id << "naknadno fiskalizovan, fiskalni id" << d->fiscalId();
        else
            *notices << notFiscalizedText(d, reason);
        return true;
    }

    SaleCommit commit(stock(), objectName());
    SaleCommit::Result result;
    bool closed = true;
    if (answer == Fiscalizer::ReceiptIssued) {
        if (d->fiscal())
            d->fiscal()->setError(QString());
        d->setStatus(ok);
        result = commit.finish(d, fiscal);
        qInfo().noquote() << objectName() << "Prodaja" << id << "zakljucena nakon prekida, fiskalni racun je izdat";
    } else if (answer == Fiscalizer::ReceiptNotIssued && !numbered) {
        closed = false;
        result = commit.reopen(d);
        *notices << QStringLiteral("Dokument %1 nije fiskalizovan i vraćen je među otvorene dokumente").arg(id);
    } else {
        // Closed without a receipt, as a sale the fiscalizer refused: never
        // a second receipt made blindly, never a sale dropped.
        if (d->fiscal())
            d->fiscal()->setError(QStringLiteral("NIJE FISKALIZOVAN ") + reason);
        d->setStatus(ok);
        result = commit.finish(d, fiscal);
        *notices << notFiscalizedText(d, reason);
    }
    if (result == SaleCommit::Failed) {
        qCritical().noquote() << objectName() << "Prodaja u toku fiskalizacije nije razrijesena" << id
                              << commit.error();
        return false;
    }
    if (closed && held && held != currentDocument()) {
        // It leaves the open documents once the caller is done with it: the
        // sales review may hold this very document while it asks.
        QPointer<Document> done(held);
        QTimer::singleShot(0, this, [this, done, id] {
            if (done && m_openDocuments && m_openDocuments->rowsById.value(id) == done && done != currentDocument())
                m_openDocuments->removeRow(id);
        });
    }
    return true;
}

bool PosCore::settlePeriodDocument(Document *d, Fiscalizer::Receipt answer, const QString &reason,
                                   QStringList *notices)
{
    // Recorded, with the period's change, only when the device took it;
    // otherwise set aside unnumbered, and the cashier learns of it.
    const bool done = answer == Fiscalizer::ReceiptIssued;
    PeriodDocumentCommit commit(objectName());
    const PeriodDocumentCommit::Result result = done ? commit.finish(d) : commit.drop(d, reason);
    if (result == PeriodDocumentCommit::Failed) {
        qCritical().noquote() << objectName() << "Uplata/isplata u toku fiskalizacije nije razrijesena" << d->id()
                              << commit.error();
        return false;
    }
    // The mark was gone: settled meanwhile.
    if (result == PeriodDocumentCommit::AlreadyDone)
        return true;
    if (done) {
        qInfo().noquote() << objectName() << "Uplata/isplata" << d->id() << "evidentirana nakon prekida";
        return true;
    }
    QString notice = QStringLiteral("Uplata/isplata %1 (%2) nije evidentirana: %3")
                         .arg(d->id())
                         .arg(d->fiscal()->amount(), 0, 'f', 2)
                         .arg(reason);
    // The device could not say: what it holds is for the cashier to look at.
    if (answer == Fiscalizer::ReceiptUnknown)
        notice += QStringLiteral(". Provjerite stanje gotovine na uređaju");
    *notices << notice;
    return true;
}

void PosCore::printTicket(Document *doc)
{
    if (DocumentPrinter *printer = documentPrinter()) {
        printer->print(doc, true);
        return;
    }
    qWarning().noquote() << objectName() << "Preskocen fiskalni racun (0), stampac nije podesen";
}

void PosCore::printDocumentId(int id)
{
    qDebug().noquote() << objectName() << "Printing document " << id;
    Document document;
    document.dbLoad(id);
    auto *type = static_cast<DocumentType *>(documentTypes()->rowsById.value(document.typeId()));
    const int report = type ? type->report() : 0;
    auto *template_ = report != 0 ? static_cast<Report *>(reports()->rowsById.value(report)) : nullptr;
    if (!template_) {
        qCritical().noquote() << objectName() << id << "Nema podrazumijevani izvjestaj";
        return;
    }
    template_->preview(id);
}

void PosCore::autoPrintDocument(Document *d)
{
    if (d)
        emit doPrintDocumentId(d->id(), true, false);
}

void PosCore::onFiscalReceiptCompleted()
{
    QObject *source = sender() ? sender() : m_receipt;
    if (!source)
        return;
    if (source->property("fiscal").toBool()) {
        qCritical().noquote() << objectName()
                              << "//TODO Dokument nije pronadjen ni u otvorenim... !!!  Ucitavam iz baze";
        emit fiscalReceiptCompleted();
        return;
    }
    qDebug().noquote() << objectName()
                       << QStringLiteral("Nefiskalni racun %1 uspjesno zavrsen, dobijen fiskalni id %2 ")
                              .arg(source->property("id").toInt())
                              .arg(source->property("fiscalId").toInt());
}

void PosCore::onFiscalReceiptFailed()
{
    QObject *source = sender() ? sender() : m_receipt;
    const int id = source ? source->property("id").toInt() : 0;
    const QString reason = Fiscalizer::instance() ? Fiscalizer::instance()->lastError() : QString();
    const QString info = QStringLiteral("\n\n") + reason
        + QStringLiteral("\n\nDokument je zaključen i uračunat u pregled prodaje\nNE PRAVITI NOVI DOKUMENT ZA OVU "
                         "PRODAJU\n\nAko dokument nije fiskalizovan ispunite paragon blok\n\nDokument možete "
                         "naknadno fiskalizovati preko\nPregled prodaje -> Pretraga dokumenata ")
        + QString::number(id);
    qWarning().noquote() << objectName() << info;
    QMessageBox box;
    box.setObjectName(QStringLiteral("fiscalReceiptFailed"));
    box.setWindowTitle(QStringLiteral("Štampa fiskalnog računa"));
    box.setText(QStringLiteral("Greška prilikom fiskalizacije dokumenta id: ") + QString::number(id));
    box.setInformativeText(info);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    emit fiscalReceiptFailed();
}

// ------------------------------------------------------------ stock

bool PosCore::stockAvailable(Document *d)
{
    return PosStock(stock(), objectName()).available(d);
}

void PosCore::updateStock(Document *d)
{
    PosStock(stock(), objectName()).update(d);
}

void PosCore::refreshStock()
{
    // Without a central server there is no stock of other stores: one
    // demonstration row shows the window works.
    Item item;
    item.setName(QStringLiteral("TestArtikal 1"));
    item.setValue(QStringLiteral("price"), 1);
    Subject store;
    store.setName(QStringLiteral("Test magacin"));
    auto *row = new ItemStock;
    row->setItemId(item.id());
    row->setSubjectId(store.id());
    row->setQuantity(10);
    row->setValue(QStringLiteral("price"), 1);
    m_remoteStock->setStockList(QList<ItemStock *>() << row);
}

// ------------------------------------------------------------ fiscal period

namespace {
// Told with every failure of a deposit once the day's period is open: the
// cashier may sell, and knows the cash in the drawer is not registered.
QString dayStartedWithoutDeposit()
{
    return QStringLiteral("Fiskalni dan je započet, depozit nije registrovan");
}
} // namespace

bool PosCore::startFiscalPeriod(double deposit)
{
    return fiscalPeriodDocument(true, deposit);
}

bool PosCore::stopFiscalPeriod(double withdraw)
{
    return fiscalPeriodDocument(false, withdraw);
}

bool PosCore::fiscalPeriodDocument(bool start, double amount)
{
    const int typeId = start ? PeriodDocumentCommit::depositTypeId : PeriodDocumentCommit::withdrawalTypeId;
    const char *saveFailed = start ? "Dokument (DEPOZIT) nije sačuvan " : "Dokument (KRAJ DANA) nije sačuvan ";
    const QString prefix = start ? QStringLiteral("Greška fiskalizacije depozita:")
                                 : QStringLiteral("Greška fiskalizacije isplate:");
    const QString notRecorded = start ? QStringLiteral("Depozit nije evidentiran: ")
                                      : QStringLiteral("Isplata nije evidentirana: ");
    const QDateTime now = TimeSource::now();
    m_periodNotice.clear();
    // The day starts first, whatever then becomes of the deposit: sales of
    // the day need the period, and a deposit the device refuses or does not
    // answer must not keep the till from selling. The deposit counts in it
    // only once the device registered it.
    int periodId = 0;
    QString dayStarted;
    if (start) {
        QString error;
        periodId = fiscalClosures()->openPeriod(now, &error);
        if (periodId == 0) {
            qCritical().noquote() << objectName() << saveFailed << error;
            setLastError(notRecorded + error);
            reportFailedJob(periodJob);
            return false;
        }
        dayStarted = QLatin1Char('\n') + dayStartedWithoutDeposit();
    } else {
        // A withdrawal goes into a period: before the first day start the
        // device would pay out cash that no period can take, and the
        // document, left under way, would hold up every later one.
        QString error;
        if (!fiscalClosures()->hasPeriod(&error)) {
            qCritical().noquote() << objectName() << saveFailed << error;
            setLastError(notRecorded + error);
            reportFailedJob(periodJob);
            return false;
        }
    }
    DocumentType *type = documentTypes()->type(typeId);
    if (!type) {
        // Under the first type it would pass for a sale.
        setLastError(notRecorded + QStringLiteral("nije definisana vrsta dokumenta %1").arg(typeId) + dayStarted);
        return false;
    }
    Document document;
    document.init();
    document.setTypeId(typeId);
    document.setCompanyId(companyId());
    document.setSupplierId(storeId());
    if (periodId != 0)
        document.setFiscalClosureId(periodId);
    // The fiscalizers take closed documents only; it is stored open until
    // the device took it.
    document.setStatus(ok);
    if (start && User::current())
        document.setUserId(User::current()->id());
    document.fiscal()->setAmount(amount);
    document.fiscal()->setIssueDate(now);
    PeriodDocumentCommit commit(objectName());

    if (type->fiscal() == 0) {
        // Nothing for a fiscal device to register: the till's own record is
        // the deposit or withdrawal.
        if (commit.close(&document) != PeriodDocumentCommit::Stored) {
            qCritical().noquote() << objectName() << saveFailed << commit.error();
            setLastError(notRecorded + commit.error() + dayStarted);
            return false;
        }
        printTicket(&document);
        return true;
    }
    Fiscalizer *current = Fiscalizer::instance();
    if (!current) {
        setLastError(prefix + QStringLiteral("Fiskalizator nije podešen") + dayStarted);
        return false;
    }
    if (!settlePending()) {
        setLastError(prefix + QStringLiteral("Prodaje započete ranije nisu razriješene") + dayStarted);
        reportFailedJob(periodJob);
        return false;
    }
    current->Object::setLastError(QString());
    const QString reference = current->receiptReference(&document);
    if (reference.isEmpty() && !current->lastError().isEmpty()) {
        // The device does not answer even the question before: the cash
        // command is not sent at all.
        setLastError(prefix + current->lastError() + dayStarted);
        reportFailedJob(periodJob);
        return false;
    }
    // Stored with the mark that its registration is under way before the
    // device moves cash, so that a stop in between is settled from the
    // device, neither repeated nor lost.
    if (commit.begin(&document, reference) != PeriodDocumentCommit::Stored) {
        qCritical().noquote() << objectName() << saveFailed << commit.error();
        setLastError(prefix + commit.error() + dayStarted);
        reportFailedJob(periodJob);
        return false;
    }
    const int id = document.id();
    m_completing.insert(id);
    current->Object::setLastError(QString());
    document.setSaveHeld(true);
    current->fiscalize(&document);
    document.setSaveHeld(false);
    // The device's failed reply may have been lost after it moved the cash.
    const bool askedAgain = !hasFiscalResult(&document);
    const Fiscalizer::Receipt answer =
        askedAgain ? issuedAfterAll(&document, reference) : Fiscalizer::ReceiptIssued;
    if (waitsForDevice(answer)) {
        // The cash may have moved: the mark stays for the next settlement.
        m_completing.remove(id);
        setLastError(prefix + waitingText(id, answer, current->lastError()) + dayStarted);
        reportFailedJob(periodJob);
        return false;
    }
    const bool done = answer == Fiscalizer::ReceiptIssued;
    const QString reason = current->lastError().isEmpty() ? QStringLiteral("Fiskalizator nije potvrdio uplatu/isplatu")
                                                          : current->lastError();
    PeriodDocumentCommit::Result result = PeriodDocumentCommit::Failed;
    // A decided answer is stored even when the database hiccups.
    for (int attempt = 0; attempt < 3 && result == PeriodDocumentCommit::Failed; ++attempt)
        result = done ? commit.finish(&document) : commit.drop(&document, reason);
    // Left to the settlement from here on, should the mark have stayed.
    m_completing.remove(id);
    if (result == PeriodDocumentCommit::Failed) {
        qCritical().noquote() << objectName() << saveFailed << commit.error();
        setLastError(prefix + commit.error() + dayStarted);
        reportFailedJob(periodJob);
        return false;
    }
    if (!done) {
        qWarning().noquote() << objectName() << "Uplata/isplata nije izvrsena" << id << reason;
        setLastError(prefix + reason + dayStarted);
        reportFailedJob(periodJob);
        return false;
    }
    if (askedAgain) {
        // The driver's failure stays in the job window as it reported it;
        // the cashier learns here that the cash counted after all.
        m_periodNotice = start ? QStringLiteral("Depozit je registrovan nakon provjere uređaja")
                               : QStringLiteral("Isplata je registrovana nakon provjere uređaja");
        qInfo().noquote() << objectName() << m_periodNotice << id;
        Job::create(m_periodNotice)->finish();
    }
    printTicket(&document);
    return true;
}

// ------------------------------------------------------------ open documents

void PosCore::loadDocuments()
{
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    if (!query.exec(QStringLiteral("select id from document where status != 'ok'")))
        return;
    while (query.next()) {
        auto *document = new Document;
        document->dbLoad(query.value(0).toInt());
        m_openDocuments->addRow(document);
    }
}

// ------------------------------------------------------------ table windows

void PosCore::taxView() { PosTableViews::show(taxes(), false); }
void PosCore::identityTypeView() { PosTableViews::show(identityTypes(), false); }
void PosCore::taxExemptView() { PosTableViews::show(taxExempts(), false); }
void PosCore::discountView() { PosTableViews::show(discounts(), false); }
void PosCore::subjectView() { PosTableViews::show(subjects(), true); }
void PosCore::subjectGraphView() { PosTableViews::show(subjectGraph(), true); }
void PosCore::itemView() { PosTableViews::show(items(), false); }
void PosCore::itemBarcodeView() { PosTableViews::show(itemBarcodes(), false); }
void PosCore::collectionView() { PosTableViews::show(collections(), false); }
void PosCore::collectionItemView() { PosTableViews::show(collectionItems(), false); }
void PosCore::collectionGraphView() { PosTableViews::show(m_collectionGraph, false); }
void PosCore::userView() { PosTableViews::show(users(), false); }
void PosCore::stockView() { PosTableViews::show(stock(), false); }
void PosCore::cardView() { PosTableViews::show(cards(), false); }
void PosCore::fiscalClosureView() { PosTableViews::show(fiscalClosures(), false); }
void PosCore::paymentView() { PosTableViews::showPayments(); }
void PosCore::unfinishedDocumentView() { PosTableViews::showOpenDocuments(m_openDocuments); }

void PosCore::shiftUserView()
{
    PosTableViews::show(Shift::instance()->shiftUsers(), false);
}

void PosCore::paymentTerminalView()
{
    QTableView *view = PosTableViews::show(nullptr, true);
    auto *proxy = new QSortFilterProxyModel(view);
    proxy->setSourceModel(paymentTerminals());
    proxy->setFilterKeyColumn(3);
    proxy->setFilterFixedString(QStringLiteral("0"));
    view->setModel(proxy);
}
