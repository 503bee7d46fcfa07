#pragma once

#include "TaxRateTable.h"

#include <QMap>
#include <QString>

// A rate table of a test's own, so rates one test enters do not leak into
// the next.
class TestTaxTable : public TaxRateTable
{
public:
    void insert(int group, double percent, const QString &name) override
    {
        percents[group] = percent;
        if (!names.contains(group))
            names[group] = name;
    }
    double value(int group) const override { return percents.value(group); }

    QMap<int, double> percents;
    QMap<int, QString> names;
};
