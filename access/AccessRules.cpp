/*
 * Answers lookups from a hash of graph rows that is filled on demand. Model signals only clear a
 * flag, so a burst of changes costs one rebuild, made by the next byChild.
 */
#include "AccessRules.h"

#include "SubjectGraph.h"
#include "SubjectGraphModel.h"

#include <algorithm>

AccessRules::AccessRules(SubjectGraphModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    // Any change may move a row between keys: drop the index, rebuild on
    // the next question.
    connect(model, &QAbstractItemModel::modelReset, this, &AccessRules::invalidate);
    connect(model, &QAbstractItemModel::rowsInserted, this, &AccessRules::invalidate);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &AccessRules::invalidate);
    connect(model, &QAbstractItemModel::dataChanged, this, &AccessRules::invalidate);
    connect(model, &QAbstractItemModel::layoutChanged, this, &AccessRules::invalidate);
    // The index holds plain pointers to the model's rows, so it is emptied here; build then finds
    // no model and lookups return nothing.
    connect(model, &QObject::destroyed, this, [this] {
        m_model = nullptr;
        m_byChild.clear();
        m_valid = false;
    });
}

void AccessRules::build()
{
    m_byChild.clear();
    if (!m_model)
        return;
    for (Record *row : qAsConst(m_model->rows)) {
        auto *relation = static_cast<SubjectGraph *>(row);
        m_byChild[qMakePair(relation->layer(), relation->childId())].append(relation);
    }
    // Sorting every list here lets a lookup of one id skip sorting.
    const auto byId = [](const SubjectGraph *a, const SubjectGraph *b) { return a->id() < b->id(); };
    for (auto it = m_byChild.begin(); it != m_byChild.end(); ++it)
        std::sort(it.value().begin(), it.value().end(), byId);
    m_valid = true;
}

QList<SubjectGraph *> AccessRules::byChild(const QString &layer, const QList<int> &childIds)
{
    if (!m_valid)
        build();
    QList<SubjectGraph *> found;
    for (int child : childIds) {
        const auto it = m_byChild.constFind(qMakePair(layer, child));
        if (it != m_byChild.constEnd())
            found.append(it.value());
    }
    // Joined lists are ordered only within themselves: ids 3, 9 and then 5 become 3, 5, 9. A child
    // id given twice brings its rows twice, and unique drops the neighbours.
    if (childIds.size() > 1) {
        std::sort(found.begin(), found.end(), [](const SubjectGraph *a, const SubjectGraph *b) { return a->id() < b->id(); });
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    return found;
}
