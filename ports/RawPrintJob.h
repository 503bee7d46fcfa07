#pragma once

#include "PrinterBackend.h"

#include <QByteArray>
#include <QString>

// One raw job on a printer queue: the spooler's steps in their order, and
// when one is refused the steps already begun are ended in reverse, so no
// half-open job is left on the queue.
class RawPrintJob
{
public:
    enum Outcome {
        Printed,
        NotOpened,   // the queue could not be opened
        Refused,     // a later step was refused; backend's errorText says why
        PartlyTaken, // the queue took fewer bytes than given (already logged)
    };

    explicit RawPrintJob(PrinterBackend &backend)
        : m_backend(backend)
    {
    }

    Outcome print(const QString &queue, const QString &documentName, const QByteArray &data);
    QString errorText() const { return m_backend.errorText(); }

private:
    PrinterBackend &m_backend;
};
