/*
 * Keeps no fields of its own: each accessor goes through the record's generic value store by
 * column name, and two tests built on those accessors tell percent rows, fixed-amount rows and
 * empty rows apart.
 */
#include "DocumentItemDiscount.h"

#include "LineArithmetic.h"

#include <QtMath>

DocumentItemDiscount::DocumentItemDiscount()
{
    m_tableName = QStringLiteral("document_item_discount");
}

DocumentItemDiscount::~DocumentItemDiscount() = default;

double DocumentItemDiscount::percent() const { return value(QStringLiteral("percent")).toDouble(); }
double DocumentItemDiscount::amount() const { return value(QStringLiteral("amount")).toDouble(); }
int DocumentItemDiscount::apply() const { return value(QStringLiteral("apply")).toInt(); }
int DocumentItemDiscount::discountId() const { return value(QStringLiteral("discount_id")).toInt(); }

void DocumentItemDiscount::setPercent(double percent) { setValue(QStringLiteral("percent"), percent); }
void DocumentItemDiscount::setAmount(double amount) { setValue(QStringLiteral("amount"), amount); }
void DocumentItemDiscount::setApply(int apply) { setValue(QStringLiteral("apply"), apply); }

void DocumentItemDiscount::setDiscountId(int id)
{
    // discountId() reads the null back as 0, so a caller sees 0 in both directions.
    setValue(QStringLiteral("discount_id"), id != 0 ? QVariant(id) : QVariant());
}

bool DocumentItemDiscount::hasPercent() const
{
    // The sign is ignored: a percent of -5 makes a percent row just as 5 does.
    return qAbs(percent()) > LineArithmetic::zeroTolerance;
}

bool DocumentItemDiscount::isEmptyDiscount() const
{
    // Percent 0 with amount 0 is empty; percent 0 with amount -1 is not.
    return !hasPercent() && qAbs(amount()) <= LineArithmetic::zeroTolerance;
}

QDebug operator<<(QDebug debug, const DocumentItemDiscount *row)
{
    QDebugStateSaver saver(debug);
    if (!row)
        return debug << "Popust za artikal: nullptr";
    debug.nospace() << "Popust za artikal: " << row->id();
    return debug;
}
