#pragma once

#include "PrinterBackend.h"

// Raw jobs to a CUPS queue: the job is created when the document starts,
// its one document carries the bytes unfiltered.
class CupsPrinterBackend : public PrinterBackend
{
public:
    CupsPrinterBackend() = default;
    ~CupsPrinterBackend() override;

    bool openPrinter(const QString &name) override;
    bool startDocument(const QString &documentName, const QString &dataType) override;
    bool startPage() override;
    qint64 writeData(const QByteArray &data) override;
    bool endPage() override;
    bool endDocument() override;
    void closePrinter() override;
    QString errorText() const override { return m_error; }

private:
    void noteError();

    QByteArray m_name;
    QByteArray m_documentName;
    int m_job = 0;
    bool m_documentOpen = false;
    bool m_writeFailed = false;
    bool m_open = false;
    QString m_error;
};
