/*
 * Presents the identity types as a table of id, code and name. load() fills the rows from the
 * database and loadJson() merges a JSON array into them, while data() formats a cell from its
 * column and fetches the row only for its text or tooltip.
 */
#include "IdentityTypeModel.h"

#include "MasterDataResources.h"

#include <QFont>
#include <QIcon>

IdentityTypeModel::IdentityTypeModel(QObject *parent)
    : CachedModel<IdentityType>(parent)
{
    MasterDataResources::ensure();
    setObjectName(QStringLiteral("IdentityTypeModel"));
}

IdentityTypeModel::~IdentityTypeModel() = default;

IdentityTypeModel *IdentityTypeModel::instance()
{
    return shared<IdentityTypeModel>();
}

void IdentityTypeModel::load()
{
    loadRows(QStringLiteral("SELECT * FROM identity_type"), "Učitavanje vrsta identifikacije",
             "Greska ucitavanja vrsta identifikacije ");
}

void IdentityTypeModel::loadJson(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update" << array.size();
    mergeArray(array, replace);
}

int IdentityTypeModel::columnCount(const QModelIndex &) const
{
    return 3;
}

// Icon, font and alignment depend on the column alone, so they are answered before the row is
// looked up. Column 2, the name, gets the icon, bold type and right alignment.
QVariant IdentityTypeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DecorationRole:
        return column == 2 ? QVariant(QIcon(QStringLiteral(":/RES/id_card.png"))) : QVariant();
    case Qt::FontRole: {
        if (column > 2)
            return QVariant();
        QFont font;
        if (column == 2)
            font.setWeight(QFont::Bold);
        return font;
    }
    case Qt::TextAlignmentRole:
        if (column > 2)
            return QVariant();
        // Cast to int because the role's value is carried as a plain number in the QVariant.
        return int((column == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        break;
    default:
        return QVariant();
    }
    const IdentityType *type = at(index.row());
    if (!type)
        return QVariant();
    // The tooltip is the description whichever column the mouse is over.
    if (role == Qt::ToolTipRole)
        return type->description();
    switch (column) {
    case 0: return type->id();
    case 1: return type->code();
    case 2: return type->name();
    default: return QVariant();
    }
}
