#include "PosCore.h"

#include <QHash>
#include <QPointer>
#include <QThread>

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
#include "LogOnly.h"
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
#include "SaleCompletion.h"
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

    m_completion = new SaleCompletion(this);
    connect(m_completion, &SaleCompletion::settling, this, &PosCore::settling);
    connect(m_completion, &SaleCompletion::completed, this, &PosCore::documentCompleted);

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

namespace {
// The failures of the cores' jobs on this thread, when it is not the core's
// own (a pool thread: each job starts by clearing its core's).
thread_local QHash<const PosCore *, QString> jobFailures;
} // namespace

QString PosCore::lastError() const
{
    if (QThread::currentThread() != thread())
        return jobFailures.value(this);
    return m_lastError;
}

void PosCore::setLastError(QString lastError)
{
    if (QThread::currentThread() != thread()) {
        QString &failure = jobFailures[this];
        if (failure == lastError)
            return;
        if (!lastError.isEmpty())
            qCritical().noquote() << objectName() << lastError;
        failure = lastError;
        return;
    }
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
    if (QThread::currentThread() != thread()) {
        jobFailures[this] = lastError;
        return;
    }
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
    job->takeOverError(lastError());
    job->setErrorCount(1);
    job->finish();
}

// ------------------------------------------------------------ completion

namespace {
const QString okStatus = QStringLiteral("ok");
const QString periodJob = QStringLiteral("Uplata/isplata gotovine");
}

bool PosCore::completeDocument(Document *d)
{
    return m_completion->complete(d);
}

void PosCore::fiscalizeDocument(Document *d)
{
    m_completion->fiscalize(d);
}

void PosCore::fiscalizeLater(Document *d)
{
    m_completion->fiscalizeLater(d);
}

bool PosCore::settlePending()
{
    return m_completion->settlePending();
}

void PosCore::settleAtStart()
{
    m_completion->settleAtStart();
}

bool PosCore::fiscalizerAsked() const
{
    return m_completion && m_completion->asking();
}

QString PosCore::closedElsewhereText(const Document *document)
{
    return SaleCompletion::closedElsewhereText(document);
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
        // A note of the program's own at every fiscal receipt: the log's.
        qCCritical(logOnly).noquote() << objectName()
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
    document.setStatus(okStatus);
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
    // The fiscalizer handles a sale's receipt (F10 printing, a sale
    // fiscalized from the review): the cash waits for it, never behind it.
    const QString busy = m_completion->askingRefusal(0);
    if (!busy.isEmpty()) {
        setLastError(notRecorded + busy + dayStarted);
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
    m_completion->hold(id);
    current->Object::setLastError(QString());
    document.setSaveHeld(true);
    current->fiscalize(&document);
    document.setSaveHeld(false);
    // The device's failed reply may have been lost after it moved the cash.
    const bool askedAgain = !hasFiscalResult(&document);
    const Fiscalizer::Receipt answer =
        askedAgain ? m_completion->issuedAfterAll(&document, reference) : Fiscalizer::ReceiptIssued;
    if (SaleCompletion::waitsForDevice(answer)) {
        // The cash may have moved: the mark stays for the next settlement.
        m_completion->release(id);
        setLastError(prefix + m_completion->waitingText(id, answer, current->lastError()) + dayStarted);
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
    m_completion->release(id);
    QStringList notices;
    bool settledLost = false;
    if (result != PeriodDocumentCommit::Stored
        && m_completion->lostAfterAnswer(id, reference, QStringLiteral("open"), &document, answer, reason, &notices,
                                         &settledLost)
        && !notices.isEmpty()) {
        // Deleted or closed by another program while the device was asked:
        // nothing is written, and the cashier learns now that the device's
        // cash may have moved for a document that is not there.
        setLastError(prefix + notices.join(QStringLiteral("; ")) + dayStarted);
        reportFailedJob(periodJob);
        return false;
    }
    if (result != PeriodDocumentCommit::Stored) {
        // A mark found gone whose row could not be read: nothing was written.
        const QString error = result == PeriodDocumentCommit::AlreadyDone
                                  ? QStringLiteral("Baza ne odgovara: nije poznato da li je dokument %1 sačuvan").arg(id)
                                  : commit.error();
        qCritical().noquote() << objectName() << saveFailed << error;
        setLastError(prefix + error + dayStarted);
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
        // The device's answer was lost, not its cash: the cashier learns
        // here that it counted (a fiscal printer only notes the failed
        // answer, so nothing beside this says otherwise).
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
