#pragma once

#include "CachedModel.h"
#include "TaxExempt.h"

// Every tax exemption reason; documents and lines read them by id.
class TaxExemptModel : public CachedModel<TaxExempt>
{
    Q_OBJECT

public:
    explicit TaxExemptModel(QObject *parent = nullptr);
    ~TaxExemptModel() override;

    static TaxExemptModel *instance();
    void load();
    void update(const QJsonArray &array, bool replace) override;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
