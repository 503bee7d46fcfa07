#pragma once

#include "CachedModel.h"
#include "SubjectGraph.h"

// Every subject relation of every layer, in ascending id. Access control
// builds its administration on this model.
class SubjectGraphModel : public CachedModel<SubjectGraph>
{
    Q_OBJECT

public:
    explicit SubjectGraphModel(QObject *parent = nullptr);
    ~SubjectGraphModel() override;

    static SubjectGraphModel *instance();
    void load();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
