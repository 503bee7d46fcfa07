/*
 * Supplies the process-wide rate table: the registered one if there is one, otherwise a plain
 * map-based table built on first use.
 */
#include "TaxRateTable.h"

#include <QMap>

namespace {

class PlainTaxRateTable : public TaxRateTable
{
public:
    void insert(int group, double percent, const QString &name) override
    {
        m_percents.insert(group, percent);
        // The percent is overwritten above, but the first name given to a group stays.
        if (!m_names.contains(group))
            m_names.insert(group, name);
    }
    double value(int group) const override { return m_percents.value(group, 0.0); }

private:
    QMap<int, double> m_percents;
    QMap<int, QString> m_names;
};

TaxRateTable *registeredTable = nullptr;

} // namespace

TaxRateTable::~TaxRateTable()
{
    // A registered table withdraws itself when destroyed, so shared() never returns a pointer to
    // it afterwards.
    if (registeredTable == this)
        registeredTable = nullptr;
}

TaxRateTable *TaxRateTable::shared()
{
    static PlainTaxRateTable own;
    return registeredTable ? registeredTable : &own;
}

void TaxRateTable::setShared(TaxRateTable *table)
{
    registeredTable = table;
}
