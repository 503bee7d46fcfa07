/*
 * Reads a payment type's fiscal kind and flags from its columns, and maps a kind to a payment
 * method code, a label and an icon. The maps are static and take a plain number, so they also
 * serve where only a payment's kind is known and no record is at hand.
 */
#include "PaymentType.h"

PaymentType::PaymentType()
{
    m_tableName = QStringLiteral("payment_type");
}

PaymentType::~PaymentType() = default;

int PaymentType::fiscalType() const
{
    // NULL or text that is no number gives 0, which is the same as Cash.
    return value(QStringLiteral("fiscal_id")).toInt();
}

bool PaymentType::change() const
{
    return flag(QStringLiteral("change"));
}

bool PaymentType::dueDate() const
{
    return flag(QStringLiteral("due_date"));
}

bool PaymentType::sole() const
{
    return flag(QStringLiteral("sole"));
}

bool PaymentType::client() const
{
    return flag(QStringLiteral("client"));
}

int PaymentType::remoteId() const
{
    return value(QStringLiteral("remote_id")).toInt();
}

bool PaymentType::flag(const QString &column) const
{
    // An unset column reads false, as do the texts "0" and "false".
    return value(column).toBool();
}

QString PaymentType::fiscalTypeName() const
{
    return fiscalTypeName(fiscalType());
}

QString PaymentType::fiscalTypeName(int fiscalType)
{
    // Several kinds share a code, so it cannot be turned back into a kind: 1 and 3 both give CARD,
    // 2 and 4 both give ACCOUNT. Advance, Instant and OtherCashless have none and give an empty
    // string.
    switch (fiscalType) {
    case Cash: return QStringLiteral("BANKNOTE");
    case Credit:
    case Card: return QStringLiteral("CARD");
    case Cheque:
    case Transfer: return QStringLiteral("ACCOUNT");
    case Voucher: return QStringLiteral("SVOUCHER");
    case CompanyCard: return QStringLiteral("BUSINESS_CARD");
    default: return QString();
    }
}

QString PaymentType::fiscalTypeLabel(int fiscalType)
{
    switch (fiscalType) {
    case Cash: return QStringLiteral("Gotovina");
    case Credit: return QStringLiteral("Kredit");
    case Cheque: return QStringLiteral("Ček");
    case Card: return QStringLiteral("Kartica");
    case Transfer: return QStringLiteral("Virman-Odloženo");
    case Voucher: return QStringLiteral("Vaučer");
    case CompanyCard: return QStringLiteral("Kartica preduzeća");
    default: return QString();
    }
}

QString PaymentType::iconPath(int fiscalType)
{
    // Unlike the code and the label, this covers each kind of the enum and never returns an empty
    // path: an unknown 9 gets the same icon as Cash.
    switch (fiscalType) {
    case Advance: return QStringLiteral(":/RES/Apply.png");
    case Cash: return QStringLiteral(":/RES/Money.png");
    case Credit: return QStringLiteral(":/RES/Calendar.png");
    case Cheque: return QStringLiteral(":/RES/Cheque.png");
    case Card: return QStringLiteral(":/RES/Visa.png");
    case Transfer: return QStringLiteral(":/RES/Stamp.png");
    case Voucher: return QStringLiteral(":/RES/voucher.png");
    case CompanyCard: return QStringLiteral(":/RES/vip.png");
    case Instant: return QStringLiteral(":/RES/qr-phone.png");
    case OtherCashless: return QStringLiteral(":/RES/unknown.png");
    default: return QStringLiteral(":/RES/Money.png");
    }
}
