/*
 * Sends raw bytes to a CUPS queue over the library's default connection. The calls build on each
 * other: openPrinter checks and remembers the queue, startDocument creates the job, startPage
 * opens the job's data stream, writeData fills it, and endDocument closes it. The job id and the
 * two document flags tell endDocument whether to finish or cancel.
 */
#include "CupsPrinterBackend.h"

#include <cups/cups.h>

CupsPrinterBackend::~CupsPrinterBackend()
{
    closePrinter();
}

void CupsPrinterBackend::noteError()
{
    m_error = QString::fromUtf8(cupsLastErrorString());
}

bool CupsPrinterBackend::openPrinter(const QString &name)
{
    closePrinter();
    m_name = name.toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, m_name.constData(), nullptr);
    if (!dest) {
        noteError();
        return false;
    }
    // The lookup only proves that the queue exists; later calls address it by m_name, so the
    // destination can be freed at once.
    cupsFreeDests(1, dest);
    m_open = true;
    return true;
}

bool CupsPrinterBackend::startDocument(const QString &documentName, const QString &dataType)
{
    Q_UNUSED(dataType)
    m_documentName = documentName.toUtf8();
    cups_option_t *options = nullptr;
    // The queue must pass the bytes to the printer untouched.
    const int count = cupsAddOption("raw", "true", 0, &options);
    m_job = cupsCreateJob(CUPS_HTTP_DEFAULT, m_name.constData(), m_documentName.constData(), count, options);
    cupsFreeOptions(count, options);
    if (m_job == 0) {
        noteError();
        return false;
    }
    return true;
}

bool CupsPrinterBackend::startPage()
{
    // The final 1 marks this as the job's last document, so CUPS need not wait for another one.
    const http_status_t status = cupsStartDocument(CUPS_HTTP_DEFAULT, m_name.constData(), m_job,
                                                   m_documentName.constData(), CUPS_FORMAT_RAW, 1);
    if (status != HTTP_STATUS_CONTINUE) {
        noteError();
        return false;
    }
    m_documentOpen = true;
    m_writeFailed = false;
    return true;
}

qint64 CupsPrinterBackend::writeData(const QByteArray &data)
{
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size())) != HTTP_STATUS_CONTINUE) {
        noteError();
        m_writeFailed = true;
        return -1;
    }
    return data.size();
}

bool CupsPrinterBackend::endPage()
{
    // Nothing to close per page: the stream opened by startPage stays open until endDocument.
    return true;
}

bool CupsPrinterBackend::endDocument()
{
    // The job exists since startDocument, so if startPage failed or was not called, it is
    // cancelled here instead of staying in the queue empty.
    if (!m_documentOpen) {
        if (m_job)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, m_name.constData(), m_job, 0);
        m_job = 0;
        return true;
    }
    m_documentOpen = false;
    const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, m_name.constData());
    // Half a job must not reach the printer.
    if (m_writeFailed)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, m_name.constData(), m_job, 0);
    m_writeFailed = false;
    m_job = 0;
    // Statuses up to this one are successes, including those where CUPS ignored or substituted
    // attributes.
    if (status > IPP_STATUS_OK_CONFLICTING) {
        noteError();
        return false;
    }
    return true;
}

void CupsPrinterBackend::closePrinter()
{
    m_open = false;
}
