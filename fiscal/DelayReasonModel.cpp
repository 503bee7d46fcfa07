/*
 * Serves a fixed table as a read-only, one-column model: the row picks the reason, the role picks
 * its code, text or icon.
 */
#include "DelayReasonModel.h"

#include <QIcon>

namespace {

struct Reason {
    const char *code;
    const char *text;
    const char *icon;
};

// The array order is the row order. The texts hold non-ASCII letters and are decoded as UTF-8;
// codes and icon paths are plain ASCII.
const Reason reasons[] = {
    {"NOINTERNET", "Naplatni uređaj radi u oblasti u kojoj nema interneta", ":/RES/Money.png"},
    {"BOUNDBOOK", "Naplatni uređaj nije bio u fukciji, izdat paragon blok", ":/RES/Calendar.png"},
    {"SERVICE", "Fiskalni servis nije bio dostupan", ":/RES/Cheque.png"},
    {"TECHNICALERROR", "Desila se tehnička greška na naplatnom uređaju", ":/RES/Visa.png"},
    {"BUSINESSNEEDS", "Vrsta dokumenta zahtjeva naknadnu fiskalizaciju", ":/RES/Stamp.png"},
};

// Derived from the array, so an added reason needs no second change.
constexpr int reasonCount = int(sizeof(reasons) / sizeof(reasons[0]));

} // namespace

DelayReasonModel::DelayReasonModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int DelayReasonModel::rowCount(const QModelIndex &) const
{
    return reasonCount;
}

int DelayReasonModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant DelayReasonModel::data(const QModelIndex &index, int role) const
{
    // Checked before the array is indexed; an index outside it yields an empty variant.
    if (!index.isValid() || index.row() < 0 || index.row() >= reasonCount)
        return QVariant();
    const Reason &reason = reasons[index.row()];
    switch (role) {
    case Qt::EditRole:
        return QString::fromLatin1(reason.code);
    case Qt::DisplayRole:
        return QString::fromUtf8(reason.text);
    case Qt::DecorationRole:
        return QIcon(QString::fromLatin1(reason.icon));
    default:
        return QVariant();
    }
}
