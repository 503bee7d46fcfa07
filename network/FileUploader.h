#pragma once

#include "Object.h"

#include <QFileInfo>
#include <QList>

class FileSystemWatcher;
class QNetworkReply;
class WebReader;

// Uploads every file that settles in a watched folder to one address, one
// at a time and in the order they became ready, as the multipart field
// "file". An uploaded file is moved to the watcher's move folder; a failed
// one stays where it is. The watcher and the reader are its sub-objects
// "FileSystemWatcher" and "WebReader", configured through them.
class FileUploader : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString uploadUrl READ uploadUrl WRITE setUploadUrl NOTIFY uploadUrlChanged)
    Q_PROPERTY(int queued READ queued NOTIFY queuedChanged)

public:
    Q_INVOKABLE explicit FileUploader(QObject *parent = nullptr);

    QString uploadUrl() const { return m_uploadUrl; }
    int queued() const { return m_queue.size(); }
    WebReader *reader() const { return m_reader; }
    FileSystemWatcher *watcher() const { return m_watcher; }

signals:
    void uploadUrlChanged(QString uploadUrl);
    void queuedChanged(int queued);
    void uploading();
    void ready();
    void fileUploaded(QFileInfo file);

public slots:
    void setUploadUrl(QString uploadUrl);
    void queueFile(QFileInfo file);
    void uploadNext();
    void replyFinished(QNetworkReply *reply);

private:
    WebReader *m_reader;
    FileSystemWatcher *m_watcher;
    QString m_uploadUrl;
    QList<QFileInfo> m_queue;
    bool m_uploading = false;
};
