#pragma once

#include "CachedModel.h"
#include "IdentityType.h"

// Every identity type, shown in the subject form's combo box on column 2.
class IdentityTypeModel : public CachedModel<IdentityType>
{
    Q_OBJECT

public:
    explicit IdentityTypeModel(QObject *parent = nullptr);
    ~IdentityTypeModel() override;

    static IdentityTypeModel *instance();
    void load();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    void loadJson(const QJsonArray &array, bool replace);
};
