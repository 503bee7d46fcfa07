#pragma once

#include "CachedModel.h"
#include "DeliveryType.h"

// Every delivery type: column 0 the id, 1 the name, 2 the version. A
// document finds its type here by id; the delivery panel lists them.
class DeliveryTypeModel : public CachedModel<DeliveryType>
{
    Q_OBJECT

public:
    explicit DeliveryTypeModel(QObject *parent = nullptr);
    ~DeliveryTypeModel() override;

    static DeliveryTypeModel *instance();
    void load();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    void update(const QJsonArray &array, bool replace) override;
};
