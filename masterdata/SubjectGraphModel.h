#pragma once

#include "CachedModel.h"
#include "SubjectGraph.h"

#include <QJsonArray>

class QSortFilterProxyModel;

// Subject relations by layer. The process-wide model holds every layer;
// further models hold one layer each (a route model) or what an access
// client received. Checkpoints take their option lists from filtered views.
class SubjectGraphModel : public CachedModel<SubjectGraph>
{
    Q_OBJECT

public:
    explicit SubjectGraphModel(QObject *parent = nullptr);
    ~SubjectGraphModel() override;

    static SubjectGraphModel *instance();
    // An access client registers its own model while the slot is empty;
    // that one is then not loaded from the database.
    static bool registerInstance(SubjectGraphModel *model);
    // Every layer.
    void load();
    // The rows of one layer, or of every layer for "%".
    void load(const QString &layer);
    // The rows of one layer whose child is that subject; a child of the model.
    QSortFilterProxyModel *proxy(int childId, const QString &layer);
    void loadJson(const QJsonArray &array, bool replace);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};
