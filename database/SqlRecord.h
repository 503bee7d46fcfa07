#pragma once

#include <QSqlRecord>
#include <QString>
#include <QVariant>

class QSqlTableModel;

// A plain row of one table for code without a record type of its own:
// loads itself by id, saves (update or insert) and deletes itself.
class SqlRecord : public QSqlRecord
{
public:
    explicit SqlRecord(const QString &tableName);
    SqlRecord(const QString &tableName, int id);
    explicit SqlRecord(QSqlTableModel *model);

    bool load(int id);
    bool save();
    bool remove();
    void setRecord(const QSqlRecord &record);
    bool setValue(const QString &name, const QVariant &value);

    int id() const { return m_id; }
    QString tableName() const { return m_tableName; }

private:
    bool update();
    bool insert();

    int m_id = 0;
    QString m_tableName;
};
