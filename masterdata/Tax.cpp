/*
 * Reads and writes the group and percent of a tax row by column name.
 */
#include "Tax.h"

Tax::Tax()
{
    m_tableName = QStringLiteral("tax");
}

Tax::~Tax() = default;

int Tax::taxGroup() const
{
    // toInt() would turn a null into 0, which is a real group, so absence is tested first;
    // generateFiscalMap() skips the negative result.
    const QVariant group = value(QStringLiteral("tax_group"));
    if (!group.isValid() || group.isNull())
        return -1;
    return group.toInt();
}

void Tax::setTaxGroup(int group)
{
    setValue(QStringLiteral("tax_group"), group);
}

double Tax::percent() const
{
    return value(QStringLiteral("percent")).toDouble();
}

void Tax::setPercent(double percent)
{
    setValue(QStringLiteral("percent"), percent);
}

QDebug operator<<(QDebug debug, const Tax *tax)
{
    QDebugStateSaver saver(debug);
    if (!tax)
        return debug << "Porez: nullptr";
    debug.nospace().noquote() << "Porez: " << tax->name() << ' ' << QString::number(tax->percent(), 'f', 2) << "% ";
    return debug;
}
