/*
 * Ties the option record to its table and compares two copies of one option; the type is compared
 * as an integer, so null equals 0.
 */
#include "DocumentOption.h"

DocumentOption::DocumentOption()
{
    m_tableName = QStringLiteral("document_option");
}

DocumentOption::~DocumentOption() = default;

bool DocumentOption::differs(const DocumentOption &other) const
{
    if (id() != other.id())
        return false;
    const QString typeColumn = QStringLiteral("document_type_id");
    return version() != other.version() || name() != other.name()
           || value(typeColumn).toInt() != other.value(typeColumn).toInt();
}
