/*
 * Sends a document with its payments and items to a server as a JSON form field and judges the
 * answer. uploadDocument() exports the record, posts it through postSync() and leaves the outcome
 * both in its result and in the last error, which is empty after a success.
 */
#include "DocumentUploader.h"

#include "TableJSON.h"

#include <QDebug>
#include <QNetworkReply>
#include <QUrl>

DocumentUploader::DocumentUploader(QObject *parent)
    : WebReader(parent)
{
}

DocumentUploader::DocumentUploader()
    : DocumentUploader(nullptr)
{
}

void DocumentUploader::setUploadUrl(QString uploadUrl)
{
    if (m_uploadUrl == uploadUrl)
        return;
    m_uploadUrl = uploadUrl;
    emit uploadUrlChanged(uploadUrl);
}

void DocumentUploader::setLastError(const QString &error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    emit lastErrorChanged(error);
}

// A text such as "a&b" travels as "a%26b" after the field name.
QByteArray DocumentUploader::formBody(const QString &json)
{
    // The form content type: "&", "+", "=" and "%" in the document's texts
    // must reach the server as data, not as separators.
    return QByteArrayLiteral("jsonpost=") + QUrl::toPercentEncoding(json);
}

bool DocumentUploader::uploadDocument(int id)
{
    TableJSON exporter;
    exporter.setTable(QStringLiteral("document"));
    exporter.setChildTables(QStringLiteral("payment,document_item"));
    const QByteArray body = formBody(exporter.recordToJSON(id));
    qDebug().noquote() << objectName() << body;

    QNetworkReply *reply = postSync(m_uploadUrl, body);
    if (!reply) {
        setLastError(tr("Dokument %1 nije poslat: nema odgovora").arg(id));
        qCritical().noquote() << objectName() << m_lastError;
        return false;
    }
    const QByteArray answer = reply->readAll();
    const bool networkOk = reply->error() == QNetworkReply::NoError;
    // Only after the body and the error code have been read from the reply.
    reply->deleteLater();
    // Acceptance needs a clean transfer and this exact byte sequence; an answer with a space after
    // the colon counts as a refusal.
    if (networkOk && answer.contains("\"error\":\"\"")) {
        qDebug().noquote() << objectName() << answer;
        setLastError(QString());
        return true;
    }
    setLastError(tr("Dokument %1 nije prihvacen: %2").arg(id).arg(QString::fromUtf8(answer)));
    qCritical().noquote() << objectName() << answer;
    return false;
}

void DocumentUploader::postJson(QByteArray data)
{
    Q_UNUSED(data)
    for (int id = firstBatchId; id <= lastBatchId; ++id)
        uploadDocument(id);
}
