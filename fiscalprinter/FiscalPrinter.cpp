#include "FiscalPrinter.h"

#include "AwaitAnswer.h"
#include "Command.h"
#include "DeviceWait.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentType.h"
#include "Fiscal.h"
#include "FiscalClosureModel.h"
#include "FiscalPrinterForm.h"
#include "Item.h"
#include "ItemModel.h"
#include "Job.h"
#include "LogOnly.h"
#include "PaymentType.h"
#include "ScreenNotices.h"
#include "TimeSource.h"
#include "User.h"
#include "UserModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

bool inGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QString amountText(double value)
{
    return QString::number(value, 'f', 2);
}

// How a refusal names a receipt: by its document, where it has one.
QString receiptName(int documentId)
{
    return documentId != 0 ? QCoreApplication::translate("FiscalPrinter", "račun dokumenta %1").arg(documentId)
                           : QCoreApplication::translate("FiscalPrinter", "račun");
}

// A second receipt of the sale whose receipt the device is printing.
QString secondReceiptText(int documentId)
{
    return QCoreApplication::translate("FiscalPrinter", "Račun dokumenta %1 se već štampa, drugi račun nije poslat")
        .arg(documentId);
}

} // namespace

FiscalPrinter::FiscalPrinter(QObject *parent)
    : Fiscalizer(parent)
    , m_taxModel(this)
{
    qRegisterMetaType<FPUser>("FPUser");
    qRegisterMetaType<FPSale>("FPSale");
    qRegisterMetaType<FPPayment>("FPPayment");
    qRegisterMetaType<FPItem>("FPItem");
    qRegisterMetaType<FPReceipt *>("FPReceipt*");
    qRegisterMetaType<Item *>("Item*");
}

FiscalPrinter::~FiscalPrinter()
{
    // Commands still buffered belong to whoever took them from the buffer
    // last: the printer.
    delete m_current;
    m_current = nullptr;
    qDeleteAll(m_buffer);
    m_buffer.clear();
    // Item checks still running end with the printer: no event loop may
    // follow to release them later.
    for (Job **job : {&m_verifyJob, &m_programJob}) {
        if (!*job)
            continue;
        (*job)->finish();
        delete *job;
        *job = nullptr;
    }
    endWorkerThread();
}

void FiscalPrinter::endWorkerThread()
{
    // The worker thread is the printer's own. Deleted from any other thread
    // the printer ends it and frees it at once; deleted inside it, it cannot
    // wait for itself, so the thread ends after this event and is freed by
    // the thread that created it.
    QThread *thread = m_thread;
    if (!thread)
        return;
    m_thread = nullptr;
    setInterface(QStringLiteral("QThread"), nullptr);
    thread->quit();
    if (QThread::currentThread() == thread) {
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        return;
    }
    thread->wait();
    delete thread;
}

// ------------------------------------------------------------ shared state

void FiscalPrinter::setPendingReads(int bits)
{
    QMutexLocker locker(&m_lock);
    m_pendingReads |= bits;
}

void FiscalPrinter::clearPendingReads(int bits)
{
    QMutexLocker locker(&m_lock);
    m_pendingReads &= ~bits;
}

int FiscalPrinter::receiptQueueSize() const
{
    QMutexLocker locker(&m_lock);
    return m_receiptQueue.size();
}

QMap<int, QString> FiscalPrinter::statusNames() const
{
    QMutexLocker locker(&m_lock);
    return m_statusNames;
}

QMap<int, QVariant> FiscalPrinter::statusValues() const
{
    QMutexLocker locker(&m_lock);
    return m_statusValues;
}

void FiscalPrinter::setStatusValue(int index, const QString &name, const QVariant &value)
{
    QMutexLocker locker(&m_lock);
    m_statusNames.insert(index, name);
    m_statusValues.insert(index, value);
}

void FiscalPrinter::clearStatusValues()
{
    QMutexLocker locker(&m_lock);
    for (auto it = m_statusValues.begin(); it != m_statusValues.end(); ++it)
        it.value() = QVariant();
}

QMap<int, Item *> FiscalPrinter::itemsToVerify() const
{
    QMutexLocker locker(&m_lock);
    return m_itemsToVerify;
}

QMap<int, Item *> FiscalPrinter::itemsToProgram() const
{
    QMutexLocker locker(&m_lock);
    return m_itemsToProgram;
}

QMap<int, FPItem> FiscalPrinter::verifiedItems() const
{
    QMutexLocker locker(&m_lock);
    return m_verifiedItems;
}

void FiscalPrinter::runInWorker(const std::function<void()> &operation)
{
    if (QThread::currentThread() == thread() || !thread()->isRunning()) {
        operation();
        return;
    }
    QMetaObject::invokeMethod(this, operation, Qt::BlockingQueuedConnection);
}

// ------------------------------------------------------------ settings

QString FiscalPrinter::serialNumber() const
{
    QMutexLocker locker(&m_lock);
    return m_serialNumber;
}

QString FiscalPrinter::vatNumber() const
{
    QMutexLocker locker(&m_lock);
    return m_vatNumber;
}

QString FiscalPrinter::fiscalModuleNumber() const
{
    QMutexLocker locker(&m_lock);
    return m_fiscalModuleNumber;
}

QString FiscalPrinter::version() const
{
    QMutexLocker locker(&m_lock);
    return m_version;
}

QString FiscalPrinter::header() const
{
    QMutexLocker locker(&m_lock);
    return m_header;
}

QString FiscalPrinter::footer() const
{
    QMutexLocker locker(&m_lock);
    return m_footer;
}

void FiscalPrinter::setReceiptTimeout(int arg)
{
    if (m_receiptTimeout == arg)
        return;
    m_receiptTimeout = arg;
    emit receiptTimeoutChanged(arg);
}

void FiscalPrinter::setConfirm(bool arg)
{
    if (m_confirm == arg)
        return;
    m_confirm = arg;
    emit confirmChanged(arg);
}

void FiscalPrinter::setConfirmTimeout(int arg)
{
    if (m_confirmTimeout == arg)
        return;
    m_confirmTimeout = arg;
    emit confirmTimeoutChanged(arg);
}

void FiscalPrinter::setPaused(bool arg)
{
    if (m_paused == arg)
        return;
    m_paused = arg;
    emit pausedChanged(arg);
}

void FiscalPrinter::setVerifyItems(bool arg)
{
    if (m_verifyItems == arg)
        return;
    m_verifyItems = arg;
    emit verifyItemsChanged(arg);
}

void FiscalPrinter::setPrintEmpty(bool printEmpty)
{
    if (m_printEmpty == printEmpty)
        return;
    m_printEmpty = printEmpty;
    emit printEmptyChanged(printEmpty);
}

void FiscalPrinter::setPrintBarCode(int printBarCode)
{
    if (m_printBarCode == printBarCode)
        return;
    m_printBarCode = printBarCode;
    emit printBarCodeChanged(printBarCode);
}

void FiscalPrinter::setTextSize(int arg)
{
    if (m_textSize == arg)
        return;
    m_textSize = arg;
    emit textSizeChanged(arg);
}

void FiscalPrinter::setItemSize(int itemSize)
{
    if (m_itemSize == itemSize)
        return;
    m_itemSize = itemSize;
    emit itemSizeChanged(itemSize);
}

void FiscalPrinter::setItemCount(int itemCount)
{
    if (m_itemCount == itemCount)
        return;
    m_itemCount = itemCount;
    emit itemCountChanged(itemCount);
}

void FiscalPrinter::setDisplaySize(int displaySize)
{
    if (m_displaySize == displaySize)
        return;
    m_displaySize = displaySize;
    emit displaySizeChanged(displaySize);
}

void FiscalPrinter::setWaitingResponse(bool waitingResponse)
{
    if (m_waitingResponse == waitingResponse)
        return;
    m_waitingResponse = waitingResponse;
    emit waitingResponseChanged(waitingResponse);
}

void FiscalPrinter::storeDeviceText(QString &member, const QString &value, int bit)
{
    QMutexLocker locker(&m_lock);
    member = value;
    if (value.isEmpty())
        m_pendingReads |= bit;
    else
        m_pendingReads &= ~bit;
}

void FiscalPrinter::setSerialNumber(QString serialNumber)
{
    if (this->serialNumber() == serialNumber)
        return;
    storeDeviceText(m_serialNumber, serialNumber, ReadSerialNumber);
    emit serialNumberChanged(serialNumber);
}

void FiscalPrinter::setVatNumber(QString vatNumber)
{
    if (this->vatNumber() == vatNumber)
        return;
    storeDeviceText(m_vatNumber, vatNumber, ReadVatNumber);
    emit vatNumberChanged(vatNumber);
}

void FiscalPrinter::setFiscalModuleNumber(QString fiscalModuleNumber)
{
    if (this->fiscalModuleNumber() == fiscalModuleNumber)
        return;
    storeDeviceText(m_fiscalModuleNumber, fiscalModuleNumber, ReadFiscalModuleNumber);
    emit fiscalModuleNumberChanged(fiscalModuleNumber);
}

void FiscalPrinter::setVersion(QString version)
{
    if (this->version() == version)
        return;
    storeDeviceText(m_version, version, ReadVersion);
    emit versionChanged(version);
}

void FiscalPrinter::setLastReceiptId(int lastReceiptId)
{
    {
        QMutexLocker locker(&m_lock);
        if (m_currentReceipt)
            m_receiptNumberReported = true;
        m_lastReceiptKnown = true;
    }
    if (m_lastReceiptId == lastReceiptId)
        return;
    m_lastReceiptId = lastReceiptId;
    emit lastReceiptIdChanged(lastReceiptId);
}

void FiscalPrinter::setCanChangePrice(bool canChangePrice)
{
    if (m_canChangePrice == canChangePrice)
        return;
    m_canChangePrice = canChangePrice;
    emit canChangePriceChanged(canChangePrice);
}

void FiscalPrinter::setHeader(QString header)
{
    if (header.split(QLatin1Char('\n'), Qt::SkipEmptyParts).isEmpty()) {
        qCritical() << objectName() << "Header ne moze biti prazan";
        return;
    }
    {
        QMutexLocker locker(&m_lock);
        if (m_header == header)
            return;
        m_header = header;
    }
    emit headerChanged(header);
    sendHeader(header);
}

void FiscalPrinter::setFooter(QString footer)
{
    {
        QMutexLocker locker(&m_lock);
        if (m_footer == footer)
            return;
        m_footer = footer;
    }
    emit footerChanged(footer);
    sendFooter(footer);
}

void FiscalPrinter::setDiscountFormat(int discountFormat)
{
    if (m_discountFormat == discountFormat)
        return;
    m_discountFormat = discountFormat;
    emit discountFormatChanged(discountFormat);
}

void FiscalPrinter::setIsConnected(bool isConnected)
{
    if (m_isConnected == isConnected)
        return;
    m_isConnected = isConnected;
    emit isConnectedChanged(isConnected);
}

// ------------------------------------------------------------ defaults of the device operations

void FiscalPrinter::setLastError(QString lastError)
{
    if (m_cashForDocument.load() && !lastError.isEmpty()) {
        qWarning() << objectName() << lastError;
        takeOverError(lastError);
        return;
    }
    Object::setLastError(lastError);
}

void FiscalPrinter::notImplemented()
{
    setLastError(tr("Komanda nije implementirana za ovaj model stampaca"));
}

void FiscalPrinter::withdraw(double amount)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, amount] { deposit(-amount); }, Qt::QueuedConnection);
        return;
    }
    deposit(-amount);
}

void FiscalPrinter::sumReport(QDateTime dtStart, QDateTime dtStop)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, dtStart, dtStop] { sumReportByDate(dtStart, dtStop); },
                                  Qt::QueuedConnection);
        return;
    }
    sumReportByDate(dtStart, dtStop);
}

void FiscalPrinter::getTaxRates()
{
    clearPendingReads(ReadTaxRates);
    notImplemented();
}

void FiscalPrinter::registerFPSale(FPSale fps)
{
    // Compared against 1 so that a remainder of double arithmetic counts as 0.
    if (fps.amount() + 1.0 == 1.0) {
        qWarning() << objectName() << "Iznos stavke 0, stavka se ne fiskalizuje " << fps.name;
        return;
    }
    registerSale(fps.item, fps.quantity, fps.price, fps.discountPrice, fps.discountPercent);
}

void FiscalPrinter::registerFPPayment(FPPayment fpp)
{
    registerPayment(fpp.received, fpp.type);
}

void FiscalPrinter::openTicket()
{
    ticketText.clear();
}

void FiscalPrinter::printTicketText(QString tekst)
{
    ticketText += tekst + QStringLiteral("\r\n");
}

void FiscalPrinter::closeTicket()
{
    qDebug().noquote() << objectName() << "Pripremljen nefiskalni blok\r\n" + ticketText;
}

void FiscalPrinter::writeKlenCommand(QString command)
{
    Q_UNUSED(command)
    notImplemented();
}

void FiscalPrinter::printKlen(QDateTime from, QDateTime to)
{
    Q_UNUSED(from)
    Q_UNUSED(to)
    notImplemented();
}

void FiscalPrinter::readKlen(QDateTime from, QDateTime to)
{
    Q_UNUSED(from)
    Q_UNUSED(to)
    notImplemented();
}

void FiscalPrinter::getFiscalModuleNumber()
{
    clearPendingReads(ReadFiscalModuleNumber);
    notImplemented();
}

void FiscalPrinter::getSerialNumber()
{
    clearPendingReads(ReadSerialNumber);
    notImplemented();
}

void FiscalPrinter::getVersion()
{
    clearPendingReads(ReadVersion);
    notImplemented();
}

void FiscalPrinter::getVatNumber()
{
    clearPendingReads(ReadVatNumber);
    notImplemented();
}

void FiscalPrinter::getPaymentTypes()
{
    clearPendingReads(ReadPaymentTypes);
    notImplemented();
}

void FiscalPrinter::getDateTime()
{
    clearPendingReads(ReadDateTime);
    notImplemented();
}

void FiscalPrinter::setTaxRate(int id, double value)
{
    Q_UNUSED(id)
    Q_UNUSED(value)
    notImplemented();
}

void FiscalPrinter::setTaxRates()
{
    notImplemented();
}

void FiscalPrinter::setLogo()
{
    qWarning() << objectName() << "Komanda nije podrzana za ovaj model fiskalnog stampaca";
}

FPItem FiscalPrinter::fpItem(Item *item)
{
    FPItem fp;
    if (!item)
        return fp;
    fp.id = item->fiscalId();
    fp.extra = 0;
    fp.name = item->fiscalName().left(m_itemSize);
    fp.taxGroup = item->taxGroup();
    fp.price = item->price();
    return fp;
}

void FiscalPrinter::sendHeader(QString text)
{
    // The stored header stays as set; only the device did not take it.
    Q_UNUSED(text)
    qWarning() << objectName() << "Komanda sendHeader nije implementirana";
    notImplemented();
}

void FiscalPrinter::sendFooter(QString text)
{
    Q_UNUSED(text)
    const QString notice = QStringLiteral("Komanda sendFooter nije implementirana");
    {
        QMutexLocker locker(&m_lock);
        m_footer = notice;
    }
    qWarning() << objectName() << notice;
    emit footerChanged(notice);
}

void FiscalPrinter::getHeader()
{
    notImplemented();
}

void FiscalPrinter::getFooter()
{
    notImplemented();
}

void FiscalPrinter::createForm()
{
    if (!inGuiThread()) {
        QMetaObject::invokeMethod(qApp, [printer = QPointer<FiscalPrinter>(this)] {
            if (printer)
                printer->createForm();
        }, Qt::QueuedConnection);
        return;
    }
    qDebug() << objectName() << "Kreiram formu za fiskalni";
    auto *form = new FiscalPrinterForm;
    form->connectPrinter(this);
    form->show();
}

QString FiscalPrinter::translate(QByteArray data)
{
    const int zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    return QString::fromUtf8(data);
}

QByteArray FiscalPrinter::translate(QString text)
{
    return text.toUtf8();
}

void FiscalPrinter::verifyItemsFromFile()
{
}

bool FiscalPrinter::validateFiscalRates()
{
    return true;
}

// ------------------------------------------------------------ worker thread and work cycle

void FiscalPrinter::start()
{
    if (m_thread) {
        qWarning() << objectName() << "Fiskalni stampac je vec pokrenut";
        return;
    }
    m_thread = new QThread;
    m_thread->setObjectName(objectName() + QStringLiteral("_thread"));
    setInterface(QStringLiteral("QThread"), m_thread);
    connect(m_thread, &QThread::started, this, &FiscalPrinter::selfInit);
    moveToThread(m_thread);
    connectFiscalPeriods();
    m_thread->start(QThread::InheritPriority);
    m_thread->setPriority(QThread::HighPriority);
}

void FiscalPrinter::selfInit()
{
    setPaused(false);
    {
        QMutexLocker locker(&m_lock);
        m_currentReceipt = nullptr;
    }
    m_receiptTimer = new QTimer(this);
    m_receiptTimer->setObjectName(QStringLiteral("ReceiptTimerFP"));
    m_receiptTimer->setSingleShot(true);
    connect(this, &FiscalPrinter::timeoutStarted, m_receiptTimer, QOverload<>::of(&QTimer::start));
    connect(m_receiptTimer, &QTimer::timeout, this, &FiscalPrinter::receiptTimedOut);
    m_workTimer = new QTimer(this);
    m_workTimer->setObjectName(QStringLiteral("WorkTimerFP"));
    m_workTimer->setInterval(50);
    connect(m_workTimer, &QTimer::timeout, this, &FiscalPrinter::onTimer);
    connect(this, &FiscalPrinter::fastRollCall, this, &FiscalPrinter::onTimer);
    connect(this, &FiscalPrinter::fastRollCall, m_workTimer, QOverload<>::of(&QTimer::start));
    m_workTimer->start();
}

bool FiscalPrinter::devicePending() const
{
    return !commandQueue.isEmpty() || bufferSize() > 0 || m_currentReceipt;
}

void FiscalPrinter::onTimer()
{
    if (m_paused)
        return;
    QMutexLocker locker(&m_lock);
    checkReceiptDeadline();
    if (m_awaitDrain && commandQueue.isEmpty() && bufferSize() == 0 && !m_waitingResponse) {
        m_awaitDrain = false;
        ScreenNotices::post(objectName(), QString());
        emit commandsDrained(true);
    }
    if (devicePending()) {
        // device work first: items and receipts wait for it
    } else if (!m_itemsToVerify.isEmpty()) {
        serveItems(m_itemsToVerify, m_verifyJob, QStringLiteral("Učitavanje artikala sa štampača"), false);
    } else if (!m_itemsToProgram.isEmpty()) {
        serveItems(m_itemsToProgram, m_programJob, QStringLiteral("Programiranje izimijenjenih/novih artikala "), true);
    } else {
        finishItemJobs();
        giveTurn();
        if (FPReceipt *next = nextReceipt()) {
            startNextReceipt(next);
        } else {
            if (m_receiptQueue.isEmpty())
                setBusy(false);
            askHeldSale();
        }
    }
    rollCall();
}

void FiscalPrinter::serveItems(QMap<int, Item *> &waiting, Job *&job, const QString &jobName, bool program)
{
    if (!job) {
        job = new Job(jobName);
        job->setTotal(waiting.size());
    }
    if (waiting.size() > job->total())
        job->setTotal(waiting.size());
    job->setCompleted(job->total() - waiting.size());
    if (m_waitingResponse)
        return;
    const int fiscalId = waiting.firstKey();
    if (!program) {
        qDebug() << objectName() << "Provjera artikla (getItem)" << fiscalId;
        getItem(uint(fiscalId));
        return;
    }
    const FPItem fp = fpItem(waiting.first());
    qDebug() << objectName() << "Programiranje artikla  (setItem)" << fp.id;
    setItem(fp);
}

void FiscalPrinter::finishItemJobs()
{
    for (Job **job : {&m_verifyJob, &m_programJob}) {
        if (!*job)
            continue;
        (*job)->releaseWhenFinished();
        (*job)->finish();
        *job = nullptr;
    }
}

FPReceipt *FiscalPrinter::nextReceipt() const
{
    if (m_receiptQueue.isEmpty() || m_turnSale == 0)
        return m_receiptQueue.isEmpty() ? nullptr : m_receiptQueue.first();
    // A sale's turn: what was there before it first, then the sale's own
    // receipt; what came later waits until the sale is through with the
    // device (its read-back too, which must not count their numbers).
    for (FPReceipt *queued : m_receiptQueue) {
        if (m_ahead.contains(queued))
            return queued;
    }
    for (FPReceipt *queued : m_receiptQueue) {
        if (queued == m_saleReceipt)
            return queued;
    }
    return nullptr;
}

void FiscalPrinter::giveTurn()
{
    if (!m_turnWaiting || !m_ahead.isEmpty())
        return;
    m_turnWaiting = false;
    qInfo() << objectName() << "Racuni ispred dokumenta" << m_turnSale << "su zavrseni, red je na njemu";
    emit turnCame();
}

void FiscalPrinter::askHeldSale()
{
    // Only while nothing else talks to the device: a sale's turn ends with
    // its own read-back, which decides the held receipt itself.
    if (m_heldSale == 0 || m_turnSale != 0 || m_saleReceipt || m_awaitDrain || devicePending() || m_waitingResponse)
        return;
    const QDateTime now = TimeSource::now();
    // A device that does not say is asked again a while later, not at
    // every cycle.
    if (m_heldAskedAt.isValid() && m_heldAskedAt.msecsTo(now) < 5000 && m_heldAskedAt <= now)
        return;
    m_heldAskedAt = now;
    qInfo() << objectName() << "Provjera da li je racun dokumenta" << m_heldSale << "ostao otvoren na uredjaju";
    // Its answer (nothing open) ends the hold: setDeviceReceiptOpen().
    readLastReceipt();
}

void FiscalPrinter::startNextReceipt(FPReceipt *receipt)
{
    const int waiting = m_receiptQueue.size();
    m_receiptQueue.removeOne(receipt);
    m_currentReceipt = receipt;
    if (receipt == m_saleReceipt)
        m_saleReceiptSent = true;
    m_receiptNumberReported = false;
    m_receiptSkipped = false;
    receipt->setPrinting(true);
    qDebug().noquote() << objectName() << QString::number(waiting) + " racuna u buffer-u, zapocinjem stampu racuna: "
                                              + QString::number(receipt->id);
    setBusy(true);
    if (receipt->fiscal)
        loadReceipt(receipt);
    else
        loadReceiptEstimate(receipt);
    startTimeout();
}

void FiscalPrinter::setBusy(bool busy)
{
    if (this->busy() == busy)
        return;
    if (busy) {
        qDebug() << objectName() << "Fiskalni stampac zauzet, blokirano dodavanje komandi";
        emit working();
    } else {
        qDebug() << objectName() << "Fiskalni stampac slobodan za novi racun";
        emit ready();
    }
    Object::setBusy(busy);
}

void FiscalPrinter::startTimeout()
{
    if (m_receiptTimeout < 1)
        return;
    m_receiptDeadline = TimeSource::now().addMSecs(m_receiptTimeout);
    if (m_receiptTimer)
        m_receiptTimer->setInterval(m_receiptTimeout);
    emit timeoutStarted();
    qDebug() << objectName() << "Pokrenut timeout za stampu racuna" << m_receiptTimeout;
}

void FiscalPrinter::checkReceiptDeadline()
{
    if (m_currentReceipt && m_receiptDeadline.isValid() && TimeSource::now() >= m_receiptDeadline)
        receiptTimedOut();
}

void FiscalPrinter::receiptTimedOut()
{
    m_receiptDeadline = QDateTime();
    // A receipt that fails by time must say so, not carry an empty error.
    setLastError(tr("Isteklo vrijeme za stampu racuna"));
    cancelAll();
}

void FiscalPrinter::cancelAll()
{
    QMutexLocker locker(&m_lock);
    const int dropped = commandQueue.size() + bufferSize();
    const bool lostWork = dropped > 0 || m_currentReceipt || !m_itemsToVerify.isEmpty() || !m_itemsToProgram.isEmpty();
    qWarning() << objectName() << "Stampa prekinuta obrisano " << dropped << "naredbi";
    commandQueue.clear();
    delete m_current;
    m_current = nullptr;
    while (bufferSize() > 0) {
        takeNextCommand();
        delete m_current;
        m_current = nullptr;
    }
    while (!m_itemsToVerify.isEmpty())
        notifyItemVerified(m_itemsToVerify.take(m_itemsToVerify.firstKey()), false);
    while (!m_itemsToProgram.isEmpty())
        notifyItemVerified(m_itemsToProgram.take(m_itemsToProgram.firstKey()), false);
    // The notice below speaks for the receipt as well.
    m_cancelling = true;
    completeReceipt(false);
    m_cancelling = false;
    if (m_waitingResponse)
        setWaitingResponse(false);
    if (lostWork) {
        tellScreen(QStringLiteral("Stampa prekinuta obrisano %1 naredbi").arg(dropped));
        emit error();
    }
    if (m_awaitDrain) {
        m_awaitDrain = false;
        emit commandsDrained(false);
    }
}

void FiscalPrinter::tellScreen(const QString &failure)
{
    const QString reason = lastError();
    ScreenNotices::post(objectName(), reason.isEmpty() ? failure : failure + QStringLiteral(": ") + reason);
}

void FiscalPrinter::prependLastCommand()
{
    if (commandQueue.size() < 2)
        return;
    commandQueue.prepend(commandQueue.takeLast());
}

// ------------------------------------------------------------ receipts

QStringList FiscalPrinter::receiptLines(const FPReceipt *receipt, bool preview) const
{
    QStringList lines;
    const int width = m_textSize;
    const QString dashes(width, QLatin1Char('-'));
    QString first = QStringLiteral("Dokument: ") + QString::number(receipt->id);
    if (preview && receipt->returnId != 0)
        first += QStringLiteral(" -") + QString::number(receipt->returnId) + QStringLiteral(")");
    lines << first << dashes;
    for (const FPSale &sale : receipt->sales) {
        lines << sale.name;
        if (sale.item == 0)
            continue;
        lines << (QString::number(sale.quantity, 'g', 6) + QStringLiteral(" x ") + amountText(sale.price)
                  + QStringLiteral(" = ") + amountText(sale.gross()))
                     .rightJustified(width);
        if (sale.discount() != 0.0)
            lines << amountText(-sale.discount()).rightJustified(width);
    }
    const double total = receipt->total();
    lines << dashes << QStringLiteral("Ukupno: ") + amountText(total).rightJustified(width - 8) << dashes;
    for (const FPPayment &payment : receipt->payments) {
        const QString label = payment.name + QStringLiteral(": ");
        lines << label + amountText(payment.received).rightJustified(width - label.size());
    }
    const double change = receipt->paymentTotal() - total;
    if (change > 0.001)
        lines << QStringLiteral("Kusur: ") + amountText(change).rightJustified(width - 7);
    if (!preview)
        return lines;
    if (receipt->customerId != 0) {
        lines << dashes << QStringLiteral("Kupac: ") + receipt->customerName << receipt->customerAddress
              << QStringLiteral("PIB: ") + receipt->customerCode;
    }
    if (receipt->user.id != 0)
        lines << dashes << QStringLiteral("Prodavac: ") + receipt->user.name;
    return lines;
}

QString FiscalPrinter::receiptPreview(FPReceipt *receipt)
{
    if (!receipt)
        return QString();
    QString text;
    for (const QString &line : receiptLines(receipt, true))
        text += line + QLatin1Char('\n');
    return text;
}

void FiscalPrinter::loadReceiptEstimate(FPReceipt *receipt)
{
    if (!receipt)
        return;
    test();
    openTicket();
    for (const QString &line : receiptLines(receipt, false))
        printTicketText(line);
    closeTicket();
}

void FiscalPrinter::failReceipt(FPReceipt *receipt, const QString &error)
{
    setLastError(error);
    receipt->setLastError(lastError());
    receipt->notifyFailed();
}

void FiscalPrinter::printReceipt(FPReceipt *receipt)
{
    if (!receipt)
        return;
    if (pendingReads() != 0) {
        failReceipt(receipt, tr("Fiskalni štampač nije inicijalizovan"));
        return;
    }
    qDebug().noquote() << objectName() << "Štampa računa: \n" + receiptPreview(receipt);
    bool printing = false;
    {
        QMutexLocker locker(&m_lock);
        if (m_receiptQueue.contains(receipt) || m_currentReceipt == receipt) {
            // Already on its way: it ends with its own signal.
            qCritical() << objectName() << "Račun već postoji u nizu za štampu..." << receipt->id;
            return;
        }
        // Another receipt of the document whose receipt the device is
        // printing now would be a second receipt of the same sale. Receipts
        // without a document (id 0) are no one sale's: they queue.
        printing = receipt->id != 0 && m_currentReceipt && m_currentReceipt->id == receipt->id;
        for (const FPReceipt *queued : qAsConst(m_receiptQueue)) {
            if (queued->id != receipt->id)
                continue;
            qCritical() << objectName() << "Račun već postoji u nizu za štampu..." << receipt->id;
            // Answered, so that whoever waits for this receipt does not hang.
            receipt->setLastError(QStringLiteral("Račun već postoji u nizu za štampu..."));
            receipt->notifyFailed();
            return;
        }
    }
    if (printing) {
        qCritical() << objectName() << "Racun za isti dokument se vec stampa, drugi nije poslat" << receipt->id;
        failReceipt(receipt, secondReceiptText(receipt->id));
        return;
    }
    QString refusal;
    {
        QMutexLocker locker(&m_lock);
        refusal = queueRefusal(receipt);
    }
    if (!refusal.isEmpty()) {
        qWarning().noquote() << objectName() << refusal;
        failReceipt(receipt, refusal);
        return;
    }
    if (receipt->sales.isEmpty()) {
        failReceipt(receipt, tr("Račun nema stavki, ne može se štampati"));
        return;
    }
    if (receipt->fiscal) {
        const double total = receipt->total();
        const double paid = receipt->paymentTotal();
        if (qRound64((total - paid) * 100.0) > 0) {
            failReceipt(receipt, tr("Nedovoljno placanje %1 za iznos %2")
                                     .arg(QString::number(paid, 'g', 6), QString::number(total, 'g', 6)));
            return;
        }
    }
    QString kind;
    if (!receipt->fiscal)
        kind = QStringLiteral("NEfiskalni račun");
    else if (receipt->returnId != 0)
        kind = QStringLiteral("POVRAT OD KUPCA");
    else
        kind = QStringLiteral("fiskalni račun");
    if (m_confirm && !confirmPrint(receipt, kind)) {
        setLastError(QStringLiteral("Korisnik nije potvrdio stampanje računa"));
        receipt->setLastError(lastError());
        setLastError(QStringLiteral("Simulacija greške računa"));
        receipt->notifyFailed();
        return;
    }
    QCoreApplication::processEvents();
    QMutexLocker locker(&m_lock);
    // Asked again as it joins the queue: the confirmation and the events
    // above let other receipts in.
    refusal = queueRefusal(receipt);
    if (!refusal.isEmpty()) {
        locker.unlock();
        qWarning().noquote() << objectName() << refusal;
        failReceipt(receipt, refusal);
        return;
    }
    m_receiptQueue.append(receipt);
    receipt->setQueued(true);
}

QString FiscalPrinter::queueRefusal(const FPReceipt *receipt) const
{
    // A sale's hand-over is refused only by another sale's (the intake's
    // receipts wait behind its turn); any other receipt only while a failed
    // sale's receipt may be open.
    return receipt == m_saleReceipt ? otherSale(receipt, receipt->id) : heldSaleRefusal(receipt->id);
}

QString FiscalPrinter::otherSale(const FPReceipt *own, int documentId) const
{
    int other = 0;
    if (m_turnSale != 0 && m_turnSale != documentId)
        other = m_turnSale;
    else if (m_saleReceipt && m_saleReceipt != own && !(documentId != 0 && m_saleReceipt->id == documentId))
        other = m_saleReceipt->id;
    if (other == 0)
        return QString();
    return tr("Fiskalni uređaj štampa %1; %2 nije poslat, pokušajte ponovo kada uređaj završi")
        .arg(receiptName(other), receiptName(documentId));
}

QString FiscalPrinter::otherReceipt(const FPReceipt *own, int documentId) const
{
    // A sale in its turn (waiting behind the intake, or reading its
    // reference) is under way before its receipt is.
    const QString sale = otherSale(own, documentId);
    if (!sale.isEmpty())
        return sale;
    const FPReceipt *other = nullptr;
    auto another = [own, documentId](const FPReceipt *r) {
        return r && r != own && !(documentId != 0 && r->id == documentId);
    };
    if (another(m_saleReceipt))
        other = m_saleReceipt;
    else if (another(m_currentReceipt))
        other = m_currentReceipt;
    for (int i = 0; !other && i < m_receiptQueue.size(); ++i) {
        if (another(m_receiptQueue.at(i)))
            other = m_receiptQueue.at(i);
    }
    if (other)
        return tr("Fiskalni uređaj štampa %1; %2 nije poslat, pokušajte ponovo kada uređaj završi")
            .arg(other->id != 0 ? receiptName(other->id) : tr("drugi račun"), receiptName(documentId));
    return QString();
}

QString FiscalPrinter::heldSaleRefusal(int documentId) const
{
    if (m_heldSale == 0 || m_heldSale == documentId)
        return QString();
    // Started now, it would find that receipt open and cancel or close it
    // as a leftover: the two sales would share one receipt.
    return tr("Račun dokumenta %1 nije završen i možda je ostao otvoren na fiskalnom uređaju; %2 nije poslat dok "
              "se to ne provjeri")
        .arg(m_heldSale)
        .arg(receiptName(documentId));
}

QString FiscalPrinter::receiptRefusal(Document *document)
{
    const int documentId = document ? document->id() : 0;
    QMutexLocker locker(&m_lock);
    return cashKind(document) ? otherReceipt(nullptr, documentId) : otherSale(nullptr, documentId);
}

bool FiscalPrinter::confirmPrint(FPReceipt *receipt, const QString &kind)
{
    const QString amount = amountText(receipt->total());
    QMessageBox box;
    box.setObjectName(QStringLiteral("receiptConfirmation"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    box.setWindowTitle(QStringLiteral("Potvrda štampe racuna"));
    box.setText(QStringLiteral("\r\nDa li želite da odštampate ") + kind + QStringLiteral(" u iznosu od <b>") + amount
                + QStringLiteral("</b>? <br></br><br></br>")
                + QStringLiteral("(Forma ce se zatvoriti za %1 sekundi)").arg(qRound(m_confirmTimeout / 1000.0)));
    auto *reject = new QToolButton;
    reject->setObjectName(QStringLiteral("noPrint"));
    reject->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    reject->setIcon(QIcon(QStringLiteral("://RES/Cancel.png")));
    reject->setText(QStringLiteral("NE štampaj\r\n") + kind + QStringLiteral("\r\n"));
    auto *accept = new QToolButton;
    accept->setObjectName(QStringLiteral("print"));
    accept->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    accept->setIcon(QIcon(QStringLiteral("://RES/Apply.png")));
    accept->setText(QStringLiteral("Štampaj \r\n") + kind + QStringLiteral("\r\nu iznosu ") + amount);
    box.addButton(reject, QMessageBox::RejectRole);
    box.addButton(accept, QMessageBox::AcceptRole);
    QTimer::singleShot(m_confirmTimeout, &box, [&box] { box.done(QMessageBox::Cancel); });
    box.raise();
    box.exec();
    return box.clickedButton() == accept;
}

void FiscalPrinter::skipReceipt()
{
    {
        QMutexLocker locker(&m_lock);
        m_receiptSkipped = true;
    }
    completeReceipt(true);
}

void FiscalPrinter::completeReceipt(bool success)
{
    if (m_receiptTimer) {
        if (m_receiptTimer->thread() == QThread::currentThread())
            m_receiptTimer->stop();
        else
            QMetaObject::invokeMethod(m_receiptTimer, "stop", Qt::QueuedConnection);
    }
    QMutexLocker locker(&m_lock);
    m_receiptDeadline = QDateTime();
    FPReceipt *receipt = m_currentReceipt;
    m_ahead.removeAll(receipt);
    const bool skipped = m_receiptSkipped;
    m_receiptSkipped = false;
    if (success && receipt && receipt->fiscal && !m_receiptNumberReported && !skipped) {
        // The number left from an earlier receipt would be stamped on this
        // one: the receipt fails instead.
        setLastError(tr("Fiskalni stampac nije prijavio broj racuna %1").arg(receipt->id));
        success = false;
    }
    if (success) {
        if (!receipt) {
            // A receipt held open on the device and closed for its sale by
            // the settlement: the number goes to the sale from there.
            qWarning() << objectName() << "Odstampan racun blok BEZ DOKUMENTA";
            return;
        }
        if (skipped) {
            qInfo() << objectName() << "Racun " << receipt->id << "nije stampan, nema fiskalni ID";
            receipt->setFiscalId(0);
        } else if (receipt->fiscal) {
            qInfo() << objectName() << "Odstampan racun " << receipt->id << "Fiskalni ID" << m_lastReceiptId;
            receipt->setFiscalId(m_lastReceiptId);
        }
        m_currentReceipt = nullptr;
        // A receipt went through: none is left open on the device.
        m_heldSale = 0;
        receipt->setPrinting(false);
        receipt->setQueued(false);
        receipt->notifyCompleted();
        // The device works: an earlier failure no longer stands.
        ScreenNotices::post(objectName(), QString());
        return;
    }
    if (!receipt) {
        qWarning() << objectName() << "Racun BEZ DOKUMENTA nije odstampan ";
        if (!m_cancelling)
            tellScreen(QStringLiteral("Racun BEZ DOKUMENTA nije odstampan"));
        return;
    }
    qCritical().noquote() << objectName() << tr("Racun nije odstampan %1").arg(receipt->id);
    // A number the driver heard during a failed receipt (the one it was to
    // get, or none) need not be the device's last: the next sale asks.
    if (receipt->fiscal)
        m_lastReceiptKnown = false;
    // A sale's receipt that failed on the device may be open there still:
    // until the sale's read-back (or the device) says otherwise, no other
    // receipt starts, and the ones waiting are not sent.
    QList<FPReceipt *> stopped;
    if (receipt == m_saleReceipt && receipt->fiscal && receipt->id != 0) {
        m_heldSale = receipt->id;
        m_heldAskedAt = QDateTime();
        stopped.swap(m_receiptQueue);
    }
    m_currentReceipt = nullptr;
    receipt->setLastError(lastError());
    receipt->setFiscalId(0);
    receipt->setPrinting(false);
    receipt->setQueued(false);
    receipt->notifyFailed();
    for (FPReceipt *waiting : qAsConst(stopped)) {
        m_ahead.removeAll(waiting);
        const QString refusal = heldSaleRefusal(waiting->id);
        qWarning().noquote() << objectName() << refusal;
        waiting->setLastError(refusal);
        waiting->setQueued(false);
        waiting->notifyFailed();
    }
}

// ------------------------------------------------------------ items

void FiscalPrinter::verifyItem(Item *item)
{
    if (!m_verifyItems || !item)
        return;
    const int fiscalId = item->fiscalId();
    QMutexLocker locker(&m_lock);
    if (m_itemsToVerify.contains(fiscalId)) {
        qDebug() << objectName() << "Verifikacija artikla u toku, nije potrebna nova" << item->id() << item->name();
        return;
    }
    if (m_itemsToProgram.contains(fiscalId)) {
        qDebug() << objectName() << "Programiranje artikla u toku, nije potrebna novo" << item->id() << item->name();
        return;
    }
    qDebug() << objectName() << "Provjera artikla " << item->id() << item->name();
    auto known = m_verifiedItems.constFind(fiscalId);
    if (known == m_verifiedItems.constEnd()) {
        m_itemsToVerify.insert(fiscalId, item);
        return;
    }
    const FPItem remembered = known.value();
    const FPItem current = fpItem(item);
    bool differs = false;
    if (remembered.name != current.name) {
        qWarning() << objectName() << "Naziv artikla promijenjen nakon provjere, u bazi " << current.name
                   << ",  u stampacu" << remembered.name;
        differs = true;
    }
    if (remembered.taxGroup != current.taxGroup) {
        qWarning() << objectName() << "Poreska grupa artikla promijenjena nakon provjere, u bazi " << current.taxGroup
                   << ",  u stampacu" << remembered.taxGroup;
        differs = true;
    }
    if (!m_canChangePrice && qRound64((remembered.price - current.price) * 100.0) != 0) {
        qWarning() << objectName() << "Cijena artikla promijenjena nakon provjere, u bazi " << amountText(current.price)
                   << ",  u stampacu" << amountText(remembered.price);
        differs = true;
    }
    if (differs) {
        m_itemsToProgram.insert(fiscalId, item);
        return;
    }
    qDebug() << objectName() << "Artikal ranije verifikovan " << remembered;
    notifyItemVerified(item, true);
}

void FiscalPrinter::clearVerifiedItems()
{
    QMutexLocker locker(&m_lock);
    m_verifiedItems.clear();
}

void FiscalPrinter::verifyItemId(int id)
{
    Item *item = static_cast<Item *>(ItemModel::instance()->rowsById.value(id));
    if (!item) {
        qCritical() << objectName() << "Preskocena verifikacija, artikal nije pronadjen " << id;
        return;
    }
    verifyItem(item);
}

void FiscalPrinter::verifyAllItems()
{
    ItemModel *model = ItemModel::instance();
    const QList<Record *> rows = model->rows;
    auto *job = new Job(QStringLiteral("Učitavanje artikala"));
    job->setTotal(rows.size());
    {
        QMutexLocker locker(&m_lock);
        m_verifyErrors = 0;
    }
    qInfo() << objectName() << "Zapoceta verifikacija artikala na fiskalnom stampacu";
    int count = 0;
    for (Record *row : rows) {
        job->increment();
        Item *item = static_cast<Item *>(row);
        if (item->price() == 0.0) {
            qDebug() << objectName() << "Cijena artikla 0, preskocena verifikacija" << item->id() << item->name();
            continue;
        }
        ++count;
        verifyItem(item);
    }
    qInfo().noquote() << objectName() << QStringLiteral("Ucitano %1 artikala za verifikaciju").arg(count);
    job->releaseWhenFinished();
    job->finish();
}

void FiscalPrinter::itemReceived(FPItem fpitem)
{
    QMutexLocker locker(&m_lock);
    if (!m_itemsToVerify.contains(fpitem.id)) {
        qWarning() << objectName() << "Izvrseno RUCNO citanje artikla " << fpitem;
        return;
    }
    Item *item = m_itemsToVerify.take(fpitem.id);
    const FPItem wanted = fpItem(item);
    if (!fpitem.isPresent()) {
        qWarning() << objectName() << "Artikal nije pronadjen, potrebno je programiranje" << wanted;
        m_itemsToProgram.insert(fpitem.id, item);
        return;
    }
    if (fpitem == wanted) {
        qInfo() << objectName() << "Artikal verifikovan na fiskalnom " << fpitem;
        m_verifiedItems.insert(fpitem.id, fpitem);
        notifyItemVerified(item, true);
        return;
    }
    qWarning().noquote() << objectName() << "Artikal se razlikuje, potrebno programiranje" << "\nu aplikaciji: "
                         << wanted << "\nu fiskalnom:  " << fpitem;
    m_itemsToProgram.insert(fpitem.id, item);
}

void FiscalPrinter::itemProgrammed(int fpid, bool success)
{
    QMutexLocker locker(&m_lock);
    if (!m_itemsToProgram.contains(fpid)) {
        if (success)
            qWarning() << objectName() << "Izvrseno RUCNO programiranje artikla fp:" << fpid;
        else
            qCritical() << objectName() << "RUCNO programiranje artikla fp:" << fpid << "NIJE izvrseno";
        return;
    }
    Item *item = m_itemsToProgram.take(fpid);
    const FPItem programmed = fpItem(item);
    if (success) {
        m_verifiedItems.insert(fpid, programmed);
        qInfo() << objectName() << "Izvrseno programiranje artikla " << programmed;
    } else {
        qCritical() << objectName() << "Programiranje artikla " << programmed << "NIJE izvrseno";
    }
    notifyItemVerified(item, success);
}

void FiscalPrinter::notifyItemVerified(Item *item, bool success)
{
    QMutexLocker locker(&m_lock);
    if (success) {
        emit itemVerified(item);
    } else {
        emit itemFailed(item);
        ++m_verifyErrors;
    }
    if (!m_itemsToVerify.isEmpty() || !m_itemsToProgram.isEmpty())
        return;
    if (m_verifyErrors == 0)
        qInfo() << objectName() << "Verifikacija artikala zavrsena uspjesno";
    else
        qCritical() << objectName() << "Verifikacija artikala zavrsena, broj gresaka: " << m_verifyErrors;
    m_verifyErrors = 0;
}

// ------------------------------------------------------------ reports

void FiscalPrinter::zReportUser()
{
    // The question belongs to the GUI thread, whichever thread asked.
    if (inGuiThread()) {
        askZReport();
        return;
    }
    QMetaObject::invokeMethod(qApp, [printer = QPointer<FiscalPrinter>(this)] {
        if (printer)
            printer->askZReport();
    }, Qt::QueuedConnection);
}

void FiscalPrinter::xReportUser()
{
    if (inGuiThread()) {
        askXReport();
        return;
    }
    QMetaObject::invokeMethod(qApp, [printer = QPointer<FiscalPrinter>(this)] {
        if (printer)
            printer->askXReport();
    }, Qt::QueuedConnection);
}

void FiscalPrinter::askZReport()
{
    QMessageBox box;
    box.setObjectName(QStringLiteral("zReportConfirmation"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setText(QStringLiteral("Da li zelite da zakljucite fiskalni dan?"));
    box.setWindowTitle(objectName());
    box.addButton(QStringLiteral("Odustani"), QMessageBox::RejectRole);
    QPushButton *report = box.addButton(QStringLiteral("Z Izvjestaj"), QMessageBox::AcceptRole);
    box.exec();
    if (box.clickedButton() == report)
        runForUser(&FiscalPrinter::zReport, QStringLiteral("Z izvještaj"), QStringLiteral("Z izvještaj nije izvršen"));
}

void FiscalPrinter::askXReport()
{
    QMessageBox box;
    box.setObjectName(QStringLiteral("xReportConfirmation"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setText(QStringLiteral("Da li zelite da štampate fiskalni presjek dana?"));
    box.setWindowTitle(objectName());
    box.addButton(QStringLiteral("Odustani"), QMessageBox::RejectRole);
    QPushButton *readOnly = box.addButton(QStringLiteral("Samo pročitaj"), QMessageBox::ApplyRole);
    QPushButton *print = box.addButton(QStringLiteral("Štampaj"), QMessageBox::AcceptRole);
    box.exec();
    if (box.clickedButton() == readOnly)
        runForUser(&FiscalPrinter::xReportInfo, QStringLiteral("Presjek stanja"),
                   QStringLiteral("Presjek stanja nije izvršen"));
    else if (box.clickedButton() == print)
        runForUser(&FiscalPrinter::xReport, QStringLiteral("Presjek stanja"),
                   QStringLiteral("Presjek stanja nije izvršen"));
}

void FiscalPrinter::runForUser(void (FiscalPrinter::*command)(), const QString &title, const QString &failure)
{
    // Carried into the worker, not awaited: the screen shows the wait (a
    // busy cursor and a notice) until the device answered, and hears of a
    // failure through a queued call. Work dropped unheard ends the wait too.
    const auto wait = std::make_shared<DeviceWait>(objectName(), title);
    const QPointer<FiscalPrinter> self(this);
    const auto body = [self, command, failure, wait] {
        if (self)
            self->startUserCommand(command, failure, wait);
    };
    if (QThread::currentThread() == thread() || !thread()->isRunning())
        body();
    else
        QMetaObject::invokeMethod(this, body, Qt::QueuedConnection);
}

void FiscalPrinter::startUserCommand(void (FiscalPrinter::*command)(), const QString &failure,
                                     const std::shared_ptr<DeviceWait> &wait)
{
    setLastError(QString());
    (this->*command)();
    if (commandQueue.isEmpty() && bufferSize() == 0) {
        // Nothing went to the device: the driver refused the command.
        if (lastError().isEmpty()) {
            wait->finish(QString());
        } else {
            wait->finish(failure + QStringLiteral(": ") + lastError());
            tellUserFailed(failure, lastError());
        }
        return;
    }
    // The answer comes once the device is done or the driver gave up
    // (after its retries); the user hears of a failure then.
    m_awaitDrain = true;
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(this, &FiscalPrinter::commandsDrained, this, [this, once, failure, wait](bool success) {
        QObject::disconnect(*once);
        if (success) {
            wait->finish(wait->title() + QStringLiteral(": izvršeno"), true);
            return;
        }
        const QString reason = lastError();
        wait->finish(reason.isEmpty() ? failure : failure + QStringLiteral(": ") + reason);
        if (!reason.isEmpty())
            tellUserFailed(failure, reason);
    }, Qt::DirectConnection);
}

void FiscalPrinter::tellUserFailed(const QString &failure, const QString &reason)
{
    tellCommandFailed(objectName(), failure, reason);
}

void FiscalPrinter::tellCommandFailed(const QString &device, const QString &failure, const QString &reason)
{
    const QString text = failure + QStringLiteral(": ") + reason;
    qCritical().noquote() << device << text;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The box belongs to the GUI thread, whichever thread heard the answer.
    const QString title = device;
    QMetaObject::invokeMethod(qApp, [title, text] {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("commandFailed"));
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    }, Qt::QueuedConnection);
}

void FiscalPrinter::fiscalClosure(double total, int number)
{
    qInfo().noquote() << objectName()
                      << tr("Z izvjestaj %1 ukupno %2").arg(number).arg(QString::number(total, 'g', 6));
    emit zReportCompleted(total, number);
}

// ------------------------------------------------------------ documents

void FiscalPrinter::connectFiscalPeriods()
{
    FiscalClosureModel *periods = FiscalClosureModel::instance();
    connect(this, &FiscalPrinter::xReportCompleted, periods, &FiscalClosureModel::updateCurrent);
    connect(this, &FiscalPrinter::zReportCompleted, periods, &FiscalClosureModel::closeCurrent);
}

bool FiscalPrinter::documentToReceipt(Document *fpDocument, FPReceipt *fpReceipt, bool fiscal)
{
    if (!fpReceipt)
        return false;
    fpReceipt->clear();
    if (!fpDocument) {
        qCritical() << objectName() << "Nije odabran tekuci dokument, ne moze se napraviti fiskalni dokument";
        setLastError(tr("Nije odabran tekuci dokument, ne moze se napraviti fiskalni dokument"));
        return false;
    }
    qDebug().noquote() << objectName()
                       << "Konverzija dokumenta u fiskalni racun\n"
                              + QString::fromUtf8(QJsonDocument(fpDocument->toJson()).toJson(QJsonDocument::Indented));
    fpReceipt->id = fpDocument->id();
    fpReceipt->code = fpDocument->code();
    // A note of the program's own, written at every receipt: the log's.
    qCCritical(logOnly) << objectName() << "HITNO NAPRAVITI da se početni dokument koristi iz referenci";
    if (fpDocument->typeId() % 256 == 3 && fpReceipt->returnId == 0) {
        // A refund without the receipt it returns cannot be printed as a
        // fiscal receipt: refused, never printed empty.
        qCritical() << objectName() << "Ručno povrat nije ispravljen";
        setLastError(tr("Povrat bez početnog računa se ne može fiskalizovati"));
        return false;
    }
    // The receipt would carry an exempt line at its price with tax, above
    // what the sale charged and was paid: refused with the reason, not with
    // the shortfall it would show.
    if (fpDocument->documentItemModel()->hasTaxExemptLine()) {
        qCritical() << objectName() << "Dokument" << fpDocument->id() << "ima stavke oslobođene od PDV-a";
        setLastError(taxExemptRefusal());
        return false;
    }
    if (fpDocument->userId() != 0) {
        if (User *user = UserModel::instance()->byId(fpDocument->userId())) {
            fpReceipt->user.id = user->id();
            fpReceipt->user.username = user->username();
            fpReceipt->user.name = user->username();
        }
    } else {
        qCritical() << objectName() << "Nije učitan korisnik/smjena za štampu fiskalnog računa";
    }
    fpReceipt->fiscal = fiscal;
    QMap<int, Item *> toVerify;
    for (Record *row : qAsConst(fpDocument->documentItemModel()->rows)) {
        auto *line = static_cast<DocumentItem *>(row);
        Item *item = line->item();
        if (!item) {
            setLastError(tr("Stavka dokumenta %1 nema artikal, račun se ne može štampati").arg(line->id()));
            fpReceipt->sales.clear();
            fpReceipt->items.clear();
            return false;
        }
        const FPItem fp = fpItem(item);
        fpReceipt->items.insert(fp.id, fp);
        toVerify.insert(item->id(), item);
        FPSale sale;
        sale.id = line->id();
        sale.item = fp.id;
        sale.taxGroup = fp.taxGroup;
        sale.quantity = line->quantity();
        // The price as sold, not the one recomputed from the price without
        // tax (2.00 at 7 % would come back as 2.000044).
        sale.price = line->price();
        // A document line keeps its reduction positive, as a sale does; the
        // device takes it in whole cents.
        const double discount = qRound64(line->discount() * 100) / 100.0;
        sale.discountPrice = qAbs(discount) <= 1e-12 ? 0.0 : discount;
        sale.discountPercent = 0;
        sale.name = fp.name;
        fpReceipt->sales << sale;
    }
    for (Record *row : qAsConst(fpDocument->documentPaymentModel()->rows)) {
        auto *payment = static_cast<DocumentPayment *>(row);
        FPPayment fp;
        fp.type = payment->type();
        fp.received = payment->received();
        fp.change = payment->change();
        if (PaymentType *type = payment->paymentType())
            fp.name = type->name();
        fpReceipt->payments << fp;
    }
    if (m_verifyItems) {
        for (Item *item : qAsConst(toVerify))
            verifyItem(item);
    }
    return true;
}

QString FiscalPrinter::taxExemptRefusal() const
{
    return tr("Oslobađanje od PDV-a nije moguće na fiskalnom štampaču");
}

void FiscalPrinter::readLastReceipt()
{
    notImplemented();
}

bool FiscalPrinter::awaitDevice(const std::function<void()> &operation, const QString &timeoutText, bool *sent,
                                bool *silent)
{
    const DeviceAnswer answer = awaitAnswer<DeviceAnswer>(
        [&](QObject *context, const std::function<void(DeviceAnswer)> &done) {
            askDevice(operation, timeoutText, context, done);
        });
    if (sent)
        *sent = answer.sent;
    if (silent)
        *silent = answer.silent;
    return answer.done;
}

void FiscalPrinter::askDevice(const std::function<void()> &operation, const QString &timeoutText, QObject *context,
                              const std::function<void(DeviceAnswer)> &then)
{
    {
        QMutexLocker locker(&m_lock);
        m_deviceSilent = false;
    }
    // Lives on the caller's thread until the device answered, or as long
    // as the caller's context.
    auto *waiter = new QObject(context);
    struct Progress
    {
        bool queued = false;
        bool started = false;
        bool answered = false;
        bool confirmed = false;
        bool over = false;
    };
    const auto progress = std::make_shared<Progress>();
    const QPointer<FiscalPrinter> self(this);
    const auto finish = [self, waiter, progress, then] {
        if (progress->over || !self)
            return;
        progress->over = true;
        DeviceAnswer answer;
        answer.sent = progress->queued;
        {
            QMutexLocker locker(&self->m_lock);
            answer.silent = progress->queued && (!progress->answered || self->m_deviceSilent);
        }
        answer.done = progress->queued && progress->confirmed && self->lastError().isEmpty();
        waiter->deleteLater();
        then(answer);
    };
    // A drain the device reported before this operation was queued is an
    // earlier one's.
    connect(this, &FiscalPrinter::commandsDrained, waiter, [progress, finish](bool success) {
        if (!progress->started || progress->over)
            return;
        progress->answered = true;
        progress->confirmed = success;
        finish();
    });
    const auto started = [self, waiter, progress, finish, timeoutText](bool queued) {
        if (!self)
            return;
        progress->started = true;
        progress->queued = queued;
        if (!queued) {
            finish();
            return;
        }
        auto *deadline = new QTimer(waiter);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, waiter, [self, progress, finish, timeoutText] {
            if (progress->over || !self)
                return;
            self->runInWorker([self] { self->m_awaitDrain = false; });
            self->setLastError(timeoutText);
            finish();
        });
        if (self->m_receiptTimeout > 0)
            deadline->start(self->m_receiptTimeout);
    };
    const auto body = [this, operation] {
        setLastError(QString());
        operation();
        const bool queued = !commandQueue.isEmpty() || bufferSize() > 0;
        if (queued)
            m_awaitDrain = true;
        return queued;
    };
    if (QThread::currentThread() == thread() || !thread()->isRunning()) {
        started(body());
        return;
    }
    // Carried into the worker, not awaited there: a driver's synchronous
    // request (a Datecs deposit) waits for bytes that a port living in the
    // caller's thread delivers. What it queued comes back to the caller's
    // thread before any drain the device reports after it.
    const QPointer<QObject> back(waiter);
    QMetaObject::invokeMethod(
        this,
        [body, back, started] {
            const bool queued = body();
            if (back)
                QMetaObject::invokeMethod(back, [started, queued] { started(queued); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

FiscalPrinter::DeviceRead FiscalPrinter::readDevice(const std::function<void()> &request, bool *reported,
                                                   const QString &silentText)
{
    return awaitAnswer<DeviceRead>([&](QObject *context, const std::function<void(DeviceRead)> &done) {
        askRead(request, reported, silentText, context, done);
    });
}

void FiscalPrinter::askRead(const std::function<void()> &request, bool *reported, const QString &silentText,
                            QObject *context, const std::function<void(DeviceRead)> &then)
{
    {
        QMutexLocker locker(&m_lock);
        *reported = false;
        m_deviceOpenKnown = false;
        m_devicePaidKnown = false;
    }
    askDevice(request, silentText, context, [this, reported, silentText, then](DeviceAnswer answer) {
        bool known;
        {
            QMutexLocker locker(&m_lock);
            known = *reported;
        }
        if (known) {
            then(DeviceAnswered);
            return;
        }
        // Nothing went out: this model has no such command (lastError says so).
        if (!answer.sent) {
            setLastError(tr("Ovaj model fiskalnog štampača ne može da javi %1").arg(silentText));
            then(DeviceCannotTell);
            return;
        }
        // It answered without the value: asking again would not help.
        if (answer.done) {
            setLastError(tr("Uređaj nije javio %1").arg(silentText));
            then(DeviceCannotTell);
            return;
        }
        setLastError(tr("Uređaj nije odgovorio (%1)").arg(silentText));
        then(DeviceSilent);
    });
}

void FiscalPrinter::askReceiptNumber(QObject *context, const std::function<void(DeviceRead, int)> &then)
{
    askRead([this] { readLastReceipt(); }, &m_lastReceiptKnown, tr("broj posljednjeg računa"), context,
            [this, then](DeviceRead read) {
                int number;
                {
                    QMutexLocker locker(&m_lock);
                    number = m_lastReceiptId;
                }
                then(read, number);
            });
}

void FiscalPrinter::setDeviceReceiptOpen(bool open)
{
    QMutexLocker locker(&m_lock);
    m_deviceOpenKnown = true;
    m_deviceReceiptOpen = open;
    // Nothing open on the device: no failed sale's receipt is left there.
    if (!open)
        m_heldSale = 0;
}

void FiscalPrinter::setDeviceReceiptPayment(qint64 total, qint64 paid)
{
    QMutexLocker locker(&m_lock);
    m_devicePaidKnown = true;
    m_deviceReceiptPaid = paid > 0 && paid >= total;
    m_deviceNothingPaid = paid == 0;
}

void FiscalPrinter::noteDeviceSilent()
{
    QMutexLocker locker(&m_lock);
    m_deviceSilent = true;
}

void FiscalPrinter::closeOpenReceipt()
{
    notImplemented();
}

void FiscalPrinter::setDeviceCash(qint64 cashIn, qint64 cashOut)
{
    QMutexLocker locker(&m_lock);
    m_cashIn = cashIn;
    m_cashOut = cashOut;
    m_cashKnown = true;
}

void FiscalPrinter::readCashTotals()
{
    notImplemented();
}

int FiscalPrinter::cashKind(Document *document)
{
    const DocumentType *type = document ? document->documentType() : nullptr;
    const int kind = type ? type->fiscal() : 0;
    return kind == 1 || kind == 2 ? kind : 0;
}

QString FiscalPrinter::receiptReference(Document *document)
{
    return awaitAnswer<QString>([&](QObject *context, const std::function<void(QString)> &done) {
        takeReference(document, context, done);
    });
}

void FiscalPrinter::takeReference(Document *document, QObject *context, const std::function<void(QString)> &done)
{
    const int documentId = document ? document->id() : 0;
    // Not read in the middle of another sale's receipt (a cash operation:
    // of any other receipt): the caller is refused. A sale reads it in its
    // turn, with nothing else before it on the device.
    const QString refusal = receiptRefusal(document);
    if (!refusal.isEmpty()) {
        setLastError(refusal);
        done(QString());
        return;
    }
    // A cash operation moves the device's cash in or out, not its receipt
    // number: the totals before it are its reference. Only the fiscal
    // period's caller asks for one, with the answer in hand.
    if (const int kind = cashKind(document)) {
        done(cashReference(document, kind));
        return;
    }
    bool known;
    int number;
    {
        QMutexLocker locker(&m_lock);
        // A failed sale's receipt that may be open: the device is asked,
        // and says whether it is.
        known = m_lastReceiptKnown && !m_currentReceipt && m_receiptQueue.isEmpty()
                && (m_heldSale == 0 || m_heldSale == documentId);
        number = m_lastReceiptId;
    }
    if (known) {
        done(QString::number(number));
        return;
    }
    // Once per run (or after a receipt the device did not number) the
    // device is asked; a device that cannot tell leaves no reference, and
    // its answer is no error of the sale.
    const QString previous = lastError();
    askReceiptNumber(context, [this, previous, done](DeviceRead read, int now) {
        setLastError(previous);
        if (read != DeviceAnswered) {
            done(QString());
            return;
        }
        // A receipt open on the device before the sale began (one whose
        // sale went from the database with its mark) is not the sale's:
        // the reference says so, for the read-back after a failure.
        bool heldBefore;
        {
            QMutexLocker locker(&m_lock);
            heldBefore = m_deviceOpenKnown && m_deviceReceiptOpen;
            // The device answered and holds none open: no failed sale's
            // receipt is left on it (a model that does not tell is taken at
            // its word, as the reference above takes it).
            if (!heldBefore)
                m_heldSale = 0;
        }
        done(QString::number(now) + (heldBefore ? QStringLiteral(";open") : QString()));
    });
}

QString FiscalPrinter::cashReference(Document *document, int kind)
{
    CashMove move;
    QString error;
    if (!CashMove::forDocument(document, kind, &move, &error)) {
        // Not known what to send: nothing is sent.
        setLastError(error);
        return QString();
    }
    // Nothing goes to the device: there is nothing to ask it either.
    if (move.direction() == CashMove::None)
        return move.reference(0, 0);
    const QString previous = lastError();
    QString reference;
    const DeviceRead read = readDevice([this] { readCashTotals(); }, &m_cashKnown, tr("stanje uplata i isplata"));
    if (read == DeviceAnswered) {
        QMutexLocker locker(&m_lock);
        // What is sent goes with it: the document keeps only the deposit,
        // not the difference the device is given.
        reference = move.reference(m_cashIn, m_cashOut);
    }
    // A device that does not answer is not sent the cash either: its
    // silence stays in lastError for the caller. One that cannot tell goes
    // on without a reference.
    if (read != DeviceSilent)
        setLastError(previous);
    return reference;
}

Fiscalizer::Receipt FiscalPrinter::fromRead(DeviceRead read)
{
    return read == DeviceSilent ? ReceiptNoAnswer : ReceiptUnknown;
}

Fiscalizer::Receipt FiscalPrinter::findCash(Document *document, int kind, const QString &reference)
{
    CashMove move;
    qint64 inBefore = 0;
    qint64 outBefore = 0;
    if (!CashMove::fromReference(reference, kind, &move, &inBefore, &outBefore)) {
        setLastError(tr("Stanje gotovine uređaja prije uplate/isplate nije poznato"));
        return ReceiptUnknown;
    }
    // A deposit equal to the one registered sends the device nothing: it
    // counts as soon as it is recorded.
    if (move.direction() == CashMove::None) {
        setLastError(QString());
        document->setFiscalId(document->id());
        return ReceiptIssued;
    }
    const qint64 amount = move.hundredths();
    // Nothing to see on the device.
    if (amount == 0) {
        setLastError(tr("Uplata/isplata bez iznosa"));
        return ReceiptUnknown;
    }
    const DeviceRead read = readDevice([this] { readCashTotals(); }, &m_cashKnown, tr("stanje uplata i isplata"));
    if (read != DeviceAnswered)
        return fromRead(read);
    qint64 moved;
    {
        QMutexLocker locker(&m_lock);
        moved = move.direction() == CashMove::In ? m_cashIn - inBefore : m_cashOut - outBefore;
    }
    if (moved == 0) {
        setLastError(tr("Uređaj nije izvršio uplatu/isplatu"));
        return ReceiptNotIssued;
    }
    if (moved == amount) {
        setLastError(QString());
        document->setFiscalId(document->id());
        return ReceiptIssued;
    }
    setLastError(tr("Stanje gotovine uređaja se promijenilo za %1, uplatu/isplatu nije moguće odrediti")
                     .arg(double(moved) / 100, 0, 'f', 2));
    return ReceiptUnknown;
}

Fiscalizer::Receipt FiscalPrinter::findReceipt(Document *document, const QString &reference, const QDateTime &since)
{
    return awaitAnswer<Receipt>([&](QObject *context, const std::function<void(Receipt)> &done) {
        readBack(document, reference, since, context, done);
    });
}

void FiscalPrinter::readBack(Document *document, const QString &reference, const QDateTime &, QObject *context,
                             const std::function<void(Receipt)> &done)
{
    setSettledOpenReceipt(false);
    if (const int kind = cashKind(document)) {
        done(findCash(document, kind, reference));
        return;
    }
    const int documentId = document->id();
    findSaleReceipt(document, reference, context, [this, documentId, done](Receipt answer) {
        // Decided: the sale's receipt is no longer open on the device, or
        // the sale is told what to look at there.
        if (answer != ReceiptHeld && answer != ReceiptNoAnswer) {
            QMutexLocker locker(&m_lock);
            if (m_heldSale == documentId)
                m_heldSale = 0;
        }
        done(answer);
    });
}

void FiscalPrinter::findSaleReceipt(Document *document, const QString &reference, QObject *context,
                                    const std::function<void(Receipt)> &done)
{
    bool known = false;
    const int before = reference.section(QLatin1Char(';'), 0, 0).toInt(&known);
    const bool heldBefore = reference.section(QLatin1Char(';'), 1) == QLatin1String("open");
    if (!known) {
        setLastError(tr("Broj posljednjeg računa prije prodaje nije poznat"));
        done(ReceiptUnknown);
        return;
    }
    const QPointer<Document> asked(document);
    askReceiptNumber(context, [this, asked, before, heldBefore, context, done](DeviceRead read, int now) {
        if (read != DeviceAnswered) {
            done(fromRead(read));
            return;
        }
        // Whoever asked let the document go meanwhile: nothing is done on
        // the device for it, its settlement asks again.
        if (!asked) {
            setLastError(tr("Dokument nije više dostupan za provjeru uređaja"));
            done(ReceiptUnknown);
            return;
        }
        Document *document = asked;
        bool open;
        bool unpaid;
        bool nothingPaid;
        {
            QMutexLocker locker(&m_lock);
            open = m_deviceOpenKnown && m_deviceReceiptOpen;
            unpaid = m_devicePaidKnown && !m_deviceReceiptPaid;
            nothingPaid = m_devicePaidKnown && m_deviceNothingPaid;
        }
        // A receipt the device held when the sale began is some other
        // sale's (or no sale's now): it is finished or cancelled, told, and
        // never given to this sale, which the device did not print.
        //
        // A device that does not tell what is paid is asked to close all
        // the same: it refuses a receipt that is not paid in full.
        if (now == before && open && !unpaid) {
            closeHeldReceipt(document, before, !heldBefore, context, done);
            return;
        }
        // Paid in part: no money may be lost, and the device can neither
        // cancel nor close it. One with nothing paid is cancelled below.
        if (now == before && open && !nothingPaid) {
            // Whatever the cashier does on the device decides it: paid and
            // closed there it is the sale's receipt, cancelled there it is
            // none. Until then the sale waits for it.
            setLastError((heldBefore ? tr("Uređaj drži otvoren račun od ranije koji nije plaćen u cjelosti; završite "
                                          "ga ili poništite na uređaju (posljednji račun %1)")
                                     : tr("Uređaj drži otvoren račun prodaje koji nije plaćen u cjelosti; završite "
                                          "ga ili poništite na uređaju (posljednji račun %1)"))
                             .arg(now));
            done(ReceiptHeld);
            return;
        }
        // Open with nothing paid (its payment never reached the device): no
        // money was taken, but finished on the device it would still become
        // the sale's receipt. It is cancelled before the sale counts as
        // without one, so that a later fiscalization never prints the sale
        // twice.
        if (now == before && open) {
            cancelUnpaidReceipt(document, before, context, done);
            return;
        }
        done(decidedReceipt(document, before, now, open, heldBefore));
    });
}

Fiscalizer::Receipt FiscalPrinter::decidedReceipt(Document *document, int before, int now, bool open,
                                                  bool heldBefore)
{
    if (now == before) {
        setLastError(tr("Uređaj nije izdao račun prodaje (posljednji račun %1)").arg(now));
        return ReceiptNotIssued;
    }
    if (heldBefore) {
        setLastError(tr("Uređaj je prije prodaje držao otvoren račun i od tada izdao %1 računa (posljednji %2); račun "
                        "prodaje nije moguće odrediti")
                         .arg(now - before)
                         .arg(now));
        return ReceiptUnknown;
    }
    if (now == before + 1 && !open) {
        setLastError(QString());
        document->setFiscalId(now);
        return ReceiptIssued;
    }
    if (open)
        setLastError(tr("Uređaj drži otvoren račun, a posljednji račun je %1 (prije prodaje %2)").arg(now).arg(before));
    else
        setLastError(tr("Uređaj je od početka prodaje izdao %1 računa, račun prodaje nije moguće odrediti")
                         .arg(now - before));
    return ReceiptUnknown;
}

void FiscalPrinter::actOnOpenReceipt(const std::function<void()> &operation, const QString &timeoutText,
                                     QObject *context, const std::function<void(OpenReceiptAnswer)> &then)
{
    {
        QMutexLocker locker(&m_lock);
        // Only what the device tells after the command counts.
        m_lastReceiptKnown = false;
        m_deviceOpenKnown = false;
        m_devicePaidKnown = false;
    }
    askDevice(operation, timeoutText, context, [this, then](DeviceAnswer device) {
        OpenReceiptAnswer answer;
        answer.outcome = !device.sent    ? OpenReceiptAnswer::NotSent
                         : device.silent ? OpenReceiptAnswer::Silent
                         : !device.done  ? OpenReceiptAnswer::Refused
                                         : OpenReceiptAnswer::Done;
        {
            QMutexLocker locker(&m_lock);
            answer.known = m_lastReceiptKnown;
            answer.open = m_deviceOpenKnown && m_deviceReceiptOpen;
            answer.now = m_lastReceiptId;
        }
        then(answer);
    });
}

void FiscalPrinter::closeHeldReceipt(Document *document, int before, bool own, QObject *context,
                                     const std::function<void(Receipt)> &done)
{
    qWarning() << objectName() << "Uredjaj drzi otvoren placen racun, zatvaram ga" << (own ? "za dokument" : "prije dokumenta")
               << document->id();
    const QPointer<Document> asked(document);
    const int documentId = document->id();
    actOnOpenReceipt([this] { closeOpenReceipt(); }, tr("Uređaj nije odgovorio (zatvaranje otvorenog računa)"), context,
                     [this, asked, documentId, before, own, done](OpenReceiptAnswer answer) {
                         done(heldReceiptClosed(asked, documentId, before, own, answer));
                     });
}

Fiscalizer::Receipt FiscalPrinter::heldReceiptClosed(Document *document, int documentId, int before, bool own,
                                                     const OpenReceiptAnswer &answer)
{
    switch (answer.outcome) {
    case OpenReceiptAnswer::NotSent:
        setLastError(tr("Uređaj drži otvoren račun koji ovaj model ne može zatvoriti; zatvorite ga ili poništite na "
                        "uređaju"));
        return ReceiptHeld;
    case OpenReceiptAnswer::Silent:
        // Still held: asked again at the next settlement, never printed
        // for another document meanwhile.
        setLastError(tr("Uređaj drži otvoren plaćen račun i nije potvrdio njegovo zatvaranje: %1").arg(lastError()));
        return ReceiptNoAnswer;
    case OpenReceiptAnswer::Refused:
        // Refused (not paid in full): the device keeps it until it is
        // finished or cancelled there, and only then is it known whether
        // the sale has a receipt.
        setLastError(tr("Uređaj drži otvoren račun koji nije moguće zatvoriti (%1); završite ga ili poništite na "
                        "uređaju")
                         .arg(lastError()));
        return ReceiptHeld;
    case OpenReceiptAnswer::Done:
        break;
    }
    const int now = answer.now;
    const bool closedNext = answer.known && now == before + 1 && !answer.open;
    if (closedNext && !own) {
        qCritical() << objectName() << "Racun otvoren prije dokumenta zatvoren, nije upisan ni na jedan dokument"
                    << documentId << "Fiskalni ID" << now;
        setSettledOpenReceipt(true);
        setLastError(tr("Uređaj je držao otvoren račun od ranije, zatvoren je kao fiskalni račun %1, koji nije upisan ni "
                        "na jedan dokument; uređaj nije izdao račun prodaje")
                         .arg(now));
        return ReceiptNotIssued;
    }
    if (closedNext && document) {
        qInfo() << objectName() << "Zaostali racun zatvoren, dokument" << documentId << "Fiskalni ID" << now;
        setLastError(QString());
        document->setFiscalId(now);
        return ReceiptIssued;
    }
    if (closedNext) {
        // Its document went while the device closed it: the number is told
        // by the settlement, which asks the device again.
        setLastError(tr("Otvoreni račun je zatvoren kao fiskalni račun %1, a dokument %2 nije više dostupan")
                         .arg(now)
                         .arg(documentId));
        return ReceiptUnknown;
    }
    setLastError(tr("Otvoreni račun je zatvoren, ali uređaj javlja posljednji račun %1 (prije prodaje %2)")
                     .arg(answer.known ? QString::number(now) : QStringLiteral("?"))
                     .arg(before));
    return ReceiptUnknown;
}

void FiscalPrinter::cancelUnpaidReceipt(Document *document, int before, QObject *context,
                                        const std::function<void(Receipt)> &done)
{
    const int documentId = document->id();
    qWarning() << objectName() << "Uredjaj drzi otvoren racun bez placanja, ponistavam ga za dokument" << documentId;
    actOnOpenReceipt(
        [this] {
            cancelReceipt();
            readLastReceipt();
        },
        tr("Uređaj nije odgovorio (poništavanje otvorenog računa)"), context,
        [this, documentId, before, done](OpenReceiptAnswer answer) {
            done(unpaidReceiptCancelled(documentId, before, answer));
        });
}

Fiscalizer::Receipt FiscalPrinter::unpaidReceiptCancelled(int documentId, int before, const OpenReceiptAnswer &answer)
{
    switch (answer.outcome) {
    case OpenReceiptAnswer::NotSent:
        setLastError(tr("Uređaj drži otvoren račun bez plaćanja koji ovaj model ne može poništiti; poništite ga na "
                        "uređaju"));
        return ReceiptHeld;
    case OpenReceiptAnswer::Silent:
        setLastError(tr("Uređaj drži otvoren račun bez plaćanja i nije potvrdio njegovo poništavanje: %1")
                         .arg(lastError()));
        return ReceiptNoAnswer;
    case OpenReceiptAnswer::Refused:
        setLastError(tr("Uređaj drži otvoren račun bez plaćanja koji nije moguće poništiti (%1); poništite ga ili "
                        "završite na uređaju")
                         .arg(lastError()));
        return ReceiptHeld;
    case OpenReceiptAnswer::Done:
        break;
    }
    if (answer.known && !answer.open && answer.now == before) {
        qInfo() << objectName() << "Otvoreni racun bez placanja ponisten, dokument" << documentId;
        setSettledOpenReceipt(true);
        setLastError(tr("Uređaj nije izdao račun prodaje; račun bez plaćanja je poništen na uređaju (posljednji račun "
                        "%1)")
                         .arg(answer.now));
        return ReceiptNotIssued;
    }
    setLastError(tr("Poništen je otvoreni račun, ali uređaj javlja posljednji račun %1 (prije prodaje %2)%3")
                     .arg(answer.known ? QString::number(answer.now) : QStringLiteral("?"))
                     .arg(before)
                     .arg(answer.open ? tr(" i otvoren račun") : QString()));
    return ReceiptUnknown;
}

bool FiscalPrinter::fiscalizeCash(Document *document, int kind)
{
    CashMove move;
    QString error;
    // The caller reports the failure (it asks the device first).
    if (!CashMove::forDocument(document, kind, &move, &error)) {
        qWarning() << objectName() << "Uplata/isplata nije fiskalizovana" << document->id() << error;
        takeOverError(error);
        return false;
    }
    if (move.direction() == CashMove::None) {
        qInfo() << objectName() << "Depozit je jednak registrovanom, uredjaju se nista ne salje" << document->id();
    } else {
        if (kind == 1) {
            qInfo() << objectName() << "Depozit" << document->id() << "uredjaj dobija razliku prema registrovanom:"
                    << (move.direction() == CashMove::In ? "uplata" : "isplata") << move.amount();
        }
        bool queued = false;
        m_cashForDocument = true;
        // The device's answer is awaited, but never longer than a receipt.
        bool confirmed = awaitDevice(
            [&] {
                if (move.direction() == CashMove::In)
                    deposit(move.amount());
                else
                    withdraw(move.amount());
            },
            tr("Isteklo vrijeme za uplatu/isplatu"), &queued);
        m_cashForDocument = false;
        // Nothing went to the device: it took the amount without a word, or
        // the driver refused the operation (lastError says so).
        if (!queued)
            confirmed = true;
        if (!confirmed || !lastError().isEmpty()) {
            if (lastError().isEmpty())
                takeOverError(tr("Fiskalni stampac nije potvrdio uplatu/isplatu"));
            qWarning() << objectName() << "Uplata/isplata nije fiskalizovana" << document->id() << lastError();
            return false;
        }
    }
    // Only a cash operation the device confirmed, or one it had no part
    // in, gets its fiscal id.
    document->setFiscalId(document->id());
    if (!document->dbSave()) {
        setLastError(tr("Dokument %1 nije sacuvan nakon fiskalizacije").arg(document->id()));
        return false;
    }
    return true;
}

void FiscalPrinter::fiscalize(Document *document)
{
    if (!document)
        return;
    const DocumentType *type = document->documentType();
    if (!type || type->fiscal() != 3 || document->fiscalId() != 0) {
        handOver(document, this, [](bool) {});
        return;
    }
    // A sale: in its turn, and awaited here for callers that need the
    // result in hand (a completion goes on from the answer instead).
    const int id = document->id();
    awaitAnswer<bool>([this, document](QObject *context, const std::function<void(bool)> &done) {
        awaitTurn(document, context, [this, document, context, done] { handOver(document, context, done); });
    });
    endTurn(id);
}

void FiscalPrinter::awaitTurn(Document *document, QObject *context, const std::function<void()> &turn)
{
    const int id = document ? document->id() : 0;
    {
        QMutexLocker locker(&m_lock);
        // Another sale's turn stays its own: this one is refused when it
        // asks for its reference.
        if (id != 0 && (m_turnSale == 0 || m_turnSale == id)) {
            m_turnSale = id;
            m_ahead.clear();
            m_turnWaiting = false;
            disconnect(m_turnConnection);
            if (m_currentReceipt && m_currentReceipt != m_saleReceipt)
                m_ahead << m_currentReceipt;
            for (const FPReceipt *queued : qAsConst(m_receiptQueue)) {
                if (queued != m_saleReceipt)
                    m_ahead << queued;
            }
            if (!m_ahead.isEmpty()) {
                qInfo() << objectName() << "Racun dokumenta" << id << "ceka da uredjaj zavrsi" << m_ahead.size()
                        << "racuna ispred njega";
                if (context) {
                    m_turnWaiting = true;
                    m_turnConnection = connect(this, &FiscalPrinter::turnCame, context, turn, Qt::QueuedConnection);
                }
                return;
            }
        }
    }
    if (context)
        turn();
}

void FiscalPrinter::endTurn(int documentId)
{
    QMutexLocker locker(&m_lock);
    if (documentId == 0 || m_turnSale != documentId)
        return;
    m_turnSale = 0;
    m_ahead.clear();
    m_turnWaiting = false;
    disconnect(m_turnConnection);
}

void FiscalPrinter::handOver(Document *document, QObject *context, const std::function<void(bool)> &done)
{
    QPointer<QObject> alive(context);
    const auto answer = [alive, done](bool sent) {
        if (alive)
            done(sent);
    };
    if (!document) {
        answer(false);
        return;
    }
    if (document->fiscalId() != 0) {
        qCritical() << objectName() << "Dokument ranije fiskalizovan";
        answer(false);
        return;
    }
    const DocumentType *type = document->documentType();
    const int kind = type ? type->fiscal() : 0;
    if (kind == 1 || kind == 2) {
        fiscalizeCash(document, kind);
        answer(true);
        return;
    }
    if (kind != 3) {
        answer(false);
        return;
    }
    auto *job = new Job(QStringLiteral("Fiskalizacija dokumenta ") + QString::number(document->id()));
    job->setTotal(1);
    // Lives on the caller's thread until its answer reached it there.
    auto *receipt = new FPReceipt;
    QPointer<Document> handed(document);
    const auto over = std::make_shared<bool>(false);
    const auto end = [this, receipt, handed, job, over, answer](bool completed) {
        if (*over)
            return;
        *over = true;
        bool sent = false;
        {
            QMutexLocker locker(&m_lock);
            if (m_saleReceipt == receipt) {
                sent = m_saleReceiptSent;
                m_saleReceipt = nullptr;
                m_saleReceiptSent = false;
            }
        }
        // Refused before it went out: the receipt says why (the printer's
        // own text may be a stand-in, as after a declined confirmation).
        if (!completed && !sent && !receipt->lastError().isEmpty())
            setLastError(receipt->lastError());
        handedBack(receipt, handed, job, completed);
        receipt->deleteLater();
        answer(sent);
    };
    connect(receipt, &FPReceipt::completed, receipt, [end] { end(true); });
    connect(receipt, &FPReceipt::failed, receipt, [end] { end(false); });
    if (!documentToReceipt(document, receipt, true)) {
        end(false);
        return;
    }
    QString refusal;
    {
        QMutexLocker locker(&m_lock);
        if (m_saleReceipt && m_saleReceipt->id == document->id() && document->id() != 0)
            refusal = secondReceiptText(document->id());
        else
            refusal = otherSale(nullptr, document->id());
        if (refusal.isEmpty()) {
            m_saleReceipt = receipt;
            m_saleReceiptSent = false;
        }
    }
    if (!refusal.isEmpty()) {
        qWarning().noquote() << objectName() << refusal;
        failReceipt(receipt, refusal);
        end(false);
        return;
    }
    printReceipt(receipt);
    // Refused without a signal: nothing else will end it.
    if (!receipt->queued())
        end(false);
}

void FiscalPrinter::handedBack(FPReceipt *receipt, Document *document, Job *job, bool completed)
{
    if (!document) {
        // Whoever held the document let it go meanwhile: its completion (or
        // the settlement) asks the device about it.
        qCritical() << objectName() << "Dokument racuna nije vise dostupan" << receipt->id << "fiskalni ID"
                    << receipt->fiscalId();
        job->setErrorCount(1);
        job->setLastError(tr("Dokument %1 nije dostupan nakon štampe računa").arg(receipt->id));
    } else if (receipt->fiscalId() != 0) {
        document->setFiscalId(receipt->fiscalId());
        if (!document->dbSave())
            setLastError(tr("Dokument %1 nije sacuvan nakon fiskalizacije").arg(document->id()));
    } else if (completed) {
        // An empty receipt the printer was told not to print: nothing to
        // stamp on the document, and nothing failed.
        qInfo() << objectName() << "Dokument nije stampan na fiskalnom stampacu" << document->id();
    } else {
        job->setErrorCount(1);
        job->setLastError(lastError());
    }
    job->setCompleted(1);
    job->releaseWhenFinished();
    job->finish();
}
