#pragma once

#include "Datecs.h"

// Datecs FP-550: six tax groups, a 24-character item name.
class FP550 : public Datecs
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit FP550(QObject *parent = nullptr);

public slots:
    void setTaxRates() override;
};
