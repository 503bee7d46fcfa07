#pragma once

#include <QString>

// The tax groups and rates the sales data controller last reported, looked
// up by group (the character code of the controller's tax label). The
// controller's client fills it and the invoice check reads it; the fiscal
// printer framework keeps the process-wide table that the tax mapping form
// shows. Neither of them depends on the other, so the framework hands its
// table over with setShared(). Until it does, a table of this library's own
// is used.
class TaxRateTable
{
public:
    virtual ~TaxRateTable();

    // Adds a group, or replaces the percent of a known one (its name stays).
    virtual void insert(int group, double percent, const QString &name) = 0;
    // The percent of the group; 0 when the table does not hold it.
    virtual double value(int group) const = 0;

    static TaxRateTable *shared();
    // Not owned; null goes back to the library's own table.
    static void setShared(TaxRateTable *table);
};
