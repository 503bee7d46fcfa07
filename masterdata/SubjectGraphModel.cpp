/*
 * Fills a table of subject relations from the database or from JSON and hands out filtered views
 * of it. Both forms of load() end in loadRows(), while JSON goes through mergeArray(). The column
 * numbers in data() are shared knowledge: proxy() filters on columns 2 and 4 by edit role, so
 * moving a column means changing both places.
 */
#include "SubjectGraphModel.h"

#include <QRegularExpression>
#include <QSortFilterProxyModel>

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

bool SubjectGraphModel::registerInstance(SubjectGraphModel *model)
{
    return registerShared(model);
}

void SubjectGraphModel::load()
{
    load(QStringLiteral("%"));
}

void SubjectGraphModel::load(const QString &layer)
{
    // Named locals, because loadRows() receives bare pointers into these buffers and they must
    // outlive the call.
    const QByteArray text = (QStringLiteral("Učitavanje ") + layer + QStringLiteral(" subjekata...")).toUtf8();
    const QByteArray error = (QStringLiteral("Greska ucitavanja ") + layer + QStringLiteral(" subjekata iz baze")).toUtf8();
    // The layer is bound, never part of the statement.
    if (layer == QLatin1String("%"))
        loadRows(QStringLiteral("SELECT * FROM subject_graph"), text.constData(), error.constData());
    else
        loadRows(QStringLiteral("SELECT * FROM subject_graph WHERE layer = ?"), text.constData(), error.constData(), TextBefore,
                 QVariantList{layer});
}

QSortFilterProxyModel *SubjectGraphModel::proxy(int childId, const QString &layer)
{
    // A chain of two filters, since each proxy tests one key column with one pattern: this model,
    // then the layer, then the child. The inner proxy belongs to the outer one, so deleting the
    // returned view frees both; otherwise the pair made by each call lives as long as the model.
    auto *outer = new QSortFilterProxyModel(this);
    auto *inner = new QSortFilterProxyModel(outer);
    inner->setSourceModel(this);
    inner->setFilterRole(Qt::EditRole);
    inner->setFilterKeyColumn(2);
    // Escaped and anchored for a whole, literal match: layer "a.b" takes neither "axb" nor "a.b2".
    inner->setFilterRegularExpression(
        QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(layer) + QStringLiteral("$")));
    outer->setSourceModel(inner);
    outer->setFilterRole(Qt::EditRole);
    outer->setFilterKeyColumn(4);
    // The anchors keep child 1 from matching 12. The edit role matters here, as the display role
    // of column 4 gives the child's name.
    outer->setFilterRegularExpression(QRegularExpression(QStringLiteral("^%1$").arg(childId)));
    qDebug() << objectName()
             << tr("Generating proxy model for layer %1, child %2, found %3 of %4 rows")
                    .arg(layer, QString::number(childId), QString::number(outer->rowCount()),
                         QString::number(rowCount()));
    return outer;
}

void SubjectGraphModel::loadJson(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update" << array.size();
    mergeArray(array, replace);
}

int SubjectGraphModel::columnCount(const QModelIndex &) const
{
    return 6;
}

QVariant SubjectGraphModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const SubjectGraph *relation = at(index.row());
    if (!relation)
        return QVariant();
    const bool display = role == Qt::DisplayRole;
    switch (index.column()) {
    case 0: return relation->id();
    case 1: return display ? QVariant(relation->name()) : relation->value(QStringLiteral("name"));
    case 2: return relation->layer();
    case 3: return display ? QVariant(relation->parentName()) : QVariant(relation->parentId());
    case 4: return display ? QVariant(relation->childName()) : QVariant(relation->childId());
    case 5: return relation->weight();
    default: return QVariant();
    }
}

QVariant SubjectGraphModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const headers[] = {"id", "name", "layer", "parent_id", "child_id", "weight"};
    // The range check guards the array access; its 6 has to agree with the array and with
    // columnCount().
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 6)
        return QVariant();
    return QString::fromLatin1(headers[section]);
}
