#include "PosSync.h"

#include "ActiveIcon.h"
#include "Baza.h"
#include "Clock.h"
#include "DebugMute.h"
#include "Discount.h"
#include "Document.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "File.h"
#include "FileModel.h"
#include "Fiscal.h"
#include "ItemBarcode.h"
#include "ItemStockModel.h"
#include "Job.h"
#include "PendingRows.h"
#include "QueryMembers.h"
#include "ReplyColumns.h"
#include "ResponseReader.h"
#include "ServerDocumentReader.h"
#include "ServerReplyCheck.h"
#include "Shift.h"
#include "Sync.h"
#include "TimeSource.h"
#include "Updater.h"
#include "User.h"

#include <QDebug>
#include <QFile>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

namespace {
// A job that reports one exchange: started with total 1, finished by the
// caller; freed once finished.
Job *exchangeJob(const QString &name)
{
    Job *job = Job::create(name);
    job->setTotal(1);
    return job;
}

void endJob(Job *job, int errors, const QString &error = QString())
{
    // An exchange without an answer (-1) is one failure, told by its
    // reason: a count of -1 in the job's window says nothing to a cashier.
    job->setErrorCount(errors < 0 ? 1 : errors);
    // The core or its transport has logged the failure already: the job
    // only shows it.
    if (errors != 0 && !error.isEmpty())
        job->takeOverError(error);
    job->setCompleted(1);
    job->finish();
}

// The lamps belong to the GUI thread; pool jobs switch them through its
// event loop.
void lamp(ActiveIcon *icon, const char *state)
{
    QMetaObject::invokeMethod(icon, state, Qt::AutoConnection);
}

void showResult(ActiveIcon *icon, bool ok)
{
    lamp(icon, ok ? "success" : "error");
}
}

PosSync::PosSync()
    : PosSync(nullptr)
{
}

PosSync::PosSync(QObject *parent)
    : PosCore(parent)
{
    // A picture file is read as soon as its icon is made, and a console
    // service cannot hold one (Qt warns at each): the lamps stay blank there.
    const auto picture = [](const char *path) {
        return ActiveIcon::canDraw() ? QIcon(QLatin1String(path)) : QIcon();
    };
    m_syncIcon = new ActiveIcon(this);
    m_syncIcon->setIcon(picture(":/RES/cloud.png"));
    m_uploadIcon = new ActiveIcon(this);
    m_uploadIcon->setIcon(picture(":/RES/cloud-up.png"));
    m_downloadIcon = new ActiveIcon(this);
    m_downloadIcon->setIcon(picture(":/RES/cloud-down.png"));
    m_filesIcon = new ActiveIcon(this);
    m_filesIcon->setIcon(picture(":/RES/pictures.png"));
}

PosSync::~PosSync()
{
    waitForJob();
    clearPending();
}

void PosSync::clearPending()
{
    QMutexLocker lock(&pendingMutex);
    qDeleteAll(pendingDocuments);
    pendingDocuments.clear();
    qDeleteAll(pendingShifts);
    pendingShifts.clear();
}

// ------------------------------------------------------------ properties

QString PosSync::url() const
{
    return m_url.isEmpty() ? Sync::instance()->url() : m_url;
}

void PosSync::setUrl(QString url)
{
    if (m_url == url)
        return;
    Sync::instance()->setUrl(url);
    m_url = url;
    emit urlChanged(url);
}

void PosSync::setToken(QString token)
{
    if (m_token == token)
        return;
    m_token = token;
    emit tokenChanged(token);
}

void PosSync::setRemoteId(int remoteId)
{
    if (m_remoteId == remoteId)
        return;
    m_remoteId = remoteId;
    emit remoteIdChanged();
}

int PosSync::pendingPrintId() const
{
    QMutexLocker lock(&m_printMutex);
    return m_pendingPrintId;
}

void PosSync::setPendingPrintId(int id)
{
    QMutexLocker lock(&m_printMutex);
    m_pendingPrintId = id;
}

int PosSync::takePendingPrint(int documentId)
{
    QMutexLocker lock(&m_printMutex);
    if (documentId == 0 || m_pendingPrintId != documentId)
        return 0;
    m_pendingPrintId = 0;
    return documentId;
}

// ------------------------------------------------------------ exchange

QJsonObject PosSync::jsonObjectInit()
{
    QJsonObject o;
    Shift *shift = Shift::instance();
    User *user = shift ? shift->activeUser() : nullptr;
    if (!shift)
        setLastError(tr("Nije pronadjen korisnik koji vrsi sinhronizaciju (smjena)"));
    else if (!user || user->id() == 0)
        setLastError(tr("Nije pronadjen korisnik za sinhronizaciju\n Možda je potrebno napraviti smjenu?"));
    else
        o.insert(QStringLiteral("login"), user->toJson());
    if (Updater::hasInstance())
        o.insert(QStringLiteral("device"), Updater::instance()->jsonObjectInit());
    QueryMembers::insert(&o, url());
    o.insert(QStringLiteral("time"), Clock::instance()->toJsonObject());
    return o;
}

QJsonObject PosSync::getResponse(QJsonObject request)
{
    lamp(m_syncIcon, "clock");
    Sync *transport = Sync::instance();
    transport->Object::setLastError(QString());
    if (m_remoteId != 0)
        transport->setRemoteId(QString::number(m_remoteId));
    if (!m_url.isEmpty())
        transport->setUrl(m_url);
    const QJsonObject reply = transport->request(request);
    {
        // A refusal is an answer too; only an exchange that brought nothing
        // back is remembered as unanswered.
        QMutexLocker lock(&m_answerMutex);
        m_unanswered = reply.isEmpty() ? transport->lastError() : QString();
    }
    if (!transport->lastError().isEmpty()) {
        // Logged by the transport, which names itself as the source.
        takeOverError(transport->lastError());
        lamp(m_syncIcon, "error");
    } else {
        lamp(m_syncIcon, "success");
    }
    return reply;
}

int PosSync::sync(QJsonObject request)
{
    QJsonObject reply;
    return exchange(request, &reply);
}

int PosSync::exchange(const QJsonObject &request, QJsonObject *reply)
{
    setLastError(QString());
    *reply = getResponse(request);
    if (reply->isEmpty()) {
        // An empty object answers nothing: said so when the transport did not.
        if (lastError().isEmpty())
            setLastError(tr("Server je vratio prazan odgovor"));
        return -1;
    }
    return readResponse(*reply, request.value(QStringLiteral("command")).toString());
}

int PosSync::simulateResponse(QByteArray data, QString command)
{
    return readResponse(QJsonDocument::fromJson(data).object(), command);
}

int PosSync::readResponse(QJsonObject jo, QString command)
{
    return ResponseReader(this).read(jo, command);
}

void PosSync::loadResponseFile()
{
    const QString name = QFileDialog::getOpenFileName();
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << objectName() << tr("Unable to open file");
        return;
    }
    readResponse(QJsonDocument::fromJson(file.readAll()).object(), QStringLiteral("clone"));
}

void PosSync::loadDocumentFromJson(Document *doc, QJsonObject e)
{
    ServerDocumentReader(this).load(doc, e);
}

// ------------------------------------------------------------ pool jobs

bool PosSync::jobRunning() const
{
    return m_jobClaimed.load() || m_jobFuture.isRunning();
}

void PosSync::waitForJob()
{
    m_jobFuture.waitForFinished();
}

bool PosSync::claimJob()
{
    bool free = false;
    if (m_jobClaimed.compare_exchange_strong(free, true))
        return true;
    qWarning().noquote() << objectName() << "Job is allready running"
                         << (m_jobFuture.isFinished() ? "true" : "false");
    return false;
}

void PosSync::releaseJob()
{
    m_jobClaimed.store(false);
}

bool PosSync::runJob(void (PosSync::*body)(bool), bool all)
{
    if (!claimJob())
        return false;
    (this->*body)(all);
    releaseJob();
    return true;
}

bool PosSync::startJob(void (PosSync::*body)(bool), bool all)
{
    if (!claimJob())
        return false;
    m_jobFuture = QtConcurrent::run(QThreadPool::globalInstance(), [this, body, all] {
        (this->*body)(all);
        // A pool thread runs no event loop: what the job let go of
        // (a confirmed document's models) goes now, not at the thread's
        // end, where it can be lost.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        releaseJob();
    });
    return true;
}

void PosSync::push(bool all)
{
    startJob(&PosSync::pushBody, all);
}

void PosSync::pushJob(bool all)
{
    runJob(&PosSync::pushBody, all);
}

void PosSync::setPushBatchSize(int size)
{
    m_pushBatchSize.store(qMax(1, size));
}

void PosSync::pushBody(bool all)
{
    Job *job = Job::create(objectName() + QStringLiteral(": Push sinhronizacija"), Job::Background);
    job->setTotal(1);
    lamp(m_uploadIcon, "db");
    Baza *baza = Baza::instance();
    baza->createThreadConnection();
    int result = 0;
    // The reason of the latest batch that failed: the next batch's exchange
    // clears the core's lastError before it asks.
    QString failure;
    int batch = 0;
    int shiftCount = 0;
    int documentCount = 0;
    bool stopped = false;
    {
        // Its handle of the connection goes before the connection is closed.
        PendingRows pending(baza->database(), all, pushBatchSize());
        forever {
            // The program is ending, or the job was cancelled: what is left
            // waits for the next push.
            if (job->terminate() || Sync::isAbandoned()) {
                stopped = true;
                break;
            }
            QList<Shift *> shifts;
            QList<int> documentIds;
            if (!pending.next(&shifts, &documentIds)) {
                failure = pending.shiftsFailed()
                    ? tr("Greška učitavanja smjena za sinhronizaciju: %1").arg(pending.error())
                    : tr("Greška pretrage nesinhronizovanih dokumenata %1").arg(pending.error());
                setLastError(failure);
                ++result;
                break;
            }
            // With nothing pending the server is still asked once, as a push
            // always asked it: its reply may carry master data.
            if (batch > 0 && shifts.isEmpty() && documentIds.isEmpty())
                break;
            ++batch;
            shiftCount += shifts.size();
            documentCount += documentIds.size();
            bool answered = false;
            const int errors = pushBatch(batch, shifts, documentIds, &answered);
            if (errors != 0) {
                result += errors < 0 ? 1 : errors;
                failure = lastError();
            }
            // A failed exchange ends the push: the rest is not even loaded.
            if (!answered || pending.atEnd())
                break;
        }
    }
    if (stopped)
        qInfo().noquote() << objectName()
                          << QStringLiteral("Push prekinut poslije %1 paketa, ostatak čeka sljedeću sinhronizaciju")
                                 .arg(batch);
    qDebug().noquote() << objectName()
                       << QStringLiteral("Push sinhronizacija: paketa %1, smjena %2, dokumenata %3, neuspješno %4")
                              .arg(batch)
                              .arg(shiftCount)
                              .arg(documentCount)
                              .arg(result);
    showResult(m_uploadIcon, result == 0);
    baza->closeThreadConnection();
    endJob(job, result, failure);
}

int PosSync::pushBatch(int batch, const QList<Shift *> &shifts, const QList<int> &documentIds, bool *answered)
{
    // A pool thread runs no event loop: the models of the documents this
    // batch lets go of are freed now, not piled up until the push ends.
    const bool pooled = QThreadPool::globalInstance()->contains(QThread::currentThread());
    const auto freeReleased = [pooled] {
        if (pooled)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    qDebug().noquote() << objectName()
                       << QStringLiteral("Ucitavanje dokumenata za sinhronizaciju, paket %1: smjena %2, dokumenata %3%4")
                              .arg(batch)
                              .arg(shifts.size())
                              .arg(documentIds.size())
                              .arg(documentIds.isEmpty() ? QString()
                                                         : QStringLiteral(" (id %1-%2)")
                                                               .arg(documentIds.first())
                                                               .arg(documentIds.last()));
    {
        // Only this batch is held: what an earlier one left unconfirmed is
        // still pending in the database, and the next push reads it again.
        QMutexLocker lock(&pendingMutex);
        qDeleteAll(pendingShifts);
        pendingShifts.clear();
        qDeleteAll(pendingDocuments);
        pendingDocuments.clear();
    }
    freeReleased();
    QJsonArray shiftArray;
    QJsonArray documentArray;
    QList<Document *> documents;
    {
        // The loaders note every row; the batch is noted above.
        DebugMute quiet;
        for (Shift *shift : shifts)
            shiftArray.append(shift->toJson());
        for (int id : documentIds) {
            auto *document = new Document;
            document->init();
            document->dbLoad(id);
            documentArray.append(document->toJson());
            documents << document;
        }
    }
    // The reply's confirmations delete the shifts they confirm: their ids
    // are taken while the batch is still only this push's.
    QList<int> sentShifts;
    {
        // A reply read meanwhile in another thread confirms and deletes
        // entries: the maps change under the lock.
        QMutexLocker lock(&pendingMutex);
        for (Shift *shift : shifts) {
            sentShifts << shift->id();
            pendingShifts.insert(shift->id(), shift);
        }
        for (Document *document : qAsConst(documents))
            pendingDocuments.insert(document->id(), document);
    }
    QJsonObject request = jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("push"));
    request.insert(QStringLiteral("shift"), shiftArray);
    request.insert(QStringLiteral("document"), documentArray);
    QJsonObject reply;
    int result = exchange(request, &reply);
    *answered = result >= 0 && !reply.contains(QStringLiteral("error"));
    if (*answered) {
        // A reply that leaves sent rows without a word ({} or an empty
        // list) has not taken them: they stay pending and count as failed.
        const int shiftsLeft = ServerReplyCheck::unanswered(reply.value(QStringLiteral("shift")), sentShifts).size();
        const int documentsLeft =
            ServerReplyCheck::unanswered(reply.value(QStringLiteral("document")), documentIds).size();
        if (shiftsLeft + documentsLeft > 0) {
            // A row the server refused keeps its reason beside this one.
            const QString refused = lastError();
            setLastError(tr("Server nije potvrdio poslate smjene (%1) i dokumente (%2)")
                             .arg(QString::number(shiftsLeft), QString::number(documentsLeft))
                         + (refused.isEmpty() ? QString() : QStringLiteral("; ") + refused));
            result += shiftsLeft + documentsLeft;
        }
    }
    freeReleased();
    return result;
}

void PosSync::pull()
{
    // The full synchronisation is the cashier's choice: a console service
    // has nobody to ask (and no widget can exist there), so it does not
    // start one on its own.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qInfo().noquote() << objectName() << "Puna sinhronizacija se bez grafickog interfejsa ne pokrece";
        return;
    }
    QMessageBox box;
    box.setObjectName(QStringLiteral("fullSync"));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setWindowTitle(QStringLiteral("Sinhronizacija"));
    box.setText(QStringLiteral("\r\nDa li želite da izvršite punu sinhronizaciju?\r\n\r\n(Preuzimanje podataka može "
                               "trajati više minuta.)"));
    QPushButton *cancel = box.addButton(QStringLiteral("Odustani"), QMessageBox::RejectRole);
    cancel->setIcon(QIcon(QStringLiteral("://RES/Cancel.png")));
    box.setEscapeButton(cancel);
    QPushButton *accept = box.addButton(QStringLiteral("Sinhronizuj"), QMessageBox::AcceptRole);
    accept->setIcon(QIcon(QStringLiteral(":/RES/revert.png")));
    box.setDefaultButton(accept);
    box.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (box.layout())
        box.layout()->setSizeConstraint(QLayout::SetMinimumSize);
    box.raise();
    box.setWindowFlags(Qt::WindowStaysOnTopHint);
    box.exec();
    if (box.clickedButton() != accept)
        return;
    startJob(&PosSync::cloneBody);
}

void PosSync::timepull(int from, int to)
{
    const int hour = TimeSource::now().toString(QStringLiteral("HH")).toInt();
    if (from <= hour && hour < to)
        pull();
}

void PosSync::cloneJob()
{
    runJob(&PosSync::cloneBody);
}

void PosSync::cloneBody(bool)
{
    Job *job = exchangeJob(objectName() + QStringLiteral(": Clone sinhronizacija"));
    lamp(m_downloadIcon, "clock");
    Baza *baza = Baza::instance();
    baza->createThreadConnection();
    QJsonObject request = jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("clone"));
    const int result = sync(request);
    showResult(m_downloadIcon, result == 0);
    const QString error = result < 0
        ? tr("Nema odgovora servera: %1").arg(lastError())
        : QStringLiteral("Broj neusphešno sinhronizovanih zapisa: ") + QString::number(result) + QStringLiteral("\n")
            + lastError();
    baza->closeThreadConnection();
    endJob(job, result, error);
}

void PosSync::refreshStock()
{
    if (remoteStock()->itemId() == 0) {
        qWarning().noquote() << objectName() << "Nije odabran artikal za provjeru zaliha";
        return;
    }
    startJob(&PosSync::stockBody);
}

void PosSync::pullStockJob()
{
    runJob(&PosSync::stockBody);
}

void PosSync::stockBody(bool)
{
    QMetaObject::invokeMethod(remoteStock(), "emitLoading", Qt::AutoConnection);
    QJsonObject request = jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("pull"));
    request.insert(QStringLiteral("item_stock"), QJsonArray{remoteStock()->itemId()});
    const int result = sync(request);
    showResult(m_downloadIcon, result == 0);
    QMetaObject::invokeMethod(remoteStock(), result == 0 ? "emitSuccess" : "emitError", Qt::AutoConnection);
}

// ------------------------------------------------------------ commands in the caller's thread

namespace {

// What the cashier asked for, in the words of the menu that asks ("Učitaj
// račun", "Učitaj nalog za servis"), not the server's key; a pull by type
// names the type.
QString pulledKind(const QString &type, int typeId)
{
    if (type == QLatin1String("invoice"))
        return QStringLiteral("račun");
    if (type == QLatin1String("service"))
        return QStringLiteral("nalog za servis");
    if (!type.isEmpty())
        return type;
    const DocumentType *named = typeId != 0 ? PosCore::documentTypes()->type(typeId) : nullptr;
    return named ? named->name() : QString();
}

} // namespace

int PosSync::pullDocumentJob(QString type, int id, int typeId, int customerId)
{
    Job *job = exchangeJob((objectName() + QStringLiteral(": Sinhronizacija dokumenta ") + pulledKind(type, typeId))
                               .trimmed());
    lamp(m_downloadIcon, "clock");
    QJsonObject request = jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("pull"));
    if (!type.isEmpty()) {
        request.insert(type, id);
    } else {
        QJsonObject document;
        if (id != 0)
            document.insert(QStringLiteral("id"), id);
        if (typeId != 0)
            document.insert(QStringLiteral("type"), typeId);
        if (customerId != 0)
            document.insert(QStringLiteral("customer_id"), customerId);
        request.insert(QStringLiteral("document"), document);
    }
    const int result = sync(request);
    showResult(m_downloadIcon, result == 0);
    endJob(job, result, lastError());
    return result;
}

int PosSync::pullCardJob(QString code, QString type)
{
    Job *job = exchangeJob(objectName() + QStringLiteral(": Provjera kartica"));
    QJsonObject request = jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("pull"));
    request.insert(QStringLiteral("card"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("type"), type}});
    const int result = sync(request);
    showResult(m_downloadIcon, result == 0);
    endJob(job, result, lastError());
    return result;
}

int PosSync::pullFileJob(int id)
{
    QJsonObject request = jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("pull"));
    request.insert(QStringLiteral("file"), QJsonObject{{QStringLiteral("id"), id}});
    const int result = sync(request);
    showResult(m_downloadIcon, result == 0);
    return result;
}

void PosSync::prepareLazy()
{
    FileModel *model = files();
    for (Record *row : qAsConst(model->rows)) {
        auto *file = static_cast<File *>(row);
        // Also a file not yet in the folder of the server's files (one that
        // an earlier version wrote elsewhere in the data folder).
        const QString local = file->localPath();
        if (file->size() == 0 || file->version() != file->updated() || (!local.isEmpty() && !QFileInfo::exists(local)))
            lazyFiles << file->id();
    }
}

int PosSync::startLazy()
{
    lazyFiles.clear();
    prepareLazy();
    const int total = lazyFiles.size();
    Job *job = Job::create(objectName() + QStringLiteral(": Preuzimanje velikih objekata/slika"));
    job->setTotal(total);
    int done = 0;
    // A file the server did not give is a failure of the download, with
    // the reason of the last one: the job does not end as if all came.
    int failed = 0;
    QString reason;
    while (!lazyFiles.isEmpty()) {
        const int id = lazyFiles.takeFirst();
        if (pullFileJob(id) != 0) {
            ++failed;
            reason = lastError();
        }
        job->setCompleted(++done);
    }
    job->setErrorCount(failed);
    if (failed)
        job->takeOverError(reason);
    job->setCompleted(total);
    job->finish();
    m_lazyError = reason;
    return failed;
}

int PosSync::lazyFileCount()
{
    const QList<int> queued = lazyFiles;
    lazyFiles.clear();
    prepareLazy();
    const int count = lazyFiles.size();
    lazyFiles = queued;
    return count;
}

QString PosSync::unansweredReason() const
{
    QMutexLocker lock(&m_answerMutex);
    return m_unanswered;
}

void PosSync::stopLazy()
{
    lazyFiles.clear();
}

bool PosSync::pushSubjectJob(Subject *s)
{
    if (!s)
        return false;
    QJsonObject request = jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("push"));
    request.insert(QStringLiteral("subject"), QJsonArray{s->toJson()});
    const int result = sync(request);
    showResult(m_uploadIcon, result == 0);
    return result == 0;
}

bool PosSync::pushItemBarcodeJob(ItemBarcode *ibc)
{
    if (!ibc)
        return false;
    QJsonObject request = jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("push"));
    request.insert(QStringLiteral("item_barcode"), ibc->toJson());
    const int result = sync(request);
    showResult(m_uploadIcon, result == 0);
    return result == 0;
}

bool PosSync::checkoutDocumentJob(Document *document)
{
    if (!document)
        return false;
    Job *job = exchangeJob(QStringLiteral("Slanje dokumenta za provjeru"));
    QJsonObject request = jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("checkout"));
    request.insert(QStringLiteral("document"), document->toJson());
    const int result = sync(request);
    showResult(m_downloadIcon, result == 0);
    endJob(job, result, lastError());
    return result == 0;
}

bool PosSync::checkoutDiscountJob(Discount *discount)
{
    if (!discount || discount->reference().isEmpty())
        return true;
    Job *job = exchangeJob(QStringLiteral("Slanje popusta za provjeru"));
    QJsonObject request = jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("checkout"));
    request.insert(QStringLiteral("discount"), discount->toJson());
    const int result = sync(request);
    showResult(m_downloadIcon, result == 0);
    endJob(job, result, lastError());
    return result == 0;
}

// ------------------------------------------------------------ overrides

bool PosSync::completeDocument(Document *d)
{
    if (!d)
        return false;
    DocumentType *type = d->documentType();
    const int level = type ? type->sync() : 0;
    // A sale whose receipt is under way was checked before it went to the
    // device; its completion only settles what the device did.
    if (level > 1 && (d->validationWanted() || level > 3) && d->status() != QLatin1String("ok")
        && !d->isFiscalPending()) {
        if (!checkoutDocumentJob(d)) {
            qCritical().noquote() << objectName() << "Greška online validacije dokumenta";
            return false;
        }
        qDebug().noquote() << objectName() << "Online validacija dokumenta uspjesna";
    }
    if (level == 0)
        return PosCore::completeDocument(d);
    const bool done = PosCore::completeDocument(d);
    if (done)
        push(false);
    return done;
}

void PosSync::autoPrintDocument(Document *d)
{
    if (!d)
        return;
    if (d->number() != 0) {
        setPendingPrintId(0);
        printDocumentId(d->id());
        return;
    }
    qDebug().noquote() << objectName() << "Dokument nema generisan broj, pokusaj stampe zakazan nakon sinhronizacije";
    setPendingPrintId(d->id());
}

bool PosSync::insertSubject(Subject *s)
{
    return pushSubjectJob(s);
}

bool PosSync::insertItemBarcode(ItemBarcode *ibc)
{
    return pushItemBarcodeJob(ibc);
}

void PosSync::findCard(QString code, QString type)
{
    if (pullCardJob(code, type) != 0)
        PosCore::findCard(code, type);
}

// ------------------------------------------------------------ fiscalization through the server

bool PosSync::isFiscalResult(const QJsonValue &fiscal)
{
    if (!fiscal.isObject())
        return false;
    const QJsonObject object = fiscal.toObject();
    if (object.contains(QStringLiteral("error")))
        return false;
    for (const char *key : {"signature", "url", "code", "document_code"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isString())
            return false;
    }
    return !object.value(QStringLiteral("signature")).toString().trimmed().isEmpty();
}

bool PosSync::fiscalizeDocumentJob(Document *document)
{
    if (!document)
        return false;
    lamp(m_downloadIcon, "clock");
    Job *job = exchangeJob(QStringLiteral("Fiskalizacija dokumenta ") + QString::number(document->id()));
    QJsonObject request = jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("fiscalize"));
    request.insert(QStringLiteral("document"), document->toJson());
    const QJsonObject reply = getResponse(request);
    // A refusal is a failure, not an answer: the document stays as it was.
    if (reply.isEmpty() || reply.contains(QStringLiteral("error"))) {
        if (reply.contains(QStringLiteral("error")))
            setLastError(ReplyColumns::errorText(reply.value(QStringLiteral("error"))));
        lamp(m_downloadIcon, "error");
        endJob(job, 1, lastError());
        return false;
    }
    const QJsonObject d = reply.value(QStringLiteral("document")).toObject();
    // A fiscal member that is no signed result ({}, a refusal, values of
    // the wrong type) would mark the sale fiscalized without a signature.
    if (d.contains(QStringLiteral("fiscal")) && !isFiscalResult(d.value(QStringLiteral("fiscal")))) {
        setLastError(tr("Server nije vratio potpisan fiskalni rezultat dokumenta %1").arg(document->id()));
        lamp(m_downloadIcon, "error");
        endJob(job, 1, lastError());
        return false;
    }
    int printId = 0;
    ReplyColumns::apply(document, d, QStringLiteral("document"));
    if (d.contains(QStringLiteral("number")))
        printId = takePendingPrint(document->id());
    if (d.contains(QStringLiteral("fiscal"))) {
        const QJsonObject fiscal = d.value(QStringLiteral("fiscal")).toObject();
        document->setFiscalId(document->id());
        Fiscal *row = document->fiscal();
        row->setSignature(fiscal.value(QStringLiteral("signature")).toString());
        row->setUrl(fiscal.value(QStringLiteral("url")).toString());
        row->setCode(fiscal.value(QStringLiteral("code")).toString());
        row->setNumber(fiscal.value(QStringLiteral("document_code")).toString());
    }
    if (!document->dbSave())
        qCritical().noquote() << objectName() << "Fiskalizovan dokument nije sačuvan " << document->id();
    lamp(m_downloadIcon, "success");
    if (printId != 0) {
        qDebug().noquote() << objectName() << "Automatska stampa nakon sinhronizacije - dokument: " << printId;
        emit doPrintDocumentId(printId, true, false);
    }
    endJob(job, 0);
    return true;
}

QString PosSync::fiscalizeDepositJob(double amount, QDateTime at)
{
    return fiscalizeCash(QStringLiteral("deposit"), QStringLiteral("Fiskalizacija depozita "), amount, at);
}

QString PosSync::fiscalizeWithdrawJob(double amount, QDateTime at)
{
    return fiscalizeCash(QStringLiteral("withdraw"), QStringLiteral("Fiskalizacija dnevnog prometa "), amount, at);
}

QString PosSync::fiscalizeCash(const QString &member, const QString &jobName, double amount, const QDateTime &at)
{
    lamp(m_downloadIcon, "clock");
    Job *job = exchangeJob(jobName + QString::number(amount, 'f', 2));
    QJsonObject request = jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("fiscalize"));
    request.insert(member, QJsonObject{{QStringLiteral("amount"), amount},
                                       {QStringLiteral("datetime"), at.toSecsSinceEpoch()}});
    const QJsonObject reply = getResponse(request);
    QString code;
    if (!reply.isEmpty())
        code = reply.value(member).toObject().value(QStringLiteral("code")).toString();
    if (!code.isEmpty()) {
        lamp(m_downloadIcon, "success");
        endJob(job, 0);
        return code;
    }
    lamp(m_downloadIcon, "error");
    endJob(job, 1, lastError());
    return QString();
}
