#pragma once

#include "WebReader.h"

#include <QString>

// A developer's tool: posts stored documents, each with its payments and
// lines as JSON, one at a time to the document parser of a server, as the
// form field "jsonpost". Created from code only.
class DocumentUploader : public WebReader
{
    Q_OBJECT
    // Where the documents go; the maker's development server by default.
    Q_PROPERTY(QString uploadUrl READ uploadUrl WRITE setUploadUrl NOTIFY uploadUrlChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    Q_INVOKABLE explicit DocumentUploader(QObject *parent);
    Q_INVOKABLE DocumentUploader();

    QString uploadUrl() const { return m_uploadUrl; }
    QString lastError() const { return m_lastError; }

    static constexpr const char *defaultUploadUrl = "http://localhost/pos/parsedocs";
    // The batch postJson() sends.
    static constexpr int firstBatchId = 7100;
    static constexpr int lastBatchId = 8099;

    // The form body of one document's JSON text.
    static QByteArray formBody(const QString &json);

signals:
    void uploadUrlChanged(QString uploadUrl);
    void lastErrorChanged(QString lastError);

public slots:
    void setUploadUrl(QString uploadUrl);
    // True when the server answered that it took the document.
    bool uploadDocument(int id);
    void postJson(QByteArray data);

private:
    void setLastError(const QString &error);

    QString m_uploadUrl = QString::fromLatin1(defaultUploadUrl);
    QString m_lastError;
};
