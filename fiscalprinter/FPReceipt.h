#pragma once

#include "FPItem.h"
#include "FPPayment.h"
#include "FPSale.h"
#include "FPUser.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// A receipt as a fiscal printer prints it. The producer owns it, fills the
// plain members and keeps it unchanged until completed() or failed(); the
// printer only sets the four state properties.
class FPReceipt : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool queued READ queued WRITE setQueued NOTIFY queuedChanged)
    Q_PROPERTY(bool printing READ printing WRITE setPrinting NOTIFY printingChanged)
    Q_PROPERTY(int fiscalId READ fiscalId WRITE setFiscalId NOTIFY fiscalIdChanged)
    Q_PROPERTY(QString lastError READ lastError WRITE setLastError NOTIFY lastErrorChanged)
    // Read by the point-of-sale core, which knows the receipt only by name.
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(bool fiscal MEMBER fiscal)

public:
    Q_INVOKABLE explicit FPReceipt(QObject *parent = nullptr);

    int id = 0;
    // For a refund: the receipt or document taken back; 0 for a sale.
    int returnId = 0;
    QString code;
    bool fiscal = true;
    FPUser user;
    int customerId = 0;
    QString customerName;
    QString customerCode;
    QString customerAddress;
    QList<FPSale> sales;
    QList<FPPayment> payments;
    // By fiscal id, one entry however many sales name the item.
    QMap<int, FPItem> items;

    bool queued() const { return m_queued; }
    bool printing() const { return m_printing; }
    int fiscalId() const { return m_fiscalId; }
    QString lastError() const { return m_lastError; }

    // Also called by name by the sales core, which builds below this library.
    Q_INVOKABLE void clear();
    // Sum of the sales that name an item.
    double total() const;
    // Sum of the payments; a payment of exactly 0 stands for the whole total.
    double paymentTotal() const;

signals:
    void completed();
    void failed();
    void queuedChanged(bool queued);
    void fiscalIdChanged(int fiscalId);
    void printingChanged(bool printing);
    void lastErrorChanged(QString lastError);

public slots:
    void setQueued(bool queued);
    void setPrinting(bool printing);
    void setFiscalId(int fiscalId);
    void notifyCompleted();
    void notifyFailed();
    void setLastError(QString lastError);

private:
    bool m_queued = false;
    bool m_printing = false;
    int m_fiscalId = 0;
    QString m_lastError;
};
