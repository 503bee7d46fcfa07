#pragma once

#include <QModelIndex>
#include <QString>
#include <QWidget>

class QSqlRelationalTableModel;
class RecordSelectForm;
class RecordEditForm;
class RecordPropertiesAdministrationForm;
class TableGraphAdministrationForm;
class QTabWidget;

namespace Ui {
class TableAdministrationForm;
}

// Browses and edits one table: the record list beside the record's fields
// and, where the database has the companion tables, its properties and graph.
class TableAdministrationForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString tableName READ tableName WRITE setTableName NOTIFY tableNameChanged)

public:
    Q_INVOKABLE explicit TableAdministrationForm(QWidget *parent = nullptr);
    ~TableAdministrationForm() override;

    // Administrators only: refuses to show without the right.
    void setVisible(bool visible) override;

    QSqlRelationalTableModel *model() const { return m_model; }
    RecordSelectForm *recordSelectForm() const;
    RecordEditForm *recordEditForm() const;
    RecordPropertiesAdministrationForm *recordPropertiesAdministrationForm() const;
    TableGraphAdministrationForm *tableGraphAdministrationForm() const;
    QTabWidget *tabWidget() const;

signals:
    void tableNameChanged(QString tableName);

public slots:
    QString tableName();
    void detectHistoryTable();
    void detectGraphTable();
    void setTableName(QString tableName);
    void currentRowChanged(QModelIndex index);

private:
    void removeTab(QWidget *page);

    Ui::TableAdministrationForm *ui;
    QSqlRelationalTableModel *m_model = nullptr;
    QString m_tableName;
};
