#pragma once

#include "FiscalImport.h"

#include <QByteArray>
#include <QString>

// The adapter of a hotel point-of-sale system that prints its guest checks
// through a binary request/reply protocol: a header, one request per sale
// line or payment, a summary, a trailer, then status polls until the
// printer's outcome is known. Each chunk from the byte source is one frame.
//
// A check handed to the printer is never handed over twice: a trailer sent
// again after it printed is answered with the outcome, and a header that
// arrives while it prints is refused. A line or payment that cannot be
// printed as sent fails its request and the trailer of its check.
class MicrosImport : public FiscalImport
{
    Q_OBJECT
    // The item of the item master under which a service charge is sold;
    // 0 (not set) fails checks that carry one.
    Q_PROPERTY(int serviceChargeItem READ serviceChargeItem WRITE setServiceChargeItem NOTIFY
                   serviceChargeItemChanged)

public:
    Q_INVOKABLE explicit MicrosImport(QObject *parent = nullptr);

    // 0 pending, 1 completed, -1 failed.
    int checkState = 0;
    int serviceChargeItem() const { return m_serviceChargeItem; }

signals:
    void serviceChargeItemChanged(int serviceChargeItem);

public slots:
    void receiptCompleted() override;
    void receiptFailed() override;
    void read(QByteArray data) override;
    void headerRequest(QByteArray data);
    void detailRequest(QByteArray data);
    void summaryRequest(QByteArray data);
    void trailerRequest(QByteArray data);
    void initRequest(QByteArray data);
    void writeResponse(char opcode, bool success, char finished);
    void writeResponse(char opcode, bool success);
    void setServiceChargeItem(int serviceChargeItem);

private:
    void unknownField(quint8 tag, const QByteArray &value);
    // A line or payment of the check could not be taken: its request and
    // the check's trailer fail with the reason.
    void refuseDetail(char opcode, const QString &error);

    int m_serviceChargeItem = 0;
    // The first reason the current check cannot be printed; empty when none.
    QString m_checkError;
    // The current check went to the printer (since its header).
    bool m_handedOver = false;
};
