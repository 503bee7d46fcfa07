#pragma once

#include <QByteArray>
#include <QString>

// The steps of handing one raw job to a printer queue, so the port keeps
// its own order and undo rules whatever spooler stands behind it.
class PrinterBackend
{
public:
    virtual ~PrinterBackend() = default;

    virtual bool openPrinter(const QString &name) = 0;
    virtual bool startDocument(const QString &documentName, const QString &dataType) = 0;
    virtual bool startPage() = 0;
    // Bytes the queue took, or -1 when the write failed.
    virtual qint64 writeData(const QByteArray &data) = 0;
    virtual bool endPage() = 0;
    virtual bool endDocument() = 0;
    virtual void closePrinter() = 0;
    // Why the last step failed, for the log.
    virtual QString errorText() const = 0;
};
