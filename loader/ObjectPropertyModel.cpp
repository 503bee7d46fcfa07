/*
 * Offers the property rows as an editable table of id, component, name and value. load() reads
 * them joined with their components into ObjectProperty records; data() reads from those records,
 * and setData() passes an edit to the live component and then to the database. The rows are read
 * once, when instance() is first called, and again only through load().
 */
#include "ObjectPropertyModel.h"

#include "ActiveMask.h"
#include "Baza.h"
#include "SqlQuery.h"

#include <QDebug>
#include <QFont>
#include <QHash>
#include <QSqlRecord>

ObjectPropertyModel::ObjectPropertyModel(QObject *parent)
    : SyncTableTemplate<ObjectProperty>(parent)
{
    setObjectName(QStringLiteral("ObjectPropertyModel"));
}

ObjectPropertyModel *ObjectPropertyModel::instance()
{
    static ObjectPropertyModel *model = [] {
        auto *m = new ObjectPropertyModel;
        m->load();
        return m;
    }();
    return model;
}

QIcon ObjectPropertyModel::stateIcon(const QString &resource)
{
    // Each icon is created once for its resource path, and later calls return copies that share
    // the same data.
    static QHash<QString, QIcon> icons;
    auto it = icons.find(resource);
    if (it == icons.end())
        it = icons.insert(resource, QIcon(resource));
    return it.value();
}

void ObjectPropertyModel::load()
{
    qDebug() << objectName() << QString::fromUtf8("Učitavanje osobina za objekte");
    QSqlQuery q = sqlQuery(QString(), Baza::instance()->database());
    // The aliases are the names that ObjectProperty's getters ask for. The inner join leaves out
    // properties whose component row is gone, while those of inactive components are included,
    // since the mask is not applied here.
    if (!q.exec(QStringLiteral("SELECT object_property.*, object.name as object_name, object.active as active, "
                               "object.class as object_class  FROM object_property inner join object on "
                               "object.id = object_property.object_id"))) {
        qCritical() << objectName() << "Greska ucitavanja osobina za objekte ";
        // The rows loaded before stay in place, because the reset below is not reached.
        return;
    }
    QMap<int, Record *> index;
    while (q.next()) {
        auto *row = new ObjectProperty;
        row->fromSqlRecord(q.record());
        if (Record *earlier = index.value(row->id(), nullptr))
            delete earlier;
        index.insert(row->id(), row);
    }
    resetToIndex(index);
}

int ObjectPropertyModel::columnCount(const QModelIndex &) const
{
    return 4;
}

QVariant ObjectPropertyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (index.row() >= rows.size()) {
        qDebug() << "invalid list index " << index.row();
        return QVariant();
    }
    // The cast relies on every row being an ObjectProperty, as load() creates them.
    const auto *row = static_cast<const ObjectProperty *>(rows.at(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case 0:
            return row->id();
        case 1:
            // Shows the component's name, but gives its id under the edit role.
            return role == Qt::DisplayRole ? QVariant(row->objectName()) : QVariant(row->objectId());
        case 2:
            return row->name();
        case 3:
            return row->value();
        }
        return QVariant();
    case Qt::DecorationRole:
        if (index.column() != 1)
            return QVariant();
        // Three states. With mask 2, active 0 is off everywhere and gets the error icon; active 6
        // gives 6 & 2 = 2 and gets the apply icon; active 4 gives 0, so it is active only under
        // other masks and gets the unknown icon.
        if (row->active() == 0)
            return stateIcon(QStringLiteral(":/RES/Error.png"));
        if (row->active() & ActiveMask::number())
            return stateIcon(QStringLiteral(":/RES/Apply.png"));
        return stateIcon(QStringLiteral(":/RES/unknown.png"));
    case Qt::FontRole:
        return QFont();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

bool ObjectPropertyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the value column is accepted, which has to agree with flags().
    if (role != Qt::EditRole || !index.isValid() || index.column() != 3)
        return false;
    if (index.row() >= rows.size()) {
        qDebug() << "invalid list index " << index.row();
        return false;
    }
    auto *row = static_cast<ObjectProperty *>(rows.at(index.row()));
    // The live component gets the value before the row is saved, so a false result from the save
    // does not mean that the component kept its old value.
    row->setValue(value.toString());
    return row->dbSave();
}

QVariant ObjectPropertyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *headers[] = {"id", "object_id", "name", "value"};
    // The limit 4 has to match the header array and columnCount(): a new column needs a change in
    // all of these and in data().
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return QString::fromLatin1(headers[section]);
    return SyncTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ObjectPropertyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 3)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
