/*
 * Shows the subjects as a table of five columns and lets the name be edited in place. Rows come
 * from the database in name order or are merged from JSON by loadJson(). An edit goes through
 * setData() to the record and from there to the database in the same call.
 */
#include "SubjectModel.h"

SubjectModel::SubjectModel(QObject *parent)
    : CachedModel<Subject>(parent)
{
    setObjectName(QStringLiteral("SubjectModel"));
}

SubjectModel::~SubjectModel() = default;

SubjectModel *SubjectModel::instance()
{
    return shared<SubjectModel>();
}

bool SubjectModel::registerInstance(SubjectModel *model)
{
    return registerShared(model);
}

void SubjectModel::load()
{
    // The name order is made by this query alone; setData() does not sort again after a rename.
    loadRows(QStringLiteral("SELECT * FROM subject order by name ASC"), "Učitavanje subjekata...",
             "Greska ucitavanja subjekata iz baze");
}

void SubjectModel::loadJson(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update" << array.size();
    mergeArray(array, replace);
}

int SubjectModel::columnCount(const QModelIndex &) const
{
    return 5;
}

QVariant SubjectModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const Subject *subject = at(index.row());
    if (!subject)
        return QVariant();
    switch (index.column()) {
    case 0: return subject->id();
    case 1: return subject->name();
    case 2: return subject->type();
    case 3: return subject->code();
    case 4: return subject->version();
    default: return QVariant();
    }
}

QVariant SubjectModel::headerData(int section, Qt::Orientation orientation, int role) const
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
    case 2: return tr("vrsta");
    case 3: return tr("sifra");
    case 4: return tr("verzija");
    default: return QVariant();
    }
}

bool SubjectModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The row is checked here because the result of at() is used below without a null test. An
    // invalid index has row and column -1 and is refused too.
    if (role != Qt::EditRole || index.column() != 1 || index.row() < 0 || index.row() >= rows.size())
        return false;
    Subject *subject = at(index.row());
    subject->setName(value.toString());
    // The view's edit counts as accepted only when the save reports success.
    return subject->dbSave();
}
