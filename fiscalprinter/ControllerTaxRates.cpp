/*
 * Passes tax rate writes and reads straight on to the FiscalTaxModel it was given, keeping no
 * copy.
 */
#include "ControllerTaxRates.h"

#include "FiscalTaxModel.h"

ControllerTaxRates::ControllerTaxRates(FiscalTaxModel *model)
    : m_model(model)
{
}

void ControllerTaxRates::insert(int group, double percent, const QString &name)
{
    m_model->insert(group, percent, name);
}

double ControllerTaxRates::value(int group) const
{
    return m_model->value(group);
}
