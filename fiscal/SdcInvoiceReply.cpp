/*
 * Decides whether the controller's answer counts as a signed invoice and gives access to its
 * fields. read() passes the answer through a row of checks, each of which returns early with a
 * reason in m_refusal; only an answer that gets through them all is marked accepted. The accessors
 * then read straight from the stored JSON object, relying on missingField() having checked the
 * types of the fields they return.
 */
#include "SdcInvoiceReply.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <climits>
#include <cmath>

namespace {

// A counter the controller gives: a whole JSON number from 1 up.
bool isCounter(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The upper bound and the whole-number test ensure that toInt() later returns the same value:
    // 7 passes, while 0, 1.5 and 3000000000 do not.
    return number >= 1 && number <= INT_MAX && std::floor(number) == number;
}

// With `nonEmpty`, a text of blanks alone fails too. Without it, "" passes but a missing field or
// a number does not.
bool isText(const QJsonValue &value, bool nonEmpty)
{
    return value.isString() && (!nonEmpty || !value.toString().trimmed().isEmpty());
}

QDateTime readTime(const QJsonValue &value)
{
    // A value that is not a text gives an empty string here and thus an invalid time, which
    // missingField() reports.
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

} // namespace

// The order of the checks decides which reason is given: no answer, then the controller's own
// message, then the HTTP status, then the form of the body, then the fields. A 400 with a message
// is therefore reported with the full JSON, and a 200 with a message is still a refusal.
SdcInvoiceReply SdcInvoiceReply::read(const QByteArray &body, int status, const QString &transportError)
{
    SdcInvoiceReply reply;
    if (status == 0) {
        // Without an answer the invoice stays unsigned as far as we know;
        // the caller must not take it for fiscalized.
        reply.m_refusal = QStringLiteral("Kontroler nije odgovorio: ") + transportError;
        return reply;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    const bool object = error.error == QJsonParseError::NoError && document.isObject();
    if (object)
        reply.m_object = document.object();
    const bool success = status >= 200 && status <= 299;
    // The controller's own refusal, whatever status it came with. A null or
    // empty message refuses nothing: the signed fields then decide, so an
    // issued receipt is not recorded as not issued.
    const QJsonValue message = object ? reply.m_object.value(QStringLiteral("message")) : QJsonValue();
    // A message that is not a text, such as a number or an object, also counts as a refusal.
    const bool refusal = !message.isUndefined() && !message.isNull()
        && !(message.isString() && message.toString().trimmed().isEmpty());
    if (refusal) {
        reply.m_refusal = QString::fromUtf8(QJsonDocument(reply.m_object).toJson(QJsonDocument::Indented));
        return reply;
    }
    if (!success) {
        reply.m_refusal = QStringLiteral("Kontroler je odgovorio HTTP statusom %1: %2")
                              .arg(QString::number(status), QString::fromUtf8(body.left(200)));
        return reply;
    }
    if (!object) {
        reply.m_refusal = QStringLiteral("Odgovor kontrolera nije JSON objekat: ") + QString::fromUtf8(body.left(200));
        return reply;
    }
    const QString missing = reply.missingField();
    if (!missing.isEmpty()) {
        reply.m_refusal = QStringLiteral("Odgovor kontrolera nije potpisan račun: polje \"%1\" nedostaje ili "
                                         "nije ispravno")
                              .arg(missing);
        return reply;
    }
    reply.m_accepted = true;
    return reply;
}

// Reports only the first failing field, in the order tested here: with a blank invoiceNumber and a
// totalCounter of 0, the result is "invoiceNumber".
QString SdcInvoiceReply::missingField() const
{
    for (const char *key : {"invoiceNumber", "signature"}) {
        if (!isText(m_object.value(QLatin1String(key)), true))
            return QLatin1String(key);
    }
    for (const char *key : {"totalCounter", "transactionTypeCounter"}) {
        if (!isCounter(m_object.value(QLatin1String(key))))
            return QLatin1String(key);
    }
    if (!readTime(m_object.value(QStringLiteral("sdcDateTime"))).isValid())
        return QStringLiteral("sdcDateTime");
    // These must be present as texts but may be empty.
    for (const char *key : {"verificationUrl", "tin", "locationName", "mrc", "invoiceCounter",
                            "invoiceCounterExtension"}) {
        if (!isText(m_object.value(QLatin1String(key)), false))
            return QLatin1String(key);
    }
    return QString();
}

// On a refused reply the accessors do not fail: a missing counter reads as 0, a missing text as
// empty and a missing time as invalid. Check isAccepted() before using them.
int SdcInvoiceReply::totalCounter() const
{
    return m_object.value(QStringLiteral("totalCounter")).toInt();
}

QString SdcInvoiceReply::verificationUrl() const
{
    return m_object.value(QStringLiteral("verificationUrl")).toString();
}

QDateTime SdcInvoiceReply::sdcDateTime() const
{
    return readTime(m_object.value(QStringLiteral("sdcDateTime")));
}

QString SdcInvoiceReply::tin() const
{
    return m_object.value(QStringLiteral("tin")).toString();
}

QString SdcInvoiceReply::locationName() const
{
    return m_object.value(QStringLiteral("locationName")).toString();
}

QString SdcInvoiceReply::mrc() const
{
    return m_object.value(QStringLiteral("mrc")).toString();
}

QString SdcInvoiceReply::invoiceNumber() const
{
    return m_object.value(QStringLiteral("invoiceNumber")).toString();
}

QString SdcInvoiceReply::invoiceCounter() const
{
    return m_object.value(QStringLiteral("invoiceCounter")).toString();
}

QString SdcInvoiceReply::invoiceCounterExtension() const
{
    return m_object.value(QStringLiteral("invoiceCounterExtension")).toString();
}

int SdcInvoiceReply::transactionTypeCounter() const
{
    return m_object.value(QStringLiteral("transactionTypeCounter")).toInt();
}
