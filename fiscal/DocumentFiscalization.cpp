/*
 * Turns invoices and deposits given as JSON into stored documents, passes them to the configured
 * fiscalizer and answers in JSON. An invoice is found again by its code, so a repeated request
 * returns the stored result or tries the same document once more instead of creating another. A
 * deposit gets a new document on each call and is entered in its fiscal period only after
 * registration. Results come back through the document's fiscal row and the fiscalizer's last
 * error, and failures are also recorded on the owner.
 */
#include "DocumentFiscalization.h"

#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentType.h"
#include "Fiscal.h"
#include "FiscalClosureModel.h"
#include "Fiscalizer.h"
#include "Item.h"
#include "ItemModel.h"
#include "Object.h"
#include "PaymentType.h"
#include "PosCoreInterface.h"
#include "TimeSource.h"
#include "User.h"
#include "VostranaFiscalizer.h"

#include <QDebug>
#include <QJsonArray>

#include <memory>

// These two codes go into failure answers; a success names the fiscalizer's device and the user of
// the fiscal row instead.
const char *const DocumentFiscalization::enuCode = "zz999zz999";
const char *const DocumentFiscalization::operatorCode = "zz000zz000";

namespace {

constexpr int saleType = 1;
constexpr int depositType = 9;

QString isoText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(Qt::ISODate) : QString();
}

// Forgets an invoice code once its request is over, however it ends.
class InProgress
{
public:
    // Holds a reference to the set, so the set must outlive the guard.
    InProgress(QSet<QString> &set, const QString &code)
        : m_set(set), m_code(code) { m_set.insert(code); }
    ~InProgress() { m_set.remove(m_code); }

private:
    QSet<QString> &m_set;
    QString m_code;
};

} // namespace

// The owner is used for log names and error texts on later calls, so it must outlive this object.
DocumentFiscalization::DocumentFiscalization(Object *owner)
    : m_owner(owner)
{
}

// Returns an empty string on success, otherwise the error text. The save comes last, so an unknown
// item or payment kind returns before it.
QString DocumentFiscalization::buildInvoice(Document *document, const QJsonObject &invoice, const QString &code)
{
    document->init(nullptr);
    document->setTypeId(saleType);
    document->setCompanyId(PosCoreInterface::homeCompanyId());
    document->setSupplierId(PosCoreInterface::homeStoreId());
    document->setStatus(QStringLiteral("ok"));
    if (User *user = User::current())
        document->setUserId(user->id());
    if (DocumentType *type = document->documentType(); type && type->code() != 0)
        document->generateNumber();
    document->setCode(code);
    // A missing or unreadable date becomes an invalid QDateTime, which fiscalizeInvoice() treats
    // as age 0.
    document->setIssueDate(QDateTime::fromString(invoice.value(QStringLiteral("DatVrijemIzdRac")).toString(), Qt::ISODate));

    for (const QJsonValue &value : invoice.value(QStringLiteral("Stavke")).toArray()) {
        const QJsonObject line = value.toObject();
        const QString name = line.value(QStringLiteral("NazivStav")).toString();
        // Lines name their item by text, not by id. The lookup precedes the allocation of the row,
        // so an early return leaves no row behind.
        Item *item = ItemModel::instance()->find(QStringLiteral("name"), name);
        if (!item)
            return QStringLiteral("Nije pronadjen artikal .") + name + QLatin1Char('.');
        auto *row = new DocumentItem;
        row->setQuantity(line.value(QStringLiteral("KolStav")).toDouble());
        row->setItemId(item->id());
        // Set after the item, so the unit price of the request has the last word.
        row->setPrice(line.value(QStringLiteral("JedCijSaPDV")).toDouble());
        document->documentItemModel()->addRow(row);
    }
    for (const QJsonValue &value : invoice.value(QStringLiteral("VrstaPlacenja")).toArray()) {
        const QJsonObject payment = value.toObject();
        const QString kind = payment.value(QStringLiteral("VrstaPlac")).toString();
        PaymentType *type = VostranaFiscalizer::paymentType(kind);
        if (!type)
            return QStringLiteral("Greska pretrage placanja ") + kind;
        auto *row = new DocumentPayment;
        const double amount = payment.value(QStringLiteral("Iznos")).toDouble();
        // The paid amount is entered as both price and received: 20.00 in the request gives 20.00
        // in each.
        row->setPrice(amount);
        row->setReceived(amount);
        row->setPaymentType(type);
        document->documentPaymentModel()->addRow(row);
    }
    if (!document->dbSave()) {
        const QString reason = document->lastError();
        return QStringLiteral("Greska cuvanja dokumenta") + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    }
    return QString();
}

// Each exit goes through failure() or invoiceSuccess(), so the caller always gets a status.
QJsonObject DocumentFiscalization::fiscalizeInvoice(const QJsonObject &invoice)
{
    const QString reason = invoice.value(QStringLiteral("TipNakDostave")).toString();
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    // RacBrRacuna has to be a JSON string: "12" gives "FO-12", while a JSON number reads as empty
    // text.
    const QString code = QStringLiteral("FO-") + invoice.value(QStringLiteral("RacBrRacuna")).toString();
    auto document = std::make_unique<Document>();
    // Set before the first check, because failure answers return the document's code as
    // IdOfInvoice.
    document->setCode(code);

    auto failure = [&](const QString &error) {
        m_owner->setLastError(error);
        return invoiceFailure(document.get(), error);
    };
    if (!fiscalizer)
        return failure(QStringLiteral("Nije podešen fiskalizator"));
    // Tested before the guard exists. A refused request that owned a guard would, on leaving,
    // remove the mark of the request still running.
    if (m_inProgress.contains(code))
        return failure(QStringLiteral("Račun %1 se već fiskalizuje").arg(code));
    const InProgress guard(m_inProgress, code);

    // The code reaches the database as a bound value.
    document->dbLoadWhere(QStringLiteral("code = ?"), {code});
    // Id 0 after the load means no stored document has this code. One saved by an earlier attempt
    // that failed is reused, and its lines are not built again.
    if (document->id() == 0) {
        const QString error = buildInvoice(document.get(), invoice, code);
        if (!error.isEmpty())
            return failure(error);
    }
    Fiscal *fiscal = document->fiscal();
    // A fiscal code marks a finished registration, so the stored data is returned and the
    // fiscalizer is not called.
    if (!fiscal->code().isEmpty()) {
        qDebug() << m_owner->objectName() << "dokument ranije fiskalizovan, vracam postojece podatke";
        return invoiceSuccess(document.get(), fiscalizer);
    }
    const QDateTime issued = document->issueDate();
    // Measured from the document's date, which for a stored document is the stored one, not the
    // date in this request. An invalid date counts as age 0 and a future one as negative, so
    // neither demands a reason.
    const qint64 age = issued.isValid() ? issued.secsTo(TimeSource::now()) : 0;
    // An age equal to the limit is already late.
    if (age >= lateAfterSeconds && reason.isEmpty())
        return failure(QStringLiteral("Za račune starije od 15 minuta morate poslati razlog naknadne isporuke"));
    // A reason is passed on for an invoice in time as well; without one, the fiscal row keeps what
    // it had.
    if (!reason.isEmpty())
        fiscal->setSubsequent(reason);
    fiscalizer->fiscalize(document.get());
    if (!fiscal->error().isEmpty())
        return failure(fiscal->error());
    // A fiscalizer that reports its failures only in lastError leaves the
    // document without fiscal id and signature: that is no success.
    if (document->fiscalId() == 0 && fiscal->signature().isEmpty()) {
        const QString error = fiscalizer->lastError();
        return failure(error.isEmpty() ? QStringLiteral("Dokument nije fiskalizovan") : error);
    }
    return invoiceSuccess(document.get(), fiscalizer);
}

// Status "ok" does not mean the invoice was registered: with a signature but no fiscal code,
// PoslanoToPU is false and JIKR is empty, and a repeated request goes to the fiscalizer again.
// EnuCode is read as a dynamic property and is empty for a fiscalizer without one named "device".
QJsonObject DocumentFiscalization::invoiceSuccess(Document *document, Fiscalizer *fiscalizer) const
{
    const Fiscal *fiscal = document->fiscal();
    return QJsonObject{
        {"status", "ok"},
        {"IKOF", fiscal->signature().toUpper()},
        {"JIKR", fiscal->code()},
        {"PoslanoToPU", !fiscal->code().isEmpty()},
        {"IKOFSignature", "not implemented"},
        {"InvNumberSerial", document->number()},
        {"InvNumber", fiscal->number()},
        {"TimeOfFisc", isoText(fiscal->fiscalDate())},
        {"TimeOfIzd", isoText(document->issueDate())},
        {"QrString", fiscal->url()},
        {"EnuCode", fiscalizer->property("device").toString()},
        {"OperaterCode", fiscal->user()},
        {"OrgOrdNumber", document->id()},
        {"IdOfInvoice", document->code()},
    };
}

QJsonObject DocumentFiscalization::invoiceFailure(Document *document, const QString &details) const
{
    QJsonObject result{
        {"status", "error"},
        {"reason", "Greska fiskalizacije"},
        {"details", details},
        {"PoslanoToPU", false},
        {"IdOfInvoice", document->code()},
        {"EnuCode", QString::fromLatin1(enuCode)},
        {"OperaterCode", QString::fromLatin1(operatorCode)},
    };
    // A signature made before the failure is still handed back, with the fiscal code if there is
    // one.
    const Fiscal *fiscal = document->fiscal();
    if (fiscal && !fiscal->signature().isEmpty()) {
        result.insert(QStringLiteral("IKOFSignature"), QStringLiteral("not implemented"));
        result.insert(QStringLiteral("IKOF"), fiscal->signature().toUpper());
        if (!fiscal->code().isEmpty())
            result.insert(QStringLiteral("JIKR"), fiscal->code());
    }
    return result;
}

// Opens the day's period, saves a deposit document, has it fiscalized and enters the amount in the
// period. Details collects the error on the way; while it is empty, nothing has failed so far.
QJsonObject DocumentFiscalization::fiscalizeDeposit(const QJsonObject &deposit)
{
    const QString reason = deposit.value(QStringLiteral("DepoTipNakDostave")).toString();
    QDateTime from = QDateTime::fromString(deposit.value(QStringLiteral("DepoDatVrijProm")).toString(), Qt::ISODate);
    // This date only selects the period; the fiscal row is issued at the present time below.
    if (!from.isValid())
        from = TimeSource::now();
    const double amount = deposit.value(QStringLiteral("DepoIznosGot")).toDouble();
    Fiscalizer *fiscalizer = Fiscalizer::instance();

    // The period of the deposit's day is opened first and stays open
    // whatever the service answers: the day's invoices need it. The
    // deposit counts in it only once registered.
    QString periodError;
    // Id 0 means no period was opened. The deposit is still sent, and periodError is reported at
    // the end.
    const int periodId = FiscalClosureModel::instance()->openPeriod(from, &periodError);

    auto document = std::make_unique<Document>();
    QString details;
    if (!fiscalizer) {
        details = QStringLiteral("Nije podešen fiskalizator");
    } else {
        document->init(nullptr);
        document->setTypeId(depositType);
        document->setCompanyId(PosCoreInterface::homeCompanyId());
        document->setSupplierId(PosCoreInterface::homeStoreId());
        document->setStatus(QStringLiteral("ok"));
        document->generateNumber();
        if (User *user = User::current())
            document->setUserId(user->id());
        if (periodId != 0)
            document->setFiscalClosureId(periodId);
        Fiscal *fiscal = document->fiscal();
        fiscal->setAmount(amount);
        fiscal->setIssueDate(TimeSource::now());
        if (!reason.isEmpty())
            fiscal->setSubsequent(reason);
        if (document->dbSave()) {
            // Cleared because the text is read back as this deposit's result; an error left from
            // an earlier call would make it look refused.
            fiscalizer->setLastError(QString());
            DocumentType *type = document->documentType();
            // A type without a fiscal kind is not sent. Its code then stays empty and the check
            // below reports the deposit as not registered.
            if (type && type->fiscal() != 0)
                fiscalizer->fiscalize(document.get());
            details = fiscalizer->lastError();
        } else {
            qCritical() << m_owner->objectName() << "Dokument (DEPOZIT) nije sačuvan ";
            details = QStringLiteral("Dokument (DEPOZIT) nije sačuvan ") + document->lastError();
        }
    }

    const QString fcdc = document->fiscal() ? document->fiscal()->code() : QString();
    // A refusal is reported as one; the day's period stays open without
    // the deposit.
    if (!details.isEmpty() || fcdc.isEmpty()) {
        if (details.isEmpty())
            details = QStringLiteral("Depozit nije registrovan");
        m_owner->setLastError(QStringLiteral("Greška fiskalizacije depozita:") + details);
        return QJsonObject{{"status", "error"},
                           {"FCDC", ""},
                           {"IdOfRecord", document->id()},
                           {"reason", "Greška fiskalizacije depozita"},
                           {"details", details}};
    }
    // Registered: the deposit is set, not added, so a deposit registered
    // again counts once.
    QString depositError;
    // With no period, setDeposit() is skipped and the error from opening is used. A failure here
    // goes only to the owner's last error: the answer stays "ok", because the deposit is
    // registered.
    if (periodId == 0 || !FiscalClosureModel::instance()->setDeposit(periodId, amount, &depositError))
        m_owner->setLastError(QStringLiteral("Depozit je registrovan, ali nije upisan u fiskalni period: ")
                              + (periodId == 0 ? periodError : depositError));
    return QJsonObject{{"status", "ok"}, {"FCDC", fcdc}, {"IdOfRecord", document->id()}};
}
