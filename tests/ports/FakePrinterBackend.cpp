/*
 * Walks a print job through its steps in memory. Each call notes its step before deciding whether
 * to refuse, so a refused step is in the list too. Data and the finished flag go to the newest
 * job, so startDocument() must have succeeded before writeData() or endDocument().
 */
#include "FakePrinterBackend.h"

bool FakePrinterBackend::openPrinter(const QString &name)
{
    steps << "open";
    if (!queues.contains(name) || failAt == "open")
        return false;
    m_printer = name;
    return true;
}

bool FakePrinterBackend::startDocument(const QString &documentName, const QString &dataType)
{
    steps << "startDoc";
    if (failAt == "startDoc")
        return false;
    jobs.append({m_printer, documentName, dataType, QByteArray(), false});
    return true;
}

bool FakePrinterBackend::startPage()
{
    steps << "startPage";
    return failAt != "startPage";
}

qint64 FakePrinterBackend::writeData(const QByteArray &data)
{
    steps << "write";
    if (failAt == "write")
        return -1;
    // The limit applies per call: with 4, ten bytes go in as 4, 4 and 2 if the caller resends the
    // rest.
    const QByteArray taken = takeAtMost < 0 ? data : data.left(int(takeAtMost));
    jobs.last().data += taken;
    return taken.size();
}

bool FakePrinterBackend::endPage()
{
    steps << "endPage";
    return failAt != "endPage";
}

bool FakePrinterBackend::endDocument()
{
    steps << "endDoc";
    if (failAt == "endDoc")
        return false;
    jobs.last().finished = true;
    return true;
}

void FakePrinterBackend::closePrinter()
{
    steps << "close";
}
