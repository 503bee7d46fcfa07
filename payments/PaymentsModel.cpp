/*
 * Serves the fixed payment kinds as list rows, where the row number is the kind itself; label and
 * iconPath also work without a model.
 */
#include "PaymentsModel.h"

#include "PaymentType.h"

#include <QIcon>

namespace {
// Right only while CompanyCard is the last kind and the kinds run from 0 without gaps.
constexpr int kindCount = PaymentType::CompanyCard + 1;
}

PaymentsModel::PaymentsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

PaymentsModel *PaymentsModel::instance()
{
    // Created on first use and never deleted, so it stays valid until the process ends.
    static PaymentsModel *model = new PaymentsModel;
    return model;
}

int PaymentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kindCount;
}

QString PaymentsModel::label(int kind)
{
    const QString text = PaymentType::fiscalTypeLabel(kind);
    return text.isEmpty() ? QStringLiteral("Nepoznato") : text;
}

QString PaymentsModel::iconPath(int kind)
{
    switch (kind) {
    case PaymentType::Credit: return QStringLiteral(":/RES/Calendar.png");
    case PaymentType::Cheque:
    case PaymentType::Voucher: return QStringLiteral(":/RES/Cheque.png");
    case PaymentType::Card: return QStringLiteral(":/RES/Visa.png");
    case PaymentType::Transfer: return QStringLiteral(":/RES/Stamp.png");
    case PaymentType::CompanyCard: return QStringLiteral(":/RES/vip.png");
    default: return QStringLiteral(":/RES/Money.png");
    }
}

QVariant PaymentsModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, which no case matches, so it gets the default money icon.
    const int kind = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return label(kind);
    case Qt::DecorationRole: return QIcon(iconPath(kind));
    default: return QVariant();
    }
}
