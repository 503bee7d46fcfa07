#pragma once

#include "CachedModel.h"
#include "Tax.h"

#include <QMap>

// Every tax rate of the database and the fiscal map built from them: the
// percent that each fiscal tax group carries.
class TaxModel : public CachedModel<Tax>
{
    Q_OBJECT

public:
    explicit TaxModel(QObject *parent = nullptr);
    ~TaxModel() override;

    static TaxModel *instance();
    void load();

    // Ascending by group; empty after a rebuild that met a conflict.
    QMap<int, double> fiscalMap;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The label of a group as the fiscal forms show it, e.g. "A (0)".
    static QString groupLabel(int group);

public slots:
    bool generateFiscalMap();
    void update(const QJsonArray &array, bool replace) override;
};
