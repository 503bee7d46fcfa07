/*
 * Serves the elements of a JSON array as rows whose members are read through custom roles.
 * setJsonData replaces the array inside a model reset, and data looks the element up again at each
 * call, so nothing else is kept in step.
 */
#include "JSONArrayModel.h"

#include <QJsonObject>

JSONArrayModel::JSONArrayModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int JSONArrayModel::rowCount(const QModelIndex &parent) const
{
    // A table: cells have no children.
    if (parent.isValid())
        return 0;
    return m_array.size();
}

int JSONArrayModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return 4;
}

QVariant JSONArrayModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_array.size())
        return QVariant();
    // An element that is not an object becomes an empty one, which reads as id 0, an empty name
    // and weight 0.
    const QJsonObject element = m_array.at(index.row()).toObject();
    switch (role) {
    case IdRole:
        return element.value(QStringLiteral("id")).toInt();
    case NameRole:
        return element.value(QStringLiteral("name")).toString();
    case WeightRole:
        return element.value(QStringLiteral("weight")).toInt();
    // The column plays no part in data, and the display role gives nothing: a view has to ask for
    // the roles named in roleNames.
    default:
        return QVariant();
    }
}

QVariant JSONArrayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("id");
    case 1: return tr("name");
    case 2: return tr("weight");
    default: return QVariant();
    }
}

QHash<int, QByteArray> JSONArrayModel::roleNames() const
{
    return {{IdRole, QByteArrayLiteral("id")},
            {NameRole, QByteArrayLiteral("name")},
            {WeightRole, QByteArrayLiteral("weight")}};
}

// Makes attached views read everything again while the array stays the same.
void JSONArrayModel::doResetModel()
{
    beginResetModel();
    endResetModel();
}

void JSONArrayModel::setJsonData(const QJsonArray &array)
{
    beginResetModel();
    m_array = array;
    endResetModel();
}
