#pragma once

#include <QJsonObject>
#include <QSqlRecord>
#include <QString>

// A table row held directly as a JSON object: the members are its columns.
class JsonRecord : public QJsonObject
{
public:
    JsonRecord() = default;

    int id() const { return value(QStringLiteral("id")).toInt(0); }
    QString tableName() const { return m_tableName; }
    void setTableName(const QString &table) { m_tableName = table; }

    virtual void dbLoad(int id);
    virtual void fromSqlRecord(const QSqlRecord &row);

protected:
    QString m_tableName;
};
