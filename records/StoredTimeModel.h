#pragma once

#include "Record.h"
#include "StoredTime.h"

#include <QDateTime>
#include <QModelIndex>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

// An SQL model (QSqlQueryModel, QSqlTableModel or one of their kinds) whose
// date-time columns read as local time and are written back in the stored
// form: views and mappers get the same local QDateTime a record would give,
// on either engine. Date-time columns are those the driver reports as such
// (MariaDB), those the schema knows for a table model's table, and the
// result names given with setDateTimeColumns (a query's aliases).
template<class Model>
class StoredTimeModel : public Model
{
public:
    using Model::Model;

    void setDateTimeColumns(const QStringList &names)
    {
        m_names = QSet<QString>(names.cbegin(), names.cend());
        findDateTimeColumns();
    }
    bool isDateTimeColumn(int column) const { return m_columns.contains(column); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        const QVariant value = Model::data(index, role);
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || !m_columns.contains(index.column()))
            return value;
        const QDateTime local = StoredTime::read(m_driverName, value);
        // With its offset, not as local time: a table model's edit cache is
        // filled from this, and read again it must stay the same moment.
        return local.isValid() ? QVariant(local.toOffsetFromUtc(local.offsetFromUtc())) : value;
    }

    // A date-time column takes a date-time or a text in a form StoredTime
    // reads; any other text is refused, never stored in a form of its own.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        if (role != Qt::EditRole || !m_columns.contains(index.column()) || !value.isValid() || value.isNull())
            return Model::setData(index, value, role);
        QDateTime moment;
        if (value.userType() == QMetaType::QDateTime) {
            moment = value.toDateTime();
        } else if (value.userType() == QMetaType::QDate) {
            moment = QDateTime(value.toDate(), QTime(0, 0));
        } else if (!StoredTime::isNone(value.toString())) {
            moment = StoredTime::parse(value.toString());
            if (!moment.isValid())
                return false;
        }
        return Model::setData(index, StoredTime::bound(m_driverName, moment), role);
    }

    // A table model's columns may be taken out after its select.
    bool removeColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override
    {
        const bool removed = Model::removeColumns(column, count, parent);
        findDateTimeColumns();
        return removed;
    }

protected:
    void queryChange() override
    {
        Model::queryChange();
        findDateTimeColumns();
    }

private:
    void findDateTimeColumns()
    {
        m_driverName = StoredTime::driverName(this->query().driver());
        const QSqlRecord fields = this->record();
        const QSet<QString> ofTable = tableDateTimes();
        m_columns.clear();
        for (int i = 0; i < fields.count(); ++i) {
            const QString name = fields.fieldName(i);
            if (fields.field(i).type() == QVariant::DateTime || m_names.contains(name) || ofTable.contains(name))
                m_columns.insert(i);
        }
    }

    template<class M = Model>
    auto tableOf(const M *model, int) const -> decltype(model->tableName())
    {
        return model->tableName();
    }
    QString tableOf(const Model *, long) const { return QString(); }

    QSet<QString> tableDateTimes() const
    {
        const QString table = tableOf(static_cast<const Model *>(this), 0);
        return table.isEmpty() ? QSet<QString>() : Record::dateTimeColumns(table);
    }

    QSet<QString> m_names;
    QSet<int> m_columns;
    QString m_driverName;
};
