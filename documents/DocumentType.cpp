/*
 * Gives typed read access to one row of the table named in the constructor. The getters hold no
 * state of their own: each looks its column up by name through value() and converts the result, so
 * a NULL reads as 0, false or an empty text.
 */
#include "DocumentType.h"

DocumentType::DocumentType()
{
    m_tableName = QStringLiteral("document_type");
}

DocumentType::~DocumentType() = default;

int DocumentType::code() const
{
    return value(QStringLiteral("code")).toInt();
}

int DocumentType::report() const
{
    return value(QStringLiteral("report")).toInt();
}

int DocumentType::active() const
{
    return value(QStringLiteral("active")).toInt();
}

int DocumentType::fiscal() const
{
    return value(QStringLiteral("fiscal")).toInt();
}

int DocumentType::sync() const
{
    return value(QStringLiteral("sync")).toInt();
}

int DocumentType::item() const
{
    return value(QStringLiteral("item")).toInt();
}

int DocumentType::contact() const
{
    return value(QStringLiteral("contact")).toInt();
}

int DocumentType::exempt() const
{
    return value(QStringLiteral("exempt")).toInt();
}

int DocumentType::stock() const
{
    return value(QStringLiteral("stock")).toInt();
}

// Like payment() and customer(), reduces the stored number to a switch: 0 and NULL are false, any
// other number, 2 or -1 as well, is true.
bool DocumentType::installment() const
{
    return value(QStringLiteral("installment")).toInt() != 0;
}

bool DocumentType::payment() const
{
    return value(QStringLiteral("payment")).toInt() != 0;
}

bool DocumentType::customer() const
{
    return value(QStringLiteral("customer")).toInt() != 0;
}

QString DocumentType::type() const
{
    return value(QStringLiteral("type")).toString();
}

QString DocumentType::note() const
{
    return value(QStringLiteral("note")).toString();
}
