#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QString>

// A fiscal device's tax groups as last reported: group number, its letter,
// percent and name. One process-wide instance (the sales data controller's)
// and one per fiscal printer.
class FiscalTaxModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit FiscalTaxModel(QObject *parent = nullptr);

    static FiscalTaxModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Group i gets data[i]; names are kept.
    void setTaxList(const QList<double> &data);
    // Updates a known group's percent (keeping its name) or appends a group.
    void insert(int group, double percent, const QString &name = QString());
    void clear();
    void resetModel();
    // The group's percent, 0 when the model does not hold it.
    double value(int id) const;
    QList<int> groups() const { return m_groups; }

    // A copy of the table, taken in the thread that writes the model and
    // put into a model of another thread.
    struct Snapshot {
        QList<int> groups;
        QMap<int, double> percents;
        QMap<int, QString> names;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot &snapshot);

private:
    QList<int> m_groups;
    QMap<int, double> m_percents;
    QMap<int, QString> m_names;
};
