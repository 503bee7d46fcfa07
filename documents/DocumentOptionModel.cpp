/*
 * Offers the document options as a four-column table that views can read but not edit. Rows come
 * from the database in id order through load(), or from JSON through loadJson(), which leaves the
 * merging to the base. data() and headerData() each number the columns on their own, so a new or
 * moved column has to be changed in both, and in columnCount().
 */
#include "DocumentOptionModel.h"

DocumentOptionModel::DocumentOptionModel(QObject *parent)
    : CachedModel<DocumentOption>(parent)
{
    setObjectName(QStringLiteral("DocumentOptionModel"));
}

DocumentOptionModel::~DocumentOptionModel() = default;

DocumentOptionModel *DocumentOptionModel::instance()
{
    return shared<DocumentOptionModel>();
}

void DocumentOptionModel::load()
{
    loadRows(QStringLiteral("SELECT * FROM document_option order by id ASC"), "Učitavanje opcija za dokumente...",
             "Greska ucitavanja opcija za dokumente iz baze");
}

void DocumentOptionModel::loadJson(QJsonArray array, bool replace)
{
    qDebug() << objectName() << "json update" << array.size();
    mergeArray(array, replace);
}

int DocumentOptionModel::columnCount(const QModelIndex &) const
{
    return 4;
}

QVariant DocumentOptionModel::data(const QModelIndex &index, int role) const
{
    // The edit role gives the same values as the display role; QCompleter, for one, reads it by
    // default.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::DecorationRole)
        return QVariant();
    const DocumentOption *option = at(index.row());
    if (!option)
        return QVariant();
    // The decoration is a string, which Qt's standard delegate does not draw as an icon; only the
    // name column has one.
    if (role == Qt::DecorationRole)
        return index.column() == 1 ? QVariant(QStringLiteral("opcija")) : QVariant();
    switch (index.column()) {
    case 0: return option->id();
    case 1: return option->name();
    // The type column shows the document type the option belongs to.
    case 2: return option->value(QStringLiteral("document_type_id")).toInt();
    case 3: return option->version();
    default: return QVariant();
    }
}

QVariant DocumentOptionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("id");
    case 1: return tr("naziv");
    case 2: return tr("tip");
    case 3: return tr("verzija");
    default: return QVariant();
    }
}

bool DocumentOptionModel::setData(const QModelIndex &, const QVariant &, int)
{
    // False tells the view that nothing was stored.
    return false;
}
