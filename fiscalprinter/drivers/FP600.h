#pragma once

#include "FP550.h"

// Datecs FP-600 for Serbia: Cyrillic character set, Cyrillic tax letters
// and the discount folded into the price.
class FP600 : public FP550
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit FP600(QObject *parent = nullptr);

    // The tax-group letters in group order: A Г Д Ђ E Ж И J K.
    static QString taxLetters();

public slots:
    void deleteAllItems() override;
    void setItem(FPItem item) override;
    void openReceipt(int rid = 0) override;
    void registerSale(int item, double quantity, double price, double discountPrice = 0,
                      double discountPercent = 0) override;
    FPItem fpItem(Item *item) override;
    FPItem decodeItem(QByteArray text) override;
    QByteArray encodeText(QString text) override;
    QString decodeText(QByteArray bytes) override;

private:
    void reportMissingCodec();
};
