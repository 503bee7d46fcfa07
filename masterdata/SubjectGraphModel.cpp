#include "SubjectGraphModel.h"

SubjectGraphModel::SubjectGraphModel(QObject *parent)
    : CachedModel<SubjectGraph>(parent)
{
    setObjectName(QStringLiteral("SubjectGraphModel"));
}

SubjectGraphModel::~SubjectGraphModel() = default;

SubjectGraphModel *SubjectGraphModel::instance()
{
    return shared<SubjectGraphModel>();
}

void SubjectGraphModel::load()
{
    loadRows(QStringLiteral("SELECT * FROM subject_graph"), "Učitavanje relacija subjekata...",
             "Greska ucitavanja relacija subjekata iz baze");
}

int SubjectGraphModel::columnCount(const QModelIndex &) const
{
    return 5;
}

QVariant SubjectGraphModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const SubjectGraph *relation = at(index.row());
    if (!relation)
        return QVariant();
    switch (index.column()) {
    case 0: return relation->id();
    case 1: return relation->layer();
    case 2: return relation->parentName();
    case 3: return relation->childName();
    case 4: return relation->weight();
    default: return QVariant();
    }
}
