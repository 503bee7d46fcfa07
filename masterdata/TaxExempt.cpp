/*
 * Ties the record to its table and reads its code column.
 */
#include "TaxExempt.h"

TaxExempt::TaxExempt()
{
    m_tableName = QStringLiteral("tax_exempt");
}

TaxExempt::~TaxExempt() = default;

QString TaxExempt::code() const
{
    return value(QStringLiteral("code")).toString();
}
