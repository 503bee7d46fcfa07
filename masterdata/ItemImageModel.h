/*
 * Declares a shared cache of picture links that is filled from the database or from JSON. The
 * table overrides are present because the base is an item model, and they offer a view nothing to
 * show.
 */
#pragma once

#include "CachedModel.h"
#include "ItemImage.h"

// Every item picture link, for look-ups (not for views).
class ItemImageModel : public CachedModel<ItemImage>
{
    Q_OBJECT

public:
    explicit ItemImageModel(QObject *parent = nullptr);
    ~ItemImageModel() override;

    static ItemImageModel *instance();
    void load();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void loadJson(const QJsonArray &array, bool replace);
};
