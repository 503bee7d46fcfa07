/*
 * Prints sale files from a folder, using two threads. run() polls the folder on its own thread,
 * reads each file and posts it to takeFile() on the owner thread, which parses it and hands the
 * receipt to the printer. m_decision carries the verdict back to run(), and m_inFlight stops
 * further scans until the receipt's completed or failed signal reaches finish(), which moves the
 * file according to the outcome.
 */
#include "MetaLoader.h"

#include "FPReceipt.h"
#include "FiscalPrinter.h"
#include "Object.h"
#include "Receipt.h"
#include "ReceiptItem.h"
#include "ReceiptItemsModel.h"
#include "SaleFile.h"
#include "SaleFileParser.h"
#include "SaleFolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

MetaLoader::MetaLoader(QObject *parent)
    : QThread(parent)
    , m_source(QStringLiteral("./za_fp"))
    , m_destination(QStringLiteral("./od_fp"))
{
    setObjectName(QStringLiteral("MetaLoader"));
    // One Receipt serves every file in turn, so its signals are connected just once.
    m_receipt = new Receipt(this);
    connect(m_receipt, &Receipt::completed, this, &MetaLoader::onReceiptCompleted);
    connect(m_receipt, &Receipt::failed, this, &MetaLoader::onReceiptFailed);
    qDebug().noquote() << "MetaLoader cita iz - " << QDir(m_source).absolutePath() << ", upisuje u "
                       << QDir(m_destination).absolutePath();
}

MetaLoader::~MetaLoader()
{
    // The polling thread uses the members of this object, so it must have ended before anything is
    // torn down.
    stop();
    if (m_inFlight) {
        // The printer still holds the printable receipt.
        m_receipt->disconnect(this);
        // Without a parent the receipt outlives this object; it then deletes itself on whichever
        // signal ends the print.
        m_receipt->setParent(nullptr);
        connect(m_receipt, &Receipt::completed, m_receipt, &QObject::deleteLater);
        connect(m_receipt, &Receipt::failed, m_receipt, &QObject::deleteLater);
    }
}

QString MetaLoader::sourceFolder() const
{
    // The polling thread reads the folders while the owner may be setting them, hence a copy taken
    // under the lock.
    QMutexLocker locker(&m_folders);
    return m_source;
}

QString MetaLoader::destinationFolder() const
{
    QMutexLocker locker(&m_folders);
    return m_destination;
}

void MetaLoader::setSourceFolder(QString folder)
{
    {
        // The lock is released before the signal goes out, because a directly connected slot may
        // call sourceFolder(), which takes it too.
        QMutexLocker locker(&m_folders);
        if (m_source == folder)
            return;
        m_source = folder;
    }
    emit sourceFolderChanged(folder);
}

void MetaLoader::setDestinationFolder(QString folder)
{
    {
        QMutexLocker locker(&m_folders);
        if (m_destination == folder)
            return;
        m_destination = folder;
    }
    emit destinationFolderChanged(folder);
}

// A path that finds no printer leaves the previous printer and path in force.
void MetaLoader::setPrinter(QString path)
{
    auto *found = qobject_cast<FiscalPrinter *>(path.isEmpty() ? nullptr : Object::findObject(path));
    if (!found) {
        qCritical() << objectName() << "Nije pronadjen stampac " << path;
        return;
    }
    // Taken over even when the path is unchanged, since another object may now answer to it.
    m_printer = found;
    if (m_printerPath == path)
        return;
    m_printerPath = path;
    emit printerChanged(path);
}

void MetaLoader::stop()
{
    if (!isRunning())
        return;
    requestInterruption();
    // Blocks the caller until run() returns. If that is the owner thread, a posted takeFile()
    // cannot run meanwhile, so the wait for a decision in run() must watch for the interruption as
    // well.
    wait();
}

// ------------------------------------------------------------ polling thread

void MetaLoader::run()
{
    // Posted ahead of the first takeFile() and therefore run before it; otherwise a file just
    // marked under way could be mistaken for a leftover.
    QMetaObject::invokeMethod(this, [this] { settleLeftovers(); }, Qt::QueuedConnection);
    while (!isInterruptionRequested()) {
        if (!m_inFlight) {
            const SaleFolder folder(sourceFolder(), destinationFolder());
            for (const QFileInfo &entry : folder.candidates()) {
                if (isInterruptionRequested())
                    return;
                const QString path = entry.absoluteFilePath();
                QFile file(path);
                QByteArray content;
                const bool tooLarge = entry.size() > SaleFile::maxSize;
                if (!tooLarge && file.open(QIODevice::ReadOnly))
                    content = file.read(SaleFile::maxSize);
                // Must be set before the call is posted. Set afterwards, it could overwrite the
                // verdict of takeFile(), and the loop below would wait for one that never comes.
                m_decision = Pending;
                QMetaObject::invokeMethod(this, [this, path, content, tooLarge] { takeFile(path, content, tooLarge); },
                                          Qt::QueuedConnection);
                while (m_decision == Pending && !isInterruptionRequested())
                    msleep(2);
                // One sale file at a time: the rest waits for its outcome.
                if (m_decision == Wait)
                    break;
            }
        }
        // About 100 ms between scans, slept in steps of 10 ms so that stop() is not held up.
        for (int step = 0; step < 10 && !isInterruptionRequested(); ++step)
            msleep(10);
    }
}

// ------------------------------------------------------------ owner thread

void MetaLoader::settleLeftovers()
{
    // Whether these receipts came out on paper is unknown, so the files are set aside and
    // reported, not printed again.
    const SaleFolder folder(sourceFolder(), destinationFolder());
    for (const QString &path : folder.leftovers()) {
        QString error;
        const QString moved = folder.markUncertain(path, &error);
        if (moved.isEmpty())
            qCritical() << objectName() << "Fajl nije premjesten" << error;
        else
            qCritical() << objectName() << "Racun iz" << path
                        << "je predat stampacu prije prekida rada, provjeriti da li je odstampan:" << moved;
    }
}

void MetaLoader::takeFile(const QString &path, const QByteArray &content, bool tooLarge)
{
    const SaleFolder folder(sourceFolder(), destinationFolder());
    // The file may have gone between the scan and this queued call.
    if (!QFile::exists(path)) {
        m_decision = Next;
        return;
    }
    QString error;
    if (tooLarge) {
        qCritical() << objectName() << "Fajl veci od" << SaleFile::maxSize << "bajtova nije citan" << path;
        if (folder.markFailed(path, &error).isEmpty())
            qCritical() << objectName() << error;
        m_decision = Next;
        return;
    }
    SaleFileParser parser(m_receipt);
    if (!parser.read(content)) {
        qCritical().noquote() << objectName() << "Racun NIJE odstampan:" << parser.error();
        if (folder.markFailed(path, &error).isEmpty())
            qCritical() << objectName() << error;
        m_decision = Next;
        return;
    }
    if (!m_receipt->hasContent()) {
        // Left where it is: the writer may not be done with it.
        m_decision = Next;
        return;
    }
    if (!m_printer) {
        // The waiting file comes round again with each scan, so it is reported once and not ten
        // times a second.
        if (m_waitingReported != path)
            qCritical() << objectName() << "Fiskalni stampac nije podesen, fajl ceka" << path;
        m_waitingReported = path;
        m_decision = Wait;
        return;
    }
    // Marked before the printer sees it: after a stop from here on the file
    // is never printed again blindly.
    m_current = folder.markUnderWay(path, &error);
    if (m_current.isEmpty()) {
        qCritical() << objectName() << "Fajl nije oznacen, ne stampam" << error;
        m_decision = Wait;
        return;
    }
    // Set before the decision, because run() goes on as soon as it sees Wait and must find the
    // receipt in flight. It also precedes printReceipt(): if the outcome is signalled during that
    // call, finish() has already cleared the flag and nothing may set it again.
    m_inFlight = true;
    m_decision = Wait;
    m_receipt->prepareFPReceipt();
    // The items of all lines go to the printer ahead of the receipt; a line without an item is
    // passed over.
    for (const ReceiptItem &line : m_receipt->itemsModel()->lines()) {
        if (line.item())
            m_printer->verifyItem(line.item());
    }
    m_printer->printReceipt(m_receipt->fpReceipt);
}

void MetaLoader::onReceiptCompleted()
{
    finish(true);
}

void MetaLoader::onReceiptFailed()
{
    finish(false);
}

void MetaLoader::finish(bool printed)
{
    // No file is under way, so the signal belongs to nothing here; a repeated signal for the same
    // receipt also ends at this point.
    if (m_current.isEmpty())
        return;
    const SaleFolder folder(sourceFolder(), destinationFolder());
    QString error;
    const QString moved = printed ? folder.markPrinted(m_current, &error) : folder.markFailed(m_current, &error);
    if (printed) {
        if (moved.isEmpty())
            qCritical() << "Racun odstampan, fajl NIJE premjesten" << error;
        else
            qDebug() << "Racun odstampan, fajl premjesten";
    } else {
        if (moved.isEmpty())
            qCritical() << "Racun NIJE odstampan, fajl NIJE premjesten" << error << m_receipt->fpReceipt->lastError();
        else
            qCritical() << "Racun NIJE odstampan, fajl premjesten" << m_receipt->fpReceipt->lastError();
    }
    m_current.clear();
    // Lets run() scan again, even when the file could not be moved.
    m_inFlight = false;
}
