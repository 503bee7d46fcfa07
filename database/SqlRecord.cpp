/*
 * Keeps one table row as an inherited list of fields plus m_id, the key under which it is stored.
 * An m_id of 0 stands for a row not stored yet, and save() uses it to choose between insert() and
 * update(). load() and setRecord() replace the fields and take the key from the "id" field, while
 * insert() takes it from the database. Table names in the hand-built statements pass through the
 * driver's escaping, and the values are bound.
 */
#include "SqlRecord.h"

#include "Baza.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlTableModel>

namespace {

QString escapedTable(const QSqlDatabase &db, const QString &table)
{
    return db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
}

} // namespace

SqlRecord::SqlRecord(const QString &tableName)
    : m_tableName(tableName)
{
}

SqlRecord::SqlRecord(const QString &tableName, int id)
    : m_tableName(tableName)
{
    load(id);
}

SqlRecord::SqlRecord(QSqlTableModel *model)
    : m_tableName(model->tableName())
{
    // Without a row number the model returns its fields with no values, so this gives an empty
    // record with m_id 0 that save() would insert.
    const QSqlRecord structure = model->record();
    for (int i = 0; i < structure.count(); ++i)
        append(structure.field(i));
}

bool SqlRecord::load(int id)
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query = sqlQuery(db);
    query.prepare(QStringLiteral("select * from ") + escapedTable(db, m_tableName) + QStringLiteral(" where id = ?"));
    query.addBindValue(id);
    if (execQuery(query) && query.next()) {
        // The old fields are dropped only once a row has been found.
        clear();
        const QSqlRecord row = query.record();
        for (int i = 0; i < row.count(); ++i) {
            append(row.field(i));
            // The base class is named because setValue(name, value) declared in this class hides
            // its overloads, including the one taking an index.
            QSqlRecord::setValue(i, row.value(i));
        }
        if (row.contains(QStringLiteral("id")))
            m_id = row.value(QStringLiteral("id")).toInt();
        return true;
    }
    // After a failed load the fields stay as they were, but with the key gone a following save()
    // inserts.
    m_id = 0;
    qWarning() << "Unable to load record " << m_tableName << id << query.lastError();
    return false;
}

bool SqlRecord::save()
{
    return m_id != 0 ? update() : insert();
}

bool SqlRecord::update()
{
    QSqlTableModel model(nullptr, Baza::instance()->database());
    model.setTable(m_tableName);
    // Changes wait in the model until submitAll(), so its result tells whether they were written.
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    // Narrows the model to the stored row, which makes row 0 below the right one; an m_id of 12
    // gives "id=12".
    model.setFilter(QStringLiteral("id=") + QString::number(m_id));
    model.select();
    // With no row to set there is nothing to submit: that is not a save.
    if (!model.setRecord(0, *this)) {
        qCritical() << m_tableName << "unable to set record" << static_cast<const QSqlRecord &>(*this);
        return false;
    }
    if (!model.submitAll()) {
        qCritical() << "unable to save record " << m_tableName << model.lastError();
        return false;
    }
    return true;
}

bool SqlRecord::insert()
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query = sqlQuery(db);
    QStringList names;
    QStringList marks;
    // Names and marks are built in field order, and the values are bound in that same order after
    // prepare(). Fields name and price give two columns, two marks and two values.
    for (int i = 0; i < count(); ++i) {
        names << db.driver()->escapeIdentifier(fieldName(i), QSqlDriver::FieldName);
        marks << QStringLiteral("?");
    }
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES(%3)")
                      .arg(escapedTable(db, m_tableName), names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))));
    for (int i = 0; i < count(); ++i)
        query.addBindValue(value(i));
    if (!execQuery(query)) {
        qCritical() << "unable to save record " << m_tableName << query.lastError();
        return false;
    }
    int newId = 0;
    if (db.driverName() == QLatin1String("QPSQL")) {
        // PostgreSQL names the sequence behind a serial id column after table and column, so table
        // items has items_id_seq. CURRVAL is kept per session, so it has to be asked on the
        // connection that did the insert.
        const QString sequence = db.driver()->escapeIdentifier(m_tableName + QLatin1String("_id_seq"), QSqlDriver::FieldName);
        if (!query.exec(QStringLiteral("SELECT CURRVAL('") + sequence + QStringLiteral("')")) || !query.next())
            return false;
        newId = query.value(0).toInt();
    } else {
        newId = query.lastInsertId().toInt();
    }
    m_id = newId;
    // The field is set along with m_id because remove() reads the key from the field.
    setValue(QStringLiteral("id"), newId);
    return true;
}

bool SqlRecord::remove()
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query = sqlQuery(db);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(escapedTable(db, m_tableName)));
    // Uses the "id" field and not m_id; a record without that field gives 0 here.
    query.addBindValue(value(QStringLiteral("id")).toInt());
    return execQuery(query);
}

void SqlRecord::setRecord(const QSqlRecord &record)
{
    clear();
    for (int i = 0; i < record.count(); ++i) {
        append(record.field(i));
        QSqlRecord::setValue(i, record.value(i));
    }
    // A record without an "id" field leaves m_id as it was, so a later save() still goes to the
    // same row.
    if (record.contains(QStringLiteral("id")))
        m_id = record.value(QStringLiteral("id")).toInt();
}

bool SqlRecord::setValue(const QString &name, const QVariant &value)
{
    // QSqlRecord ignores a value for a name it does not have, so the field is added first with the
    // value's type. Setting "id" this way changes the field but not m_id.
    if (!contains(name))
        append(QSqlField(name, value.type()));
    QSqlRecord::setValue(name, value);
    return true;
}
