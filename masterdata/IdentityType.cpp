/*
 * Reads the code and description of one identity_type row; the table name is set at construction.
 */
#include "IdentityType.h"

IdentityType::IdentityType()
{
    m_tableName = QStringLiteral("identity_type");
}

IdentityType::~IdentityType() = default;

QString IdentityType::code() const
{
    return value(QStringLiteral("code")).toString();
}

QString IdentityType::description() const
{
    return value(QStringLiteral("description")).toString();
}
