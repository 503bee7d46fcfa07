#pragma once

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>

class FiscalPrinter;
class Receipt;

// Sales dropped as text files into a folder ("./za_fp" unless set) go to a
// fiscal printer one file at a time; once the printer has printed or
// refused it, the file moves to the destination folder ("./od_fp").
//
// The thread of its own only looks at the folder every 100 ms and reads the
// candidates; each file's content is handed to the thread that owns the
// loader by a queued call, and read there into the receipt, which is given
// to the printer from there too. What became of a file is marked on disk
// (see SaleFolder) before the next step, so a file is never printed twice
// and never lost, also across a stop in the middle of one.
class MetaLoader : public QThread
{
    Q_OBJECT
    Q_PROPERTY(QString printer READ printer WRITE setPrinter NOTIFY printerChanged)
    Q_PROPERTY(QString sourceFolder READ sourceFolder WRITE setSourceFolder NOTIFY sourceFolderChanged)
    Q_PROPERTY(QString destinationFolder READ destinationFolder WRITE setDestinationFolder NOTIFY
                   destinationFolderChanged)

public:
    Q_INVOKABLE explicit MetaLoader(QObject *parent = nullptr);
    ~MetaLoader() override;

    QString printer() const { return m_printerPath; }
    QString sourceFolder() const;
    QString destinationFolder() const;
    Receipt *receipt() const { return m_receipt; }
    // A file is with the printer.
    bool inFlight() const { return m_inFlight; }

signals:
    void printerChanged(QString printer);
    void sourceFolderChanged(QString sourceFolder);
    void destinationFolderChanged(QString destinationFolder);

public slots:
    // Accepted only when the path names a fiscal printer.
    void setPrinter(QString path);
    void setSourceFolder(QString folder);
    void setDestinationFolder(QString folder);
    void onReceiptCompleted();
    void onReceiptFailed();
    // Ends the polling thread and waits for it.
    void stop();

protected:
    void run() override;

private:
    // What the owner thread decided about a file handed to it.
    enum Decision { Pending, Next, Wait };

    void takeFile(const QString &path, const QByteArray &content, bool tooLarge);
    void settleLeftovers();
    void finish(bool printed);

    mutable QMutex m_folders;
    QString m_source;
    QString m_destination;
    QString m_printerPath;
    QPointer<FiscalPrinter> m_printer;
    Receipt *m_receipt = nullptr;
    // The file with the printer, under its mark; touched in the owner thread.
    QString m_current;
    // The file last reported as waiting for a printer, told once.
    QString m_waitingReported;
    std::atomic<int> m_decision{Pending};
    std::atomic<bool> m_inFlight{false};
};
