#include "SdcInvoiceReply.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

SdcInvoiceReply SdcInvoiceReply::read(const QByteArray &body, const QString &transportError)
{
    SdcInvoiceReply reply;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Without an answer the invoice stays unsigned as far as we know;
        // the caller must not take it for fiscalized.
        if (!transportError.isEmpty() && body.isEmpty())
            reply.m_refusal = QStringLiteral("Kontroler nije odgovorio: ") + transportError;
        else
            reply.m_refusal = QStringLiteral("Odgovor kontrolera nije JSON objekat: ")
                + QString::fromUtf8(body.left(200));
        return reply;
    }
    reply.m_object = document.object();
    if (reply.m_object.contains(QStringLiteral("message"))) {
        reply.m_refusal = QString::fromUtf8(QJsonDocument(reply.m_object).toJson(QJsonDocument::Indented));
        return reply;
    }
    reply.m_accepted = true;
    return reply;
}

bool SdcInvoiceReply::hasTotalCounter() const
{
    return m_object.contains(QStringLiteral("totalCounter"));
}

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
    return QDateTime::fromString(m_object.value(QStringLiteral("sdcDateTime")).toString(), Qt::ISODate);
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
