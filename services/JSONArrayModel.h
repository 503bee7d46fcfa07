/*
 * Declares a read-only table model over a JSON array, which views read through three named roles
 * and which is filled as a whole by setJsonData.
 */
#pragma once

#include <QAbstractTableModel>
#include <QJsonArray>

// A JSON array of {id, name, weight} objects for views that read by role.
class JSONArrayModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Starting at Qt::UserRole keeps these numbers clear of the roles Qt itself uses.
    enum Roles { IdRole = Qt::UserRole, NameRole, WeightRole };

    explicit JSONArrayModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // QJsonArray is implicitly shared, so changing the returned copy leaves the model as it was.
    QJsonArray jsonData() const { return m_array; }

public slots:
    void doResetModel();
    void setJsonData(const QJsonArray &array);

private:
    QJsonArray m_array;
};
