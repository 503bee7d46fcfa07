/*
 * Maps the fields of a fiscal row to typed getters and setters over the record's named values. The
 * setters differ in how they treat emptiness: some turn an empty text or a zero id into a null
 * value, others keep an empty text as a text. Choosing the wrong helper for a field therefore
 * changes what is stored, though the getter reads the same either way.
 */
#include "Fiscal.h"

namespace {

// Both a null and an empty QString give a null QVariant, which the SQL layer writes as NULL.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// An empty text is stored as an empty text, also when it comes as a null
// QString (which the SQL layer would write as NULL).
QVariant textAsGiven(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

Fiscal::Fiscal()
{
    m_tableName = QStringLiteral("fiscal");
}

Fiscal::~Fiscal() = default;

// The getters need no null test: a null QVariant converts to an empty text, 0 or an invalid date.
QString Fiscal::url() const { return value(QStringLiteral("url")).toString(); }
QString Fiscal::user() const { return value(QStringLiteral("user")).toString(); }
QString Fiscal::code() const { return value(QStringLiteral("code")).toString(); }
QString Fiscal::error() const { return value(QStringLiteral("error")).toString(); }
QString Fiscal::subsequent() const { return value(QStringLiteral("subsequent")).toString(); }
QString Fiscal::company() const { return value(QStringLiteral("company")).toString(); }
QDateTime Fiscal::issueDate() const { return value(QStringLiteral("issue_date")).toDateTime(); }
QDateTime Fiscal::fiscalDate() const { return value(QStringLiteral("fiscal_date")).toDateTime(); }
double Fiscal::amount() const { return value(QStringLiteral("amount")).toDouble(); }
QString Fiscal::signature() const { return value(QStringLiteral("signature")).toString(); }
QString Fiscal::number() const { return value(QStringLiteral("number")).toString(); }
QString Fiscal::store() const { return value(QStringLiteral("store")).toString(); }
QString Fiscal::device() const { return value(QStringLiteral("device")).toString(); }
QString Fiscal::software() const { return value(QStringLiteral("software")).toString(); }
int Fiscal::documentId() const { return value(QStringLiteral("document_id")).toInt(); }

// isFiscalized() reads the signature and the code, so setting both to an empty text makes the
// record count as not fiscalized.
void Fiscal::setSignature(const QString &signature) { setValue(QStringLiteral("signature"), textOrNull(signature)); }
void Fiscal::setInvoiceType(const QString &type) { setValue(QStringLiteral("invoice_type"), textOrNull(type)); }
void Fiscal::setUser(const QString &user) { setValue(QStringLiteral("user"), textOrNull(user)); }
void Fiscal::setCode(const QString &code) { setValue(QStringLiteral("code"), textOrNull(code)); }
void Fiscal::setUrl(const QString &url) { setValue(QStringLiteral("url"), textOrNull(url)); }
void Fiscal::setNumber(const QString &number) { setValue(QStringLiteral("number"), textOrNull(number)); }
void Fiscal::setSubsequent(const QString &subsequent)
{
    setValue(QStringLiteral("subsequent"), textOrNull(subsequent));
}

void Fiscal::setDocumentId(int id)
{
    // Id 0 stands for no document and is stored as null; documentId() reads it back as 0.
    setValue(QStringLiteral("document_id"), id != 0 ? QVariant(id) : QVariant());
}

void Fiscal::setReferenceId(int id)
{
    setValue(QStringLiteral("reference_id"), id != 0 ? QVariant(id) : QVariant());
}

void Fiscal::setAmount(double amount) { setValue(QStringLiteral("amount"), amount); }

void Fiscal::setIssueDate(const QDateTime &date)
{
    // Going through whole seconds drops the milliseconds: 12:30:45.678 becomes 12:30:45. The
    // result is expressed in local time, whatever time zone the argument used. An invalid date has
    // no usable count of seconds, so it is replaced by an empty QDateTime.
    setValue(QStringLiteral("issue_date"),
             date.isValid() ? QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch()) : QDateTime());
}

// Kept as passed in, milliseconds included, unlike the issue date.
void Fiscal::setFiscalDate(const QDateTime &date) { setValue(QStringLiteral("fiscal_date"), date); }
void Fiscal::setCompany(const QString &company) { setValue(QStringLiteral("company"), textAsGiven(company)); }
void Fiscal::setError(const QString &error) { setValue(QStringLiteral("error"), textAsGiven(error)); }
void Fiscal::setStore(const QString &store) { setValue(QStringLiteral("store"), textAsGiven(store)); }
void Fiscal::setDevice(const QString &device) { setValue(QStringLiteral("device"), textAsGiven(device)); }
void Fiscal::setSoftware(const QString &software) { setValue(QStringLiteral("software"), textAsGiven(software)); }

void Fiscal::setCorrective(bool corrective)
{
    // Clearing takes the key out instead of storing false, so the record then looks as if it had
    // never been marked.
    if (corrective)
        setValue(QStringLiteral("corrective"), true);
    else
        removeValue(QStringLiteral("corrective"));
}
