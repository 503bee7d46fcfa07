#pragma once

#include "CachedModel.h"
#include "PaymentTerminal.h"

// Every payment terminal, merged with the central server's list on a full
// synchronisation. Columns: 0 id, 1 name (with the terminal icon),
// 2 subject_id, 3 deleted, 4 version. Lists that offer terminals for new
// payments filter on column 3 reading "0".
class PaymentTerminalModel : public CachedModel<PaymentTerminal>
{
    Q_OBJECT

public:
    explicit PaymentTerminalModel(QObject *parent = nullptr);
    ~PaymentTerminalModel() override;

    static PaymentTerminalModel *instance();
    void load();

    // The terminal of an id, or null.
    PaymentTerminal *terminal(int id) const;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    void update(const QJsonArray &array, bool replace) override;
};
