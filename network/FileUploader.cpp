/*
 * Turns ready-file notices into a serial upload queue driven by signals. queueFile() appends and
 * emits uploading(), which runs uploadNext(); that starts the head of the queue unless an upload
 * is already under way. replyFinished() removes the head, clears the busy flag and emits
 * uploading() again, or ready() when nothing is left. The file in transit stays at the head
 * meanwhile, so a reply is matched to its file by position alone.
 */
#include "FileUploader.h"

#include "FileSystemWatcher.h"
#include "WebReader.h"

#include <QDebug>
#include <QNetworkReply>

FileUploader::FileUploader(QObject *parent)
    : Object(parent)
    , m_reader(new WebReader(this))
    , m_watcher(nullptr)
{
    m_reader->setObjectName(QStringLiteral("WebReader"));
    setInterface(QStringLiteral("WebReader"), m_reader);
    connect(m_reader, &WebReader::replyFinished, this, &FileUploader::replyFinished);

    m_watcher = new FileSystemWatcher(this);
    m_watcher->setObjectName(QStringLiteral("FileSystemWatcher"));
    setInterface(QStringLiteral("FileSystemWatcher"), m_watcher);

    // One thread: on success the file is moved first, then forgotten.
    connect(m_watcher, &FileSystemWatcher::fileReady, this, &FileUploader::queueFile);
    connect(this, &FileUploader::uploading, this, &FileUploader::uploadNext);
    connect(this, &FileUploader::fileUploaded, m_watcher, &FileSystemWatcher::moveFile);
    connect(this, &FileUploader::fileUploaded, m_watcher, &FileSystemWatcher::forgetFile);
}

void FileUploader::setUploadUrl(QString uploadUrl)
{
    if (m_uploadUrl == uploadUrl)
        return;
    m_uploadUrl = uploadUrl;
    emit uploadUrlChanged(uploadUrl);
}

void FileUploader::queueFile(QFileInfo file)
{
    // The file being uploaded is still in the queue, so a second notice for it is refused as well.
    if (m_queue.contains(file)) {
        qWarning().noquote() << objectName() << tr("File %1  allready in queue list").arg(file.absoluteFilePath());
        return;
    }
    qDebug().noquote() << objectName() << tr("File %1 queued for upload").arg(file.absoluteFilePath());
    m_queue.append(file);
    emit queuedChanged(m_queue.size());
    emit uploading();
}

void FileUploader::uploadNext()
{
    if (m_uploading || m_queue.isEmpty())
        return;
    m_uploading = true;
    const QString path = m_queue.first().absoluteFilePath();
    qDebug().noquote() << objectName() << tr("Uploading file %1").arg(path);
    m_reader->upload(m_uploadUrl, path);
}

void FileUploader::replyFinished(QNetworkReply *reply)
{
    // A reply that comes while nothing is uploading is no answer to a file.
    if (!m_uploading || m_queue.isEmpty()) {
        reply->deleteLater();
        return;
    }
    const QFileInfo file = m_queue.takeFirst();
    // A failed file has left the queue too, so it is not tried again from here and does not hold
    // up the files behind it.
    if (reply->error() != QNetworkReply::NoError) {
        setLastError(tr("Error %1 while uploading file %2").arg(reply->errorString(), file.absoluteFilePath()));
    } else {
        qInfo().noquote() << objectName() << tr("File %1 uploaded ").arg(file.absoluteFilePath());
        emit fileUploaded(file);
    }
    reply->deleteLater();
    // Cleared before uploading() is emitted: the connection is direct, so uploadNext() runs inside
    // the emit and would return at once with the flag still set, leaving the rest of the queue
    // waiting.
    m_uploading = false;
    if (m_queue.isEmpty())
        emit ready();
    else
        emit uploading();
}
