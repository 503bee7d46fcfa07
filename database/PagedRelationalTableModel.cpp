#include "PagedRelationalTableModel.h"

#include "SqlQuery.h"

#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QSqlRelation>

PagedRelationalTableModel::PagedRelationalTableModel(QObject *parent, const QSqlDatabase &db)
    : PagedTable<QSqlRelationalTableModel>(parent, db)
{
}

QVariant PagedRelationalTableModel::data(const QModelIndex &index, int role) const
{
    // Past QSqlRelationalTableModel::data, which would read the related
    // table whole into its dictionary.
    if (role == Qt::DisplayRole && index.isValid() && relation(index.column()).isValid() && isDirty(index)) {
        const QVariant key = QSqlTableModel::data(index, Qt::EditRole);
        if (key.isValid() && !key.isNull()) {
            const QVariant name = relatedValue(index.column(), key);
            if (name.isValid())
                return name;
        }
    }
    return QSqlTableModel::data(index, role);
}

bool PagedRelationalTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::EditRole && index.isValid() && index.column() > 0 && relation(index.column()).isValid()) {
        // As Qt's own model: only a key the related table holds.
        if (value.isNull() || !relatedValue(index.column(), value).isValid())
            return false;
    }
    return QSqlTableModel::setData(index, value, role);
}

QSqlTableModel *PagedRelationalTableModel::relationModel(int column) const
{
    const QSqlRelation related = relation(column);
    if (!related.isValid())
        return nullptr;
    QSqlTableModel *&model = m_relationModels[column];
    if (!model) {
        auto *self = const_cast<PagedRelationalTableModel *>(this);
        model = new PagedTable<QSqlTableModel>(self, database());
        model->setTable(related.tableName());
        // A combo box reads on to the related row it shows, through a
        // shop's items: of each row only what picks it (the key, the name
        // shown and the primary key the pages go by) is read and held.
        const QSqlIndex key = model->primaryKey();
        for (int i = model->record().count() - 1; i >= 0; --i) {
            const QString name = model->record().fieldName(i);
            if (name != related.indexColumn() && name != related.displayColumn() && !key.contains(name))
                model->removeColumn(i);
        }
        model->select();
    }
    return model;
}

void PagedRelationalTableModel::setRelation(int column, const QSqlRelation &relation)
{
    delete m_relationModels.take(column);
    m_names.remove(column);
    QSqlRelationalTableModel::setRelation(column, relation);
}

bool PagedRelationalTableModel::select()
{
    // A name read for an edited key may have changed since.
    m_names.clear();
    return PagedTable<QSqlRelationalTableModel>::select();
}

QVariant PagedRelationalTableModel::relatedValue(int column, const QVariant &key) const
{
    const QString text = key.toString();
    QHash<QString, QVariant> &names = m_names[column];
    const auto known = names.constFind(text);
    if (known != names.constEnd())
        return known.value();
    const QSqlRelation related = relation(column);
    const QSqlDriver *driver = database().driver();
    if (!driver)
        return QVariant();
    QSqlQuery query = sqlQuery(database());
    query.setForwardOnly(true);
    const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                  .arg(driver->escapeIdentifier(related.displayColumn(), QSqlDriver::FieldName),
                                       driver->escapeIdentifier(related.tableName(), QSqlDriver::TableName),
                                       driver->escapeIdentifier(related.indexColumn(), QSqlDriver::FieldName));
    QVariant found;
    if (query.prepare(statement)) {
        query.addBindValue(key);
        if (execQuery(query) && query.next())
            found = query.value(0);
    }
    query.finish();
    // A row found is named by its value, a null name included.
    if (found.isValid())
        names.insert(text, found);
    return found;
}
