#pragma once

#include "Datecs.h"

// Datecs FP-1000: wide paper, EAN-8 barcodes under the receipt.
class FP1000 : public Datecs
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit FP1000(QObject *parent = nullptr);

public slots:
    void deleteAllItems() override;
};
