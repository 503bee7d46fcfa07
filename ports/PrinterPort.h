#pragma once

#include "Port.h"
#include "PrinterBackend.h"

#include <memory>

// Hands every write to a printer queue as one raw print job; `address`
// names the queue.
class PrinterPort : public Port
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit PrinterPort(QObject *parent);
    Q_INVOKABLE PrinterPort();
    ~PrinterPort() override;

    // Takes ownership.
    void setBackend(PrinterBackend *backend);
    PrinterBackend *backend() const { return m_backend.get(); }

    static const char *documentName() { return "VostranaPOS"; }

public slots:
    qint64 write(const QByteArray &data) override;
    void read(const QByteArray &data) override;
    void open() override;
    void close() override;

private:
    std::unique_ptr<PrinterBackend> m_backend;
};
