#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QStringList>

// Exports rows of one table, each with the rows of its child tables that
// refer to it by "<table>_id", as JSON. Default connection only.
class TableJSON : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString table READ table WRITE setTable NOTIFY tableChanged)
    Q_PROPERTY(QString childTables READ childTables WRITE setChildTables NOTIFY childTablesChanged)

public:
    Q_INVOKABLE explicit TableJSON(QObject *parent = nullptr);

signals:
    void tableChanged(QString table);
    void childTablesChanged(QString childTables);

public slots:
    void setTable(QString table);
    void setChildTables(QString childTables);
    QString table();
    QString childTables();
    QString recordToJSON(int id);
    QJsonArray jsonArrayWhere(QString fieldName, int value);

private:
    // Rows of a table whose field equals value; false on a failed statement.
    bool selectRows(const QString &tableName, const QString &fieldName, int value,
                    const QString &logName, QJsonArray *rows);

    QString m_table;
    QStringList m_childTables;
};
