/*
 * Turns a completed document into an invoice signed by the sales data controller, and stores the
 * answer. handOver() asks for a fresh status, lets initialize() obtain whatever is still lacking
 * (environment, status, accepted PIN), then posts the invoice. The reply goes to the journal
 * first, then into the document and its fiscal row, then to the database. Progress between
 * asynchronous answers lives in three member flags, which the blocking slots set through the same
 * take functions. After an interrupted sale, findReceipt() rebuilds the same fields from the
 * journal instead of posting again.
 */
#include "RSFiscalizer.h"

#include "AwaitAnswer.h"
#include "Document.h"
#include "Fiscal.h"
#include "Job.h"
#include "SdcExchange.h"
#include "SdcInvoiceReply.h"
#include "SdcInvoiceRequest.h"
#include "SdcJournal.h"
#include "SdcPinCode.h"
#include "TaxRateTable.h"
#include "TimeSource.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>

#include <memory>

RSFiscalizer::RSFiscalizer(QObject *parent)
    : Fiscalizer(parent)
    , m_exchange(std::make_unique<SdcExchange>(this))
{
    // Keys are single UTF-16 characters, so look-alike letters are separate entries: Latin A
    // (0x0041) gives the name starting with "11", Cyrillic А (0x0410) the one starting with "13".
    // Retyping a key in the other alphabet would silently select another name.
    const QString advance = QStringLiteral(": A") + QStringLiteral("ванс");
    m_advanceNames.insert(QChar(0x0416), QStringLiteral("10") + advance); // Ж
    m_advanceNames.insert(QLatin1Char('A'), QStringLiteral("11") + advance);
    m_advanceNames.insert(QLatin1Char('B'), QStringLiteral("12") + advance);
    m_advanceNames.insert(QLatin1Char('N'), QStringLiteral("13") + advance);
    m_advanceNames.insert(QChar(0x0402), QStringLiteral("10") + advance); // Ђ
    m_advanceNames.insert(QChar(0x0415), QStringLiteral("11") + advance); // Cyrillic Е
    m_advanceNames.insert(QChar(0x0413), QStringLiteral("12") + advance); // Г
    m_advanceNames.insert(QChar(0x0410), QStringLiteral("13") + advance); // Cyrillic А

    // A fresh Serbian installation takes the Cyrillic translation from its
    // next start on.
    QSettings settings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat);
    qDebug() << objectName() << settings.fileName();
    // Only a missing key is written, so a locale already chosen survives every start. m_language
    // still has its default from the header here, because properties can be set only after
    // construction.
    if (!settings.contains(QStringLiteral("application/locale")))
        settings.setValue(QStringLiteral("application/locale"), m_language);
}

RSFiscalizer::~RSFiscalizer() = default;

// The setters return early on an equal value, so the change signal fires only for a real change
// and a two-way binding cannot loop.
void RSFiscalizer::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
}

void RSFiscalizer::setPin(const QString &pin)
{
    if (m_pin == pin)
        return;
    m_pin = pin;
    emit pinChanged();
}

void RSFiscalizer::setVersion(const QString &version)
{
    if (m_version == version)
        return;
    m_version = version;
    emit versionChanged();
}

void RSFiscalizer::setLanguage(const QString &language)
{
    if (m_language == language)
        return;
    m_language = language;
    emit languageChanged();
}

// The exchange holds the only copy of the timeout; this component keeps none that could drift from
// the value in use.
int RSFiscalizer::timeout() const
{
    return m_exchange->timeout();
}

void RSFiscalizer::setTimeout(int msecs)
{
    if (m_exchange->timeout() == msecs)
        return;
    m_exchange->setTimeout(msecs);
    emit timeoutChanged();
}

// The controller keeps the cash and the reports itself: nothing to do here.
void RSFiscalizer::deposit(double amount)
{
    Q_UNUSED(amount)
}

void RSFiscalizer::withdraw(double amount)
{
    Q_UNUSED(amount)
}

void RSFiscalizer::openDrawer()
{
}

void RSFiscalizer::sumReport(QDateTime dtStart, QDateTime dtStop)
{
    Q_UNUSED(dtStart)
    Q_UNUSED(dtStop)
}

// Blocks until the controller answers. The two times are stamped separately: when the sent time is
// later than the success time, the latest attempt has failed or is still waiting.
void RSFiscalizer::getAttention()
{
    m_attentionSent = TimeSource::now();
    const SdcExchange::Reply reply = m_exchange->get(m_url, QStringLiteral("attention"));
    if (!reply.ok) {
        setLastError(QStringLiteral("No atention ") + reply.errorText);
        return;
    }
    m_attentionSucceeded = TimeSource::now();
    qDebug() << "Atention: " << m_attentionSucceeded;
}

// Parses an answer in three checks: valid JSON, an object at the top level, and no "error" member.
// The target is assigned only after all three pass, so on false the caller's object is unchanged
// and lastError has been set.
bool RSFiscalizer::readObject(const QByteArray &body, QJsonObject *object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        setLastError(tr("Primljeni dokument nije u očekivanom formatu (JSON) "));
        qDebug() << "Json dokument\r\n" << body;
        return false;
    }
    const QJsonObject answer = document.object();
    if (answer.contains(QStringLiteral("error"))) {
        // An error answer is still well-formed JSON; its reason is taken from error.text, so
        // {"error":{"text":"X"}} leaves "X" in lastError.
        setLastError(answer.value(QStringLiteral("error")).toObject().value(QStringLiteral("text")).toString());
        return false;
    }
    *object = answer;
    return true;
}

void RSFiscalizer::getStatus()
{
    takeStatus(m_exchange->get(m_url, QStringLiteral("status")));
}

// Shared by the blocking getStatus() and the asynchronous steps of initialize(). On failure the
// previous m_status and the flags stay as they were; initialize() detects the failure by
// m_statusReceived still being false.
void RSFiscalizer::takeStatus(const SdcExchange::Reply &reply)
{
    if (!reply.ok) {
        setLastError(QStringLiteral("No status ") + reply.errorText);
        return;
    }
    QJsonObject status;
    if (!readObject(reply.body, &status))
        return;
    m_status = status;
    qDebug() << "Status received: \n" << QJsonDocument(status).toJson(QJsonDocument::Indented).constData();
    m_statusReceived = true;
    enterTaxRates(status);
    // The controller decides whether the PIN counts as accepted: isPinRequired true withdraws an
    // earlier acceptance, for instance after the card was locked again, and false makes asking
    // unnecessary. If the member is absent, the earlier state stands.
    if (status.contains(QStringLiteral("isPinRequired")))
        m_pinAccepted = !status.value(QStringLiteral("isPinRequired")).toBool();
    if (status.value(QStringLiteral("auditRequired")).toBool())
        qCritical() << objectName() << "AUDIT REQUIRED";
}

// Flattens categories and their rates into the shared table that the invoice builder is given
// later, so this must run before a document is built. A status without taxCategories leaves the
// table untouched.
void RSFiscalizer::enterTaxRates(const QJsonObject &status)
{
    const QJsonObject rates = status.value(QStringLiteral("currentTaxRates")).toObject();
    if (!rates.contains(QStringLiteral("taxCategories")))
        return;
    TaxRateTable *table = TaxRateTable::shared();
    for (const QJsonValue &categoryValue : rates.value(QStringLiteral("taxCategories")).toArray()) {
        const QJsonObject category = categoryValue.toObject();
        // The controller sends the category type as a number; shown as such.
        const QString type = category.value(QStringLiteral("categoryType")).toVariant().toString();
        const QString name = category.value(QStringLiteral("name")).toString();
        for (const QJsonValue &rateValue : category.value(QStringLiteral("taxRates")).toArray()) {
            const QJsonObject rate = rateValue.toObject();
            const QString label = rate.value(QStringLiteral("label")).toString();
            const double percent = rate.value(QStringLiteral("rate")).toDouble();
            qDebug() << type << name << label << percent;
            // The group number is the UTF-16 code of the label's first character: "A" becomes 65
            // and "Ж" (0x0416) becomes 1046. An empty label becomes 0, which also avoids reading
            // at(0) of an empty string.
            const int group = label.isEmpty() ? 0 : label.at(0).unicode();
            table->insert(group, percent, name + QStringLiteral(" (") + type + QLatin1Char(')'));
        }
    }
}

// The rates arrive inside the status answer, so asking for them refreshes the whole status,
// including whether a PIN is required.
void RSFiscalizer::getTaxRates()
{
    getStatus();
}

void RSFiscalizer::getEnvironment()
{
    takeEnvironment(m_exchange->get(m_url, QStringLiteral("environment-parameters")));
}

// Counterpart of takeStatus() for the environment. m_environmentReceived is set last and never
// cleared, so after one success initialize() skips this request for the life of the component.
void RSFiscalizer::takeEnvironment(const SdcExchange::Reply &reply)
{
    if (!reply.ok) {
        // Without its parameters the controller is not ready: say why.
        setLastError(QStringLiteral("No environment ") + reply.errorText);
        return;
    }
    QJsonObject environment;
    if (!readObject(reply.body, &environment))
        return;
    m_environment = environment;
    qDebug() << "Environment received: \n"
             << QJsonDocument(environment).toJson(QJsonDocument::Indented).constData();
    m_environmentReceived = true;
}

void RSFiscalizer::verifyPin()
{
    // The PIN travels only in this body and is never logged.
    takePinAnswer(m_exchange->post(m_url, QStringLiteral("pin"), m_pin.toUtf8(), m_language));
}

// Sets m_pinAccepted only for an accepting code. A failed exchange and a refusal both leave the
// flag as it was, with the reason in lastError, which askPin() shows at the next prompt.
void RSFiscalizer::takePinAnswer(const SdcExchange::Reply &reply)
{
    if (!reply.ok) {
        setLastError(QStringLiteral("Verify PIN error ") + reply.errorText);
        return;
    }
    const QString code = SdcPinCode::fromReply(reply.body);
    if (SdcPinCode::isAccepted(code)) {
        m_pinAccepted = true;
        return;
    }
    setLastError(SdcPinCode::refusal(code));
}

// Runs a modal dialog and blocks until it is closed. An empty result covers a cancelled dialog, a
// confirmed blank field and a run without QApplication, where no widget may be created;
// initialize() treats them all as no PIN entered.
QString RSFiscalizer::askPin()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QString();
    QInputDialog dialog;
    dialog.setObjectName(QStringLiteral("pinDialog"));
    dialog.setWindowTitle(QStringLiteral("PIN"));
    QString label = QStringLiteral("Unesite PIN za pamentu karticu");
    if (!lastError().isEmpty())
        label += QLatin1Char('\n') + lastError();
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    // The PIN is a secret: echoed as dots, like a password.
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("Potvrdi PIN"));
    dialog.setCancelButtonText(QStringLiteral("Odustani"));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

// Gives the callback form below a plain return value for callers that need the outcome at once.
bool RSFiscalizer::initialize()
{
    return awaitAnswer<bool>([this](QObject *context, const std::function<void(bool)> &done) {
        initialize(context, done);
    });
}

// A state machine driven by the flags: each call starts at most one request and returns, and its
// answer calls again. On a fresh start with a locked card the order is environment, status, PIN,
// then done(true). A step repeats only after its flag has changed or, for the PIN, after new input
// is needed; otherwise done(false) ends the chain.
void RSFiscalizer::initialize(QObject *context, const std::function<void(bool)> &done)
{
    // Each step asks the controller and comes back here with its answer,
    // until the controller is ready or a step failed.
    const auto again = [this, context, done] { initialize(context, done); };
    if (!m_environmentReceived) {
        m_exchange->get(m_url, QStringLiteral("environment-parameters"), context,
                        [this, again, done](const SdcExchange::Reply &reply) {
                            takeEnvironment(reply);
                            if (m_environmentReceived)
                                again();
                            else
                                done(false);
                        });
        return;
    }
    if (!m_statusReceived) {
        m_exchange->get(m_url, QStringLiteral("status"), context, [this, again, done](const SdcExchange::Reply &reply) {
            takeStatus(reply);
            if (m_statusReceived)
                again();
            else
                done(false);
        });
        return;
    }
    if (!m_pinAccepted) {
        // A PIN already configured or typed earlier is reused, so the operator is asked only when
        // none is held. Going through setPin() keeps pinChanged in step with what was typed.
        if (m_pin.isEmpty())
            setPin(askPin());
        if (m_pin.isEmpty()) {
            setLastError(QStringLiteral("Nije unesen PIN"));
            done(false);
            return;
        }
        // The PIN travels only in this body and is never logged. Refused,
        // it is asked again, with the controller's reason under the prompt.
        m_exchange->post(m_url, QStringLiteral("pin"), m_pin.toUtf8(), m_language, context,
                         [this, again](const SdcExchange::Reply &reply) {
                             takePinAnswer(reply);
                             // The PIN must be emptied before going on: otherwise the next pass
                             // would find it still set and post the same refused PIN over and
                             // over. With it empty the operator is asked, and cancelling is the
                             // way out of the loop.
                             if (!m_pinAccepted)
                                 setPin(QString());
                             again();
                         });
        return;
    }
    qInfo() << objectName() << "inicijalizovan";
    done(true);
}

void RSFiscalizer::fiscalize(Document *document)
{
    awaitHandOver(document);
}

// Starts the hand-over and returns before the controller has answered. Each path, including a null
// document and a failed initialization, calls answer, so the waiting caller is always released.
void RSFiscalizer::handOver(Document *document, QObject *context, const std::function<void(bool)> &done)
{
    const std::function<void()> answer = handOverEnd(context, done);
    // Clearing the flag makes initialize() fetch the status again for each document, so that tax
    // rates and the need for a PIN are current when the invoice is built. The environment is not
    // asked again.
    m_statusReceived = false;
    // A message left by an earlier document must not be read as the outcome of this one.
    setLastError(QString());
    if (!document) {
        answer();
        return;
    }
    // The controller's steps may take as long as the operator needs to type a PIN. The QPointer
    // becomes null if the document is destroyed meanwhile, where a raw pointer would dangle.
    const QPointer<Document> handed(document);
    // The controller's steps go on with this fiscalizer, whoever asked.
    initialize(this, [this, handed, answer](bool ready) {
        if (!ready) {
            qCritical() << objectName() << "nije inicijalizovan";
            answer();
            return;
        }
        // Let go while the controller was asked: nothing is sent for it.
        if (!handed) {
            answer();
            return;
        }
        sendInvoice(handed, answer);
    });
}

// Builds the request, posts it and leaves the reply to takeInvoiceReply(). The job counts one unit
// of work, and it is finished before answer runs, both when building fails and when a reply has
// been handled.
void RSFiscalizer::sendInvoice(Document *document, const std::function<void()> &answer)
{
    Job *job = Job::create(QStringLiteral("Fiskalizacija dokumenta"));
    job->setTotal(1);
    // Records one failure both in lastError and in the job, then finishes the job. It captures by
    // value because it is copied into the reply callback and runs after this method has returned.
    auto fail = [this, job](const QString &reason) {
        setLastError(reason);
        job->setErrorCount(job->errorCount() + 1);
        job->setLastError(reason);
        job->finish();
    };

    SdcInvoiceRequest builder(m_version, m_advanceNames, TaxRateTable::shared());
    if (!builder.build(document)) {
        for (const QString &error : builder.errors()) {
            job->setErrorCount(job->errorCount() + 1);
            job->setLastError(error);
        }
        // A refusal of the whole document is the fiscalizer's error too;
        // item errors stay in the job, where the operator sees them.
        if (!builder.refusal().isEmpty())
            setLastError(builder.refusal());
        job->finish();
        answer();
        return;
    }
    const QJsonObject request = builder.request();
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Indented);
    qDebug().noquote() << objectName() << "Request \n:" << QString::fromUtf8(body);

    // What the reply callback needs must outlive this call: a guarded pointer for the document,
    // its id in case the document goes, and a shared copy of the builder, since the local one is
    // destroyed on return.
    const QPointer<Document> sent(document);
    const int documentId = document->id();
    const auto invoice = std::make_shared<SdcInvoiceRequest>(builder);
    m_exchange->post(m_url, QStringLiteral("invoices"), body, m_language, this,
                     [this, sent, documentId, invoice, request, job, fail, answer](const SdcExchange::Reply &answered) {
        // When no answer arrived, status 0 is passed in place of an HTTP status, together with the
        // exchange's error text.
        const SdcInvoiceReply reply =
            SdcInvoiceReply::read(answered.body, answered.answered ? answered.status : 0, answered.errorText);
        qInfo().noquote() << objectName() << "Response \n:"
                          << QString::fromUtf8(QJsonDocument(reply.object()).toJson(QJsonDocument::Indented));
        takeInvoiceReply(sent, documentId, reply, *invoice, request.value(QStringLiteral("cashier")).toString(), job,
                         fail);
        answer();
    });
}

// The order matters: check acceptance, file the journal, then touch the document. Once the
// controller has signed, the journal entry is what findReceipt() can recover from, so it is
// written before the steps that can still fail. Each failure leaves through fail and returns; only
// the full path marks the job completed.
void RSFiscalizer::takeInvoiceReply(Document *document, int documentId, const SdcInvoiceReply &reply,
                                    const SdcInvoiceRequest &builder, const QString &cashier, Job *job,
                                    const std::function<void(const QString &)> &fail)
{
    if (!reply.isAccepted()) {
        fail(reply.refusal());
        return;
    }
    // The receipt is printed from its journal: without one the sale is not
    // reported as done. The journal names the document, so that a sale
    // left under way by a stopped program finds its answer there. One that
    // went while the controller signed is filed all the same, under the id
    // it had.
    SdcJournal journal;
    // The id is added to a copy of the controller's answer; findReceipt() later looks the file up
    // by it. The reply itself stays unchanged for applyReply().
    QJsonObject filed = reply.object();
    filed.insert(QStringLiteral("documentId"), documentId);
    if (journal.write(filed, reply.totalCounter()).isEmpty()) {
        fail(QStringLiteral("Žurnal računa %1 nije zapisan: %2").arg(reply.invoiceNumber(), journal.errorString()));
        return;
    }
    if (!document) {
        fail(QStringLiteral("Fiskalizovani račun %1 nije upisan: dokument %2 nije više dostupan")
                 .arg(reply.invoiceNumber())
                 .arg(documentId));
        return;
    }
    applyReply(document, reply, builder, cashier);
    if (!document->dbSave()) {
        // The controller has signed it: the operator must know that the
        // signed invoice is not stored.
        const QString reason = document->lastError();
        fail(QStringLiteral("Fiskalizovani račun %1 nije sačuvan").arg(reply.invoiceNumber())
             + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        return;
    }
    job->setCompleted(1);
    job->finish();
}

// Copies the answer into the document and its fiscal row without saving. A live sale and a
// recovered one both pass here, so a field added here reaches both; takeInvoiceReply() saves
// afterwards, findReceipt() does not.
void RSFiscalizer::applyReply(Document *document, const SdcInvoiceReply &reply, const SdcInvoiceRequest &builder,
                              const QString &cashier)
{
    Fiscal *fiscal = document->fiscal();
    fiscal->setAmount(document->total());
    fiscal->setUrl(reply.verificationUrl());
    fiscal->setIssueDate(reply.sdcDateTime());
    // Read back from the row, so both dates are the controller's time; it must follow
    // setIssueDate().
    fiscal->setFiscalDate(fiscal->issueDate());
    fiscal->setCompany(reply.tin());
    fiscal->setStore(reply.locationName());
    fiscal->setDevice(reply.mrc());
    fiscal->setSoftware(m_version);
    // Two numbers are kept apart: the signature takes the invoice number the controller gave, the
    // code takes the one from our own request.
    fiscal->setSignature(reply.invoiceNumber());
    fiscal->setCode(builder.invoiceNumber());
    fiscal->setNumber(reply.invoiceCounter());
    fiscal->setUser(cashier);
    fiscal->setSubsequent(builder.referencedName());
    fiscal->setInvoiceType(reply.invoiceCounterExtension());

    document->setFiscalId(reply.totalCounter());
    document->setIssueDate(fiscal->issueDate());
    document->setCode(reply.invoiceNumber());
    // The document is numbered by the counter of its transaction type, while the fiscal row above
    // takes the invoice counter.
    document->setNumber(reply.transactionTypeCounter());
}

// Looks for a filed answer without contacting the controller; the reference argument is unused.
// With a sale begun at 12:00:00 the search starts from 11:50:00. ReceiptIssued means the document
// has been filled in memory; in any doubt the result is ReceiptUnknown.
Fiscalizer::Receipt RSFiscalizer::findReceipt(Document *document, const QString &, const QDateTime &since)
{
    setLastError(QString());
    // Answers filed from a little before the sale began (file times and
    // the database's may differ by the clock's steps).
    const QString path = SdcJournal::findDocument(document->id(), since.addSecs(-600));
    if (path.isEmpty()) {
        // The controller may have signed an invoice whose answer never
        // reached the journal: no journal is no proof that none was made.
        setLastError(QStringLiteral("Žurnal nema odgovor kontrolera za dokument %1").arg(document->id()));
        return ReceiptUnknown;
    }
    // A file that cannot be opened is read as an empty body.
    QFile file(path);
    // A filed answer carries no HTTP status of its own: it is read as a
    // delivered one, so its body alone must show a signed invoice.
    const SdcInvoiceReply reply = SdcInvoiceReply::read(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(),
                                                        200, QString());
    // The request is built again only to regain what the controller's answer is not asked for: our
    // invoice number, the referenced name and the cashier. Nothing is posted.
    SdcInvoiceRequest builder(m_version, m_advanceNames, TaxRateTable::shared());
    if (!reply.isAccepted() || !builder.build(document)) {
        setLastError(QStringLiteral("Žurnal %1 nije moguće pročitati").arg(path));
        return ReceiptUnknown;
    }
    applyReply(document, reply, builder, builder.request().value(QStringLiteral("cashier")).toString());
    return ReceiptIssued;
}
