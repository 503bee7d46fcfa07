/*
 * Loads the payment types enabled for the active mask, merges JSON updates into them and shows id,
 * name and fiscal kind to views. Other code picks a type by its id or by its fiscal kind, the
 * latter with a fallback to cash.
 */
#include "PaymentTypeModel.h"

#include "ActiveMask.h"
#include "DocumentsResources.h"

#include <QIcon>

PaymentTypeModel::PaymentTypeModel(QObject *parent)
    : CachedModel<PaymentType>(parent)
{
    DocumentsResources::ensure();
    setObjectName(QStringLiteral("PaymentTypeModel"));
}

PaymentTypeModel::~PaymentTypeModel() = default;

PaymentTypeModel *PaymentTypeModel::instance()
{
    return shared<PaymentTypeModel>();
}

void PaymentTypeModel::load()
{
    // The mask is outside text: it reaches the statement only as a number.
    bool isNumber = false;
    const int mask = ActiveMask::number(&isNumber);
    // Only logged: the query still runs with the number that came back.
    if (!isNumber)
        qWarning() << objectName() << "Maska aktivnih zapisa nije broj:" << ActiveMask::text();
    // One shared bit is enough: with mask 2 a type with active 3 is loaded (3 & 2 = 2), one with
    // active 4 is not.
    loadRows(QStringLiteral("SELECT * FROM payment_type where (active & ?) <> 0"), "Učitavanje vrsta placanja...",
             "Greska ucitavanja vrsta placanja iz baze", TextBefore, {mask});
}

PaymentType *PaymentTypeModel::type(int id) const
{
    return toT(rowsById.value(id));
}

PaymentType *PaymentTypeModel::findByFiscalType(int fiscalType) const
{
    // Several types may have the same kind; the first in row order wins.
    for (Record *row : rows) {
        PaymentType *type = toT(row);
        if (type->fiscalType() == fiscalType)
            return type;
    }
    qCritical() << objectName() << "Nije pronadjeno podrazumjevano placanje za " << fiscalType
                << "Postavljam podrazumjevano na CASH";
    // With no type of kind 5, for example, the first cash type is returned, so the result can be
    // of another kind than asked for.
    for (Record *row : rows) {
        PaymentType *type = toT(row);
        if (type->fiscalType() == PaymentType::Cash)
            return type;
    }
    // Without a cash type either, the caller gets null and has to check for it.
    return nullptr;
}

void PaymentTypeModel::update(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update" << array.size();
    mergeArray(array, replace);
}

int PaymentTypeModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant PaymentTypeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::DecorationRole))
        return QVariant();
    const PaymentType *type = at(index.row());
    if (!type)
        return QVariant();
    // The column is not looked at, so each cell of the row carries the icon, not just the name.
    if (role == Qt::DecorationRole)
        return QIcon(PaymentType::iconPath(type->fiscalType()));
    switch (index.column()) {
    case 0: return type->id();
    case 1: return type->value(QStringLiteral("name"));
    case 2: return type->fiscalType();
    default: return QVariant();
    }
}
