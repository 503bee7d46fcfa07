#pragma once

#include "Datecs.h"

// Datecs FP-700 for Bosnia and Herzegovina: the device's IOSA number
// opens every receipt, prices travel with each sale, and the buyer is
// printed on the receipt.
class FP700BiH : public Datecs
{
    Q_OBJECT
    Q_PROPERTY(QString iosa READ iosa WRITE setIosa NOTIFY iosaChanged)

public:
    Q_INVOKABLE explicit FP700BiH(QObject *parent = nullptr);

    QString iosa() const { return m_iosa; }

    static constexpr int iosaStatusKey = 6;

signals:
    void iosaChanged(QString iosa);

public slots:
    void setIosa(QString iosa);
    void openReceipt(int rid = 0) override;
    void setItem(FPItem item) override;
    void registerSale(int item, double quantity, double price, double discountPrice = 0,
                      double discountPercent = 0) override;
    void sendCustomer(FPCustomer c) override;
    void sendCustomer(QString code, QString name, QString address);

private:
    QString m_iosa = QStringLiteral("0000000000000000");
};
