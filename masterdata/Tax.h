#pragma once

#include "Record.h"

#include <QDebug>

// One tax rate (table "tax") with the fiscal tax group that carries it.
class Tax : public Record
{
public:
    Tax();
    ~Tax() override;

    // The fiscal group: the device's 0-based tax register, or above 47 the
    // character code of its label; -1 when the row has none.
    int taxGroup() const;
    void setTaxGroup(int group);
    double percent() const;
    void setPercent(double percent);
};

QDebug operator<<(QDebug debug, const Tax *tax);
