#pragma once

#include "TaxRateTable.h"

class FiscalTaxModel;

// The process-wide tax group model as the table the sales data controller's
// rates go into: the tax mapping form then shows the controller's labels and
// the invoice check reads the rates the form shows.
class ControllerTaxRates : public TaxRateTable
{
public:
    explicit ControllerTaxRates(FiscalTaxModel *model);

    void insert(int group, double percent, const QString &name) override;
    double value(int group) const override;

private:
    FiscalTaxModel *m_model;
};
