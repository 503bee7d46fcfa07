#pragma once

#include "CachedModel.h"
#include "PaymentType.h"

// The payment types of this installation profile: rows whose `active` shares
// a bit with the `--active` mask. Columns: 0 id, 1 name, 2 fiscal type;
// every column shows the icon of the fiscal type.
class PaymentTypeModel : public CachedModel<PaymentType>
{
    Q_OBJECT

public:
    explicit PaymentTypeModel(QObject *parent = nullptr);
    ~PaymentTypeModel() override;

    static PaymentTypeModel *instance();
    void load();

    // The type of an id, or null.
    PaymentType *type(int id) const;
    // The first type (lowest id) of a fiscal kind; else, with a critical
    // line, the first cash type; null when there is none either.
    PaymentType *findByFiscalType(int fiscalType) const;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    void update(const QJsonArray &array, bool replace) override;
};
