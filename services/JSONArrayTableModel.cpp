/*
 * Shows a JSON array of objects as a table whose columns are member names. setJsonArray stores the
 * array and derives the columns, setColumns may then replace them, and data joins the two by
 * looking up the column's key in the row's object. Labels are kept apart and affect only the
 * headers.
 */
#include "JSONArrayTableModel.h"

#include <QJsonObject>

JSONArrayTableModel::JSONArrayTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int JSONArrayTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_array.size();
}

int JSONArrayTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_columns.size();
}

QVariant JSONArrayTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        if (index.row() >= m_array.size() || index.column() >= m_columns.size())
            return QVariant();
        const QJsonObject element = m_array.at(index.row()).toObject();
        const QString key = m_columns.at(index.column());
        const QJsonValue value = element.value(key);
        // A null member makes a column but shows nothing.
        if (value.isUndefined() || value.isNull())
            return QVariant();
        return value.toVariant();
    }
    // Alignment goes by position, not by value type: the first column to the left, the next five
    // to the right, later ones as the view decides.
    case Qt::TextAlignmentRole:
        if (index.column() == 0)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (index.column() <= 5)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant JSONArrayTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return QVariant();
    // A label wins over the member name at the same position. With one label and the columns "id"
    // and "name", the second header still reads "name".
    if (section < m_labels.size())
        return m_labels.at(section);
    if (section < m_columns.size())
        return m_columns.at(section);
    return QVariant();
}

QJsonValue JSONArrayTableModel::at(int row) const
{
    // Undefined marks a row out of range, which a caller can tell from a null element of the
    // array.
    if (row < 0 || row >= m_array.size())
        return QJsonValue(QJsonValue::Undefined);
    return m_array.at(row);
}

// Rebuilds the columns from the data, so setColumns has to come after it to last. An array holding
// {"name":"A","id":1} and {"code":5,"tags":[]} gives "id", "name", "code": "tags" is left out for
// its array value.
void JSONArrayTableModel::setJsonArray(const QJsonArray &array)
{
    beginResetModel();
    m_columns.clear();
    m_array = array;
    m_columns.append(QStringLiteral("id"));
    for (const QJsonValue &value : array) {
        const QJsonObject element = value.toObject();
        for (auto it = element.constBegin(); it != element.constEnd(); ++it) {
            if (m_columns.contains(it.key()))
                continue;
            if (it.value().isObject() || it.value().isArray())
                continue;
            m_columns.append(it.key());
        }
    }
    endResetModel();
}

void JSONArrayTableModel::setColumns(const QStringList &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void JSONArrayTableModel::setLabels(QList<QString> cols)
{
    m_labels = cols;
}
