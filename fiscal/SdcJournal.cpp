/*
 * Keeps the controller's answers as JSON files, one per invoice, named after the invoice counter.
 * write() takes the first free name for a counter and never overwrites, so a repeated counter
 * yields numbered copies. find() walks the same names in the same order, while findDocument() goes
 * through the folder by file time. Only write() sets m_errorString; the searches return an empty
 * path when nothing matches.
 */
#include "SdcJournal.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {
// Far more invoices than one counter value can meet; the bound only keeps
// a folder that refuses every name from looping for ever.
constexpr int maxCopies = 10000;
}

QString SdcJournal::folder()
{
    // A relative path, resolved against the working directory of the process.
    return QStringLiteral("data/fiscal/journal/");
}

// Counter 15 gives "15.json" for the first copy, then "15-2.json", "15-3.json" and so on.
QString SdcJournal::fileName(int counter, int copy)
{
    if (copy <= 1)
        return folder() + QString::number(counter) + QStringLiteral(".json");
    return folder() + QString::number(counter) + QLatin1Char('-') + QString::number(copy)
        + QStringLiteral(".json");
}

QString SdcJournal::write(const QJsonObject &reply, int counter)
{
    m_errorString.clear();
    if (!QDir().mkpath(folder())) {
        m_errorString = QStringLiteral("Folder %1 nije moguće napraviti").arg(folder());
        return QString();
    }
    const QByteArray data = QJsonDocument(reply).toJson(QJsonDocument::Indented);
    for (int copy = 1; copy <= maxCopies; ++copy) {
        const QString path = fileName(counter, copy);
        QFile file(path);
        // NewOnly: an existing journal is never opened for writing.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A taken name moves on to the next copy; any other failure to open ends the attempt.
            if (file.exists())
                continue;
            m_errorString = path + QStringLiteral(": ") + file.errorString();
            return QString();
        }
        const qint64 written = file.write(data);
        const bool flushed = file.flush();
        qDebug() << "write journal " << written << path;
        if (written != data.size() || !flushed) {
            // The error text is read before close() and remove(), which can reset it. The
            // incomplete file is removed so that no search meets it.
            m_errorString = path + QStringLiteral(": ") + file.errorString();
            file.close();
            file.remove();
            return QString();
        }
        file.close();
        return path;
    }
    m_errorString = QStringLiteral("Nema slobodnog imena za žurnal %1").arg(fileName(counter, 1));
    return QString();
}

QString SdcJournal::find(int counter, const QString &invoiceNumber)
{
    for (int copy = 1; copy <= maxCopies; ++copy) {
        const QString path = fileName(counter, copy);
        QFile file(path);
        // The first missing name ends the search, as write() fills names without gaps. Deleting
        // "15-2.json" would hide "15-3.json".
        if (!file.exists())
            return QString();
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject reply = QJsonDocument::fromJson(file.readAll()).object();
        if (reply.value(QStringLiteral("invoiceNumber")).toString() == invoiceNumber)
            return path;
    }
    return QString();
}

QString SdcJournal::findDocument(int documentId, const QDateTime &since)
{
    // A journal without a documentId reads as 0 below, so searching for 0 would match the wrong
    // file.
    if (documentId == 0)
        return QString();
    const QFileInfoList files =
        QDir(folder()).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Time);
    for (const QFileInfo &info : files) {
        // Newest first: older files cannot hold the answer.
        if (since.isValid() && info.lastModified() < since)
            break;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject reply = QJsonDocument::fromJson(file.readAll()).object();
        if (reply.value(QStringLiteral("documentId")).toInt() == documentId)
            return info.filePath();
    }
    return QString();
}
