/*
 * Prepares a sales document for fiscalization, has the central server register it and stores the
 * answer in the document. handOver() runs prepareDocument(), which fills the fiscal row, signs it
 * and may ask for a late reason, and then sendDocument(), whose answer takeAnswer() writes back.
 * readBack() rebuilds the same number and IIC to look for an invoice whose outcome is unknown. The
 * steps share lastError, the busy flag and the set of documents under way, so an exit after
 * beginDocument() has to release what was taken. The seller's codes must be in the fiscal row
 * before a signature line or link is built from it.
 */
#include "VostranaFiscalizer.h"

#include "ActiveIcon.h"
#include "AwaitAnswer.h"
#include "Cipher.h"
#include "DelayReasonModel.h"
#include "Document.h"
#include "EFIService.h"
#include "Fiscal.h"
#include "FiscalSignatureForm.h"
#include "Job.h"
#include "ModelSelectDialog.h"
#include "PaymentTypeModel.h"
#include "SettingsFile.h"
#include "ReplyColumns.h"
#include "Sync.h"
#include "TimeSource.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>

#include <cstring>

namespace {

QString errorText(const QJsonValue &value)
{
    // A value that is no string gives an empty text; fiscalRecords() relies on this to notice an
    // error sent as an object.
    return value.isString() ? value.toString() : QString();
}

// Bytes up to the first zero byte, read as Latin-1.
QString latin1UpToZero(const QByteArray &bytes)
{
    // The array's size bounds the search, so bytes without a zero are taken whole, as with the 32
    // hex digits of an IIC.
    return QString::fromLatin1(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

} // namespace

VostranaFiscalizer::VostranaFiscalizer(QObject *parent)
    : Fiscalizer(parent)
{
    init();
}

VostranaFiscalizer::VostranaFiscalizer()
    : Fiscalizer(nullptr)
{
    init();
}

void VostranaFiscalizer::init()
{
    m_serviceUrl = QString::fromLatin1(EFIService::defaultServiceUrl);
    m_verifyUrl = QString::fromLatin1(EFIService::defaultVerifyUrl);

    SettingsFile settings;
    qDebug().noquote() << logName() << SettingsFile::defaultPath();
    // Written only when the key is absent, so a language already chosen survives each start.
    if (!settings.contains(QStringLiteral("application/locale")))
        settings.setValue(QStringLiteral("application/locale"), QStringLiteral("sr-Latn-ME"));

    // Whatever fiscalizer was configured before, the e-fiscalization front
    // owns fiscalization in a Montenegrin installation.
    claimCurrent(this);
    setInterface(QStringLiteral("Sync"), Sync::instance());
}

QString VostranaFiscalizer::logName() const
{
    return objectName();
}

void VostranaFiscalizer::setCompany(QString company)
{
    // An equal value returns before the signal, which keeps a binding that writes the property
    // back from looping. The other setters follow the same rule. A new code reaches a document
    // only when fillSeller() next runs for it.
    if (m_company == company)
        return;
    m_company = company;
    emit companyChanged(m_company);
}

void VostranaFiscalizer::setStore(QString store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged(m_store);
}

void VostranaFiscalizer::setDevice(QString device)
{
    if (m_device == device)
        return;
    m_device = device;
    emit deviceChanged(m_device);
}

void VostranaFiscalizer::setSoftware(QString software)
{
    if (m_software == software)
        return;
    m_software = software;
    emit softwareChanged(m_software);
}

void VostranaFiscalizer::setServiceUrl(QString serviceUrl)
{
    if (m_serviceUrl == serviceUrl)
        return;
    m_serviceUrl = serviceUrl;
    emit serviceUrlChanged(m_serviceUrl);
}

void VostranaFiscalizer::setVerifyUrl(QString verifyUrl)
{
    // Both the links built by verificationLink() and the service address used by checkTaxPortal()
    // derive from this value.
    if (m_verifyUrl == verifyUrl)
        return;
    m_verifyUrl = verifyUrl;
    emit verifyUrlChanged(m_verifyUrl);
}

void VostranaFiscalizer::setTimeout(int timeout)
{
    // checkTaxPortal() reads the value as it starts its timer, so a wait already running keeps its
    // old length.
    if (m_timeout == timeout)
        return;
    m_timeout = timeout;
    emit timeoutChanged(m_timeout);
}

void VostranaFiscalizer::setVerifyPeer(bool verifyPeer)
{
    if (m_verifyPeer == verifyPeer)
        return;
    m_verifyPeer = verifyPeer;
    emit verifyPeerChanged(m_verifyPeer);
}

void VostranaFiscalizer::deposit(double)
{
    // Deposits reach this fiscalizer as cash documents through fiscalize.
}

void VostranaFiscalizer::withdraw(double)
{
}

void VostranaFiscalizer::openDrawer()
{
}

QString VostranaFiscalizer::dtString(QDateTime dt)
{
    return EFIService::dtString(dt);
}

bool VostranaFiscalizer::beginDocument(Document *document)
{
    // The pointer is only a key here and is not dereferenced. A second request for the same
    // document is refused without touching the entry of the first.
    if (m_inProgress.contains(document)) {
        setLastError(tr("Fiskalizacija ovog dokumenta je već u toku, ponovljeni zahtjev je odbijen"));
        return false;
    }
    m_inProgress.insert(document);
    return true;
}

void VostranaFiscalizer::endDocument(Document *document)
{
    // Pairs with a successful beginDocument(). If an exit missed this call, later attempts for the
    // document would be refused as still under way.
    m_inProgress.remove(document);
}

void VostranaFiscalizer::fiscalize(Document *document)
{
    awaitHandOver(document);
}

void VostranaFiscalizer::handOver(Document *document, QObject *context, const std::function<void(bool)> &done)
{
    // The same closure ends the refused and the sent case, so a caller waiting for it is released
    // either way.
    const std::function<void()> answer = handOverEnd(context, done);
    if (!prepareDocument(document)) {
        answer();
        return;
    }
    // Cleared after the preparation, so that the text copied into the job below comes from this
    // exchange.
    setLastError(QString());
    statusIcon()->clock();
    Job *job = Job::create(tr("Fiskalizacija dokumenta"));
    job->setTotal(1);
    // Becomes null if the document is destroyed while the answer is awaited; the raw pointer alone
    // could not show that.
    const QPointer<Document> sent(document);
    // The registration goes on with this fiscalizer, whoever asked for it.
    sendDocument(document, this, [this, document, sent, job, answer] {
        // Success is judged by the fiscal code, not by the absence of an error text: an answer
        // without a code also counts as failed.
        if (!sent || sent->fiscal()->code().isEmpty()) {
            job->setErrorCount(1);
            job->setLastError(lastError());
        }
        job->setCompleted(1);
        job->finish();
        setBusy(false);
        // The raw pointer is passed on purpose: the entry must leave the set even when the
        // document is gone. Releasing it and the busy flag before answer() lets the callback hand
        // over the same document again.
        endDocument(document);
        answer();
    });
}

bool VostranaFiscalizer::prepareDocument(Document *document)
{
    if (!document)
        return false;
    // This refusal and the null check come before beginDocument(), so they have nothing to
    // release. Exits after setBusy(true) must undo both the flag and the entry; on true,
    // handOver() does so once the answer has come.
    if (document->status() != QLatin1String("ok")) {
        qCritical().noquote() << logName() << "Dokument nema potreban status, fiskalizacija odbijena";
        return false;
    }
    if (!beginDocument(document))
        return false;
    setBusy(true);

    Fiscal *fiscal = document->fiscal();
    // Must precede the signing, since signatureLine() and verificationLink() read the codes,
    // number and issue date from the fiscal row.
    fillSeller(document);

    const double total = document->total();
    // Rounding residue counts as zero: 0.1 + 0.2 - 0.3 leaves about 5.6e-17 and is not signed,
    // while 0.01 and -0.01 are. A zero document skips amount, IIC and link but still goes on to
    // registration.
    if (qAbs(total) > 1e-12) {
        fiscal->setAmount(total);
        Cipher *holder = Cipher::instance();
        // Without a valid local certificate the document is not refused; it goes on with no IIC
        // set here.
        if (holder && holder->isValid()) {
            const QString line = signatureLine(fiscal);
            const QString iic = line.isEmpty() ? QString() : latin1UpToZero(signMessage(line.toUtf8()));
            if (iic.isEmpty()) {
                // An invoice signed over missing values, or with no signature
                // at all, would carry an IIC the tax authority cannot verify.
                setLastError(line.isEmpty() ? tr("Dokument nije potpisan: nedostaju podaci za tekst potpisa")
                                            : tr("Dokument nije potpisan: potpis sertifikatom je prazan"));
                statusIcon()->error();
                setBusy(false);
                endDocument(document);
                return false;
            }
            fiscal->setUrl(verificationLink(iic, fiscal, total));
            fiscal->setSignature(iic);
            qDebug().noquote() << logName() << "Dokument lokalno potpisan";
            document->dbSave();
        }
    }

    // Positive when the issue lies in the past: 900 seconds is still in time, 901 is late, and an
    // issue date in the future is never late. The dialog stands last in the condition, so it opens
    // only for a late document that has no reason yet, and a repeated attempt does not ask again.
    const qint64 late = document->issueDate().secsTo(TimeSource::now());
    if (late > lateAfterSeconds && fiscal->subsequent().isEmpty() && !askLateReason(fiscal)) {
        setLastError(tr("Nije odabran razlog naknadne fiskalizacije"));
        setBusy(false);
        endDocument(document);
        return false;
    }
    return true;
}

void VostranaFiscalizer::fillSeller(Document *document)
{
    Fiscal *fiscal = document->fiscal();
    fiscal->setCompany(m_company);
    fiscal->setStore(m_store);
    fiscal->setDevice(m_device);
    fiscal->setSoftware(m_software);
    fiscal->setIssueDate(document->issueDate());
    // Joined, not formatted: a code holding "%1" must stay as it is, or the
    // ordinal read back for the signature line is not the invoice's.
    const QChar slash(QLatin1Char('/'));
    // Store "ab", document 41 of 2024 and device "cd" give "ab/41/2024/cd". The order matters:
    // signatureLine() takes the second part as the ordinal, and readBack() finds the invoice by
    // the whole text, so it needs the same store and device codes as at the sale.
    fiscal->setNumber(m_store + slash + QString::number(document->number()) + slash
                      + QStringLiteral("%1").arg(document->issueDate().date().year(), 4, 10, QLatin1Char('0'))
                      + slash + m_device);
}

Fiscalizer::Receipt VostranaFiscalizer::findReceipt(Document *document, const QString &reference,
                                                    const QDateTime &since)
{
    // Capturing by reference is enough because this frame stays alive while awaitAnswer() waits.
    return awaitAnswer<Receipt>([&](QObject *context, const std::function<void(Receipt)> &done) {
        readBack(document, reference, since, context, done);
    });
}

void VostranaFiscalizer::readBack(Document *document, const QString &, const QDateTime &, QObject *context,
                                  const std::function<void(Receipt)> &done)
{
    // The invoice's fiscal number and IIC follow from the document and the
    // seller's codes alone: the central server that registered the invoice
    // keeps it under that number.
    fillSeller(document);
    Fiscal *fiscal = document->fiscal();
    const double total = document->total();
    fiscal->setAmount(total);
    QString iic;
    Cipher *holder = Cipher::instance();
    // The recomputed IIC can match only if the certificate gives the same signature for the same
    // line. When it stays empty, registeredAmong() goes by the number alone.
    if (holder && holder->isValid() && qAbs(total) > 1e-12) {
        const QString line = signatureLine(fiscal);
        if (!line.isEmpty())
            iic = latin1UpToZero(signMessage(line.toUtf8()));
    }
    // Cleared after the signing and before the request, because the callback takes any text in
    // lastError as a failed look-up; a leftover one would turn a good answer into ReceiptUnknown.
    setLastError(QString());
    Sync *sync = Sync::instance();
    const QPointer<Document> asked(document);
    sync->request(fiscalRecordsRequest(QJsonObject{{"number", fiscal->number()}}), context,
                  [this, sync, asked, iic, done](const QJsonObject &answer) {
                      const QJsonArray rows = fiscalRecords(answer, sync->lastError());
                      if (!asked) {
                          documentGone();
                          done(ReceiptUnknown);
                          return;
                      }
                      // A failed exchange does not prove that the invoice is absent, so it gives
                      // ReceiptUnknown; ReceiptNotIssued needs an answer without an error.
                      done(lastError().isEmpty() ? registeredAmong(asked, rows, iic) : ReceiptUnknown);
                  });
}

Fiscalizer::Receipt VostranaFiscalizer::registeredAmong(Document *document, const QJsonArray &rows, const QString &iic)
{
    Fiscal *fiscal = document->fiscal();
    const double total = document->total();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        // The number is compared again although the request filters by it, so a row of another
        // invoice is never taken over.
        if (row.value(QStringLiteral("number")).toString() != fiscal->number())
            continue;
        const QString signature = row.value(QStringLiteral("signature")).toString();
        // With a local IIC, a row of the same number but another signature is passed over and the
        // search goes on.
        if (!iic.isEmpty() && signature != iic)
            continue;
        // Without a local IIC this takes the server's signature over, and the link is then built
        // from it.
        fiscal->setSignature(signature);
        fiscal->setUrl(verificationLink(signature, fiscal, total));
        // A column missing from the row leaves the present value alone instead of blanking it.
        if (row.contains(QStringLiteral("code")))
            fiscal->setCode(row.value(QStringLiteral("code")).toString());
        if (row.contains(QStringLiteral("fiscal_date")))
            fiscal->setFiscalDate(QDateTime::fromString(row.value(QStringLiteral("fiscal_date")).toString(), Qt::ISODate));
        document->setFiscalId(document->id());
        return ReceiptIssued;
    }
    // ReceiptNotIssued also comes with a text in lastError, so callers must go by the result and
    // not by the text.
    setLastError(tr("Centralni server nema registrovan račun %1").arg(fiscal->number()));
    return ReceiptNotIssued;
}

bool VostranaFiscalizer::askLateReason(Fiscal *fiscal)
{
    DelayReasonModel model;
    ModelSelectDialog dialog;
    dialog.setWindowTitle(tr("Odaberi razlog za naknadnu fiskalizaciju"));
    dialog.setModel(&model, 0);
    // exec() runs a nested event loop, during which the same document can be handed over again;
    // its entry in m_inProgress is already set by then.
    dialog.exec();
    const QModelIndex index = dialog.property("index").toModelIndex();
    // A dialog left without a choice gives an invalid index, with row and column -1 and no model.
    // The caller then stops the fiscalization.
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return false;
    // Column 0 is read whichever column was picked, so only the row of the choice matters.
    const QString code = model.data(model.index(index.row(), 0), Qt::EditRole).toString();
    qDebug().noquote() << logName() << "Odabran razlog naknadne isporuke " << code;
    fiscal->setSubsequent(code);
    return true;
}

QString VostranaFiscalizer::signatureLine(Fiscal *f)
{
    if (!f)
        return QString();
    if (f->company().isEmpty()) {
        qWarning().noquote() << logName() << "Nedostaje PIB za kreiranje potpisa";
        return QString();
    }
    const QString number = f->number();
    if (number.isEmpty()) {
        qWarning().noquote() << logName() << "Nedostaje broj računa za kreiranje potpisa";
        return QString();
    }
    // "ab/41/2024/cd" gives "41"; a number without slashes is used whole. This relies on a store
    // code that holds no slash, as one would shift the parts.
    const QString ordinal = number.contains(QLatin1Char('/')) ? number.section(QLatin1Char('/'), 1, 1) : number;
    if (f->store().isEmpty() || f->device().isEmpty() || f->software().isEmpty()) {
        qWarning().noquote() << logName() << "Nedostaje fiskalni kod radnje za kreiranje potpisa";
        return QString();
    }
    // The order of the fields, the separator and the text form of each value are all part of what
    // is signed: a change to any of them gives another IIC, and readBack() would no longer match
    // invoices signed before.
    const QString line = QStringList{f->company(), dtString(f->issueDate()), ordinal, f->store(), f->device(),
                                     f->software(), EFIService::amountText(f->amount(), 2)}
                             .join(QLatin1Char('|'));
    qDebug().noquote() << logName() << "Generisan tekst za potpis " << line;
    return line;
}

QByteArray VostranaFiscalizer::signMessage(QByteArray data)
{
    Cipher *holder = Cipher::instance();
    if (holder && holder->isValid()) {
        const QByteArray signature = holder->signMessage(data);
        if (signature.isEmpty()) {
            // The MD5 of nothing is no IIC.
            setLastError(tr("Potpis sertifikatom je prazan: ") + holder->lastError());
            return QByteArray();
        }
        // The digest is 16 bytes whatever the signature's length, so the IIC has 32 lowercase hex
        // digits.
        return QCryptographicHash::hash(signature, QCryptographicHash::Md5).toHex();
    }
    // Without a valid local certificate the central server signs; its text is returned as it came,
    // with no hashing here.
    return signMessageJob(data);
}

QByteArray VostranaFiscalizer::signMessageJob(QByteArray data)
{
    setLastError(QString());
    statusIcon()->clock();
    Job *job = Job::create(tr("Potpisivanje poruke"));
    job->setTotal(1);

    Sync *sync = Sync::instance();
    QJsonObject request = sync->jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("signature"));
    // An empty message is sent as JSON null and not as an empty string.
    request.insert(QStringLiteral("message"), data.isEmpty() ? QJsonValue() : QJsonValue(QString::fromUtf8(data)));
    const QJsonObject answer = sync->request(request);
    QString result;
    if (answer.isEmpty()) {
        statusIcon()->error();
    } else {
        // An answer without a "signature" string gives an empty result, the same as no answer at
        // all, so callers test only for emptiness.
        result = answer.value(QStringLiteral("signature")).toString();
        if (result.isEmpty())
            statusIcon()->error();
        else
            statusIcon()->success();
    }
    job->setCompleted(1);
    job->finish();
    return result.toUtf8();
}

QString VostranaFiscalizer::verificationLink(const QString &iic, const Fiscal *fiscal, double total) const
{
    // Tax number and creation time come from the fiscal row, so fillSeller() must have run. The
    // total is formatted by the same call as in signatureLine(), which keeps the price in the link
    // equal to the signed amount.
    return m_verifyUrl + QStringLiteral("?iic=") + iic + QStringLiteral("&tin=") + fiscal->company()
        + QStringLiteral("&crtd=") + EFIService::dtString(fiscal->issueDate()) + QStringLiteral("&prc=")
        + EFIService::amountText(total, 2);
}

PaymentType *VostranaFiscalizer::paymentType(QString type)
{
    // Only these two names are mapped; any other gives a null pointer, which the caller has to
    // check.
    if (type == QLatin1String("BANKNOTE"))
        return PaymentTypeModel::instance()->findByFiscalType(0);
    if (type == QLatin1String("CARD"))
        return PaymentTypeModel::instance()->findByFiscalType(3);
    return nullptr;
}

void VostranaFiscalizer::verifySignatureForm()
{
    FiscalSignatureForm form;
    form.setFiscalizer(this);
    form.exec();
}

void VostranaFiscalizer::sumReport(QDateTime dtStart, QDateTime dtStop)
{
    const QList<QObject *> printers = Object::objectsOfClass(QStringLiteral("EFIThermalPrinter"));
    // The report needs exactly one printer object: with none, or with two to choose between,
    // nothing is printed.
    if (printers.size() != 1) {
        qCritical().noquote() << logName() << "Nije projadjen objekat klase EFIThermalPrinter ";
        return;
    }
    // The call goes by name through the meta-object system, so it returns false when the object
    // has no invokable sumReport taking two QDateTime values.
    if (!QMetaObject::invokeMethod(printers.first(), "sumReport", Q_ARG(QDateTime, dtStart), Q_ARG(QDateTime, dtStop)))
        qCritical().noquote() << logName() << "EFIThermalPrinter ne štampa sumarni izvještaj";
}

void VostranaFiscalizer::fiscalizeDocumentJob(Document *document)
{
    awaitAnswer<bool>([&](QObject *context, const std::function<void(bool)> &done) {
        // The true only ends the wait and says nothing of the outcome, which lies in the document
        // and lastError. Preparation, busy flag and the duplicate check are skipped here, so the
        // document is sent as it stands.
        sendDocument(document, context, [done] { done(true); });
    });
}

void VostranaFiscalizer::sendDocument(Document *document, QObject *context, const std::function<void()> &done)
{
    Sync *sync = Sync::instance();
    QJsonObject request = sync->jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("fiscalize"));
    // The document is serialized now; changes made to it while the answer is awaited are not part
    // of the request.
    request.insert(QStringLiteral("document"), document->toJson());
    const QPointer<Document> sent(document);
    sync->request(request, context, [this, sync, sent, done](const QJsonObject &answer) {
        if (!sent)
            documentGone();
        else
            takeAnswer(sent, answer, sync->lastError());
        // Runs for a vanished document and a failed exchange too, since handOver() releases the
        // document in this callback.
        done();
    });
}

void VostranaFiscalizer::documentGone()
{
    setLastError(tr("Dokument nije više dostupan, odgovor na fiskalizaciju nije upisan"));
    statusIcon()->error();
}

void VostranaFiscalizer::takeAnswer(Document *document, const QJsonObject &answer, const QString &transportError)
{
    // No answer leaves the document unchanged and unsaved.
    if (answer.isEmpty()) {
        setLastError(tr("Greška fiskalizacije: ") + transportError);
        statusIcon()->error();
        return;
    }
    bool failed = false;
    const QJsonObject documentObject = answer.value(QStringLiteral("document")).toObject();
    // An error here does not end the method: whatever columns the answer brings are still applied.
    // The three error checks run from the outer level inwards and back to the document, and the
    // last one that finds an error leaves its text in lastError.
    if (answer.contains(QStringLiteral("error"))) {
        setLastError(tr("Greška fiskalizacije: ") + errorText(answer.value(QStringLiteral("error"))));
        failed = true;
    }
    // Column values only, never the row's id, status or type, and never a
    // number, fiscal id or date the document already has.
    ReplyColumns::apply(document, documentObject, QStringLiteral("document"));
    if (documentObject.contains(QStringLiteral("fiscal"))) {
        const QJsonObject fiscalObject = documentObject.value(QStringLiteral("fiscal")).toObject();
        // Applied before the error check, so the server's values reach the fiscal row even when it
        // reports a failure.
        document->fiscal()->fromJson(fiscalObject);
        if (fiscalObject.contains(QStringLiteral("error"))) {
            setLastError(tr("Greška fiskalizacije: ") + errorText(fiscalObject.value(QStringLiteral("error"))));
            failed = true;
        } else {
            // A document with id 0 is saved first, so that the fiscal id is taken from the id
            // after that save and not from 0.
            if (document->id() == 0)
                document->dbSave();
            document->setFiscalId(document->id());
        }
    }
    if (documentObject.contains(QStringLiteral("error"))) {
        // The document's error is an object with a "text" member, unlike the two above, which are
        // read as plain strings.
        const QJsonValue text = documentObject.value(QStringLiteral("error")).toObject().value(QStringLiteral("text"));
        setLastError(tr("Greška fiskalizacije: ") + errorText(text));
        failed = true;
    }
    // Also reached after a failure, so the values that did arrive are kept.
    document->dbSave();
    if (answer.contains(QStringLiteral("request")))
        qDebug().noquote() << logName() << "XML Request: " << answer.value(QStringLiteral("request")).toString();
    if (failed)
        statusIcon()->error();
    else
        statusIcon()->success();
}

QJsonArray VostranaFiscalizer::checkVostranaFiscal(QJsonObject filter)
{
    Sync *sync = Sync::instance();
    const QJsonObject answer = sync->request(fiscalRecordsRequest(filter));
    return fiscalRecords(answer, sync->lastError());
}

QJsonObject VostranaFiscalizer::fiscalRecordsRequest(const QJsonObject &filter)
{
    QJsonObject request = Sync::instance()->jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("pull"));
    request.insert(QStringLiteral("fiscal"), filter);
    return request;
}

QJsonArray VostranaFiscalizer::fiscalRecords(const QJsonObject &answer, const QString &transportError)
{
    // lastError is written here on failure and never cleared. A caller that reads success from an
    // empty text must clear it beforehand, as readBack() does.
    if (answer.isEmpty()) {
        setLastError(tr("Greška sinhronizacije: ") + transportError);
        return QJsonArray();
    }
    if (answer.contains(QStringLiteral("error"))) {
        const QJsonValue error = answer.value(QStringLiteral("error"));
        QString text = errorText(error);
        // The error may be a plain string or an object with "text"; the object is tried only when
        // the string form gave nothing.
        if (text.isEmpty() && error.isObject())
            text = error.toObject().value(QStringLiteral("text")).toString();
        setLastError(tr("Greška sinhronizacije: ") + text);
    }
    const QJsonValue rows = answer.value(QStringLiteral("fiscal"));
    // Rows sent along with an error are still returned; a missing or non-array "fiscal" counts as
    // no rows.
    return rows.isArray() ? rows.toArray() : QJsonArray();
}

QJsonObject VostranaFiscalizer::checkTaxPortal(QString ikof)
{
    return checkTaxPortal(ikof, TimeSource::now());
}

QJsonObject VostranaFiscalizer::checkTaxPortal(QString ikof, QDateTime dt)
{
    const QString url = EFIService::verificationServiceUrl(m_verifyUrl);
    Job *job = Job::create(QStringLiteral("Sync request\n") + url);
    job->setTotal(1);

    QUrlQuery form;
    form.addQueryItem(QStringLiteral("iic"), ikof);
    form.addQueryItem(QStringLiteral("tin"), m_company);
    form.addQueryItem(QStringLiteral("dateTimeCreated"), dtString(dt));
    // A form body reads "+" as a blank: the offset's sign must be escaped.
    QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8();
    // Done on the encoded text, where a sign still standing as "+" comes from a value: "+02:00"
    // goes out as "%2B02:00".
    body.replace('+', "%2B");

    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    if (!m_verifyPeer) {
        QSslConfiguration tls = request.sslConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        request.setSslConfiguration(tls);
    }
    QNetworkReply *reply = manager.post(request, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool timedOut = false;
    // A reply already finished will not emit finished() again, so entering the loop would only
    // wait out the whole timeout.
    if (reply->error() == QNetworkReply::NoError && !reply->isFinished()) {
        qDebug().noquote() << logName() << "waiting response...";
        timer.start(m_timeout);
        loop.exec();
        // Either signal ends the loop, so the reply's own state tells which one it was. A reply
        // still open means the timer fired, and it is aborted.
        if (!reply->isFinished()) {
            timedOut = true;
            reply->abort();
        }
    } else {
        qCritical().noquote() << logName() << "Reply finished before event loop";
    }
    // abort() closes the reply, so after a time-out an empty array stands in for its content.
    const QByteArray answer = timedOut ? QByteArray() : reply->readAll();
    reply->deleteLater();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &parseError);
    // The time-out is tested first because the empty array also fails to parse, and a JSON error
    // would hide the real cause.
    if (timedOut)
        setLastError(tr("Servis za provjeru računa nije odgovorio u roku od %1 ms").arg(m_timeout));
    else if (parseError.error != QJsonParseError::NoError) {
        setLastError(QStringLiteral("JSON parse error:\r\n") + parseError.errorString());
        qDebug().noquote() << logName() << "Response: " << answer;
    }
    if (document.isObject()) {
        const QJsonObject object = document.object();
        if (object.contains(QStringLiteral("error")))
            setLastError(object.value(QStringLiteral("error")).toObject().value(QStringLiteral("text")).toString());
    } else if (document.isNull()) {
        const QString text = tr("Primljeni dokument nije u očekivanom formatu (JSON) ");
        // For an unreadable answer this replaces the parser's message with the general one; after
        // a time-out the text set above is kept and also goes to the job.
        if (!timedOut)
            setLastError(text);
        job->setLastError(timedOut ? lastError() : text);
        job->setErrorCount(1);
        qDebug().noquote() << logName() << "Json dokument\r\n" << answer;
    }
    job->setCompleted(1);
    job->finish();
    // Gives an empty object unless the document is a JSON object. An object carrying "error" is
    // returned whole, with its text in lastError as well.
    return document.object();
}
