#pragma once

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

// A JSON array of objects as a table: one row per element, one column per
// chosen member. Column order derived from the array is relied on by the
// installer's combo boxes ("id" first, then new scalar keys as met).
class JSONArrayTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit JSONArrayTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QJsonValue at(int row) const;
    QJsonArray jsonArray() const { return m_array; }
    QStringList columns() const { return m_columns; }
    QStringList labels() const { return m_labels; }

    void setJsonArray(const QJsonArray &array);
    void setColumns(const QStringList &columns);

public slots:
    void setLabels(QList<QString> cols);

private:
    QJsonArray m_array;
    QStringList m_columns;
    QStringList m_labels;
};
