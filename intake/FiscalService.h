#pragma once

#include "Object.h"

#include <QString>

class FPReceipt;

// Base of the receipt-intake services that other programs talk to: the one
// configured fiscal printer, by object path, accepted only when the path
// names a fiscal printer. The base itself takes no receipts; a service
// looks its printer up from the path whenever it needs it.
class FiscalService : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString printer READ printer WRITE setPrinter NOTIFY printerChanged)

public:
    explicit FiscalService(QObject *parent = nullptr);

    QString printer() const { return m_printer; }

signals:
    void printerChanged(QString printer);

public slots:
    void setPrinter(QString printer);
    // A hook for services that take receipts one by one; the base takes none.
    bool printReceipt(FPReceipt *receipt);

private:
    QString m_printer;
};
