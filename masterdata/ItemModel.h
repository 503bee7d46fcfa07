#pragma once

#include "CachedModel.h"
#include "Item.h"

#include <QAtomicInt>

// Every item of the installation (groups excluded), indexed by id, with
// the counter new fiscal ids are drawn from.
class ItemModel : public CachedModel<Item>
{
    Q_OBJECT

public:
    explicit ItemModel(QObject *parent = nullptr);
    ~ItemModel() override;

    // The registered instance; the first call creates and loads it unless
    // a component registered its own model first.
    static ItemModel *instance();
    static ItemModel *existing();
    // Registers a model of a component's own while the slot is still empty.
    static bool registerInstance(ItemModel *model);

    void load();
    int nextFiscalId();
    void resetFiscalIdCounter();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void loadJson(const QJsonArray &array, bool replace);

private:
    QVariant display(Item *item, int column) const;
    QVariant decoration(Item *item) const;

    QAtomicInt m_fiscalCounter{1};
};
