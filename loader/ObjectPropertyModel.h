#pragma once

#include "ObjectProperty.h"
#include "SyncTableTemplate.h"

#include <QIcon>

// Every `object_property` row of every component, with the component's
// state as an icon and a value column that saves on each edit.
class ObjectPropertyModel : public SyncTableTemplate<ObjectProperty>
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ObjectPropertyModel(QObject *parent = nullptr);

    static ObjectPropertyModel *instance();
    void load();

    // The icons of the state column, shared so views and tests compare them.
    static QIcon stateIcon(const QString &resource);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
};
