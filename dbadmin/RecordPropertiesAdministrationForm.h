/*
 * Declares a widget that edits the companion rows of one record, picked in two steps: tableName
 * chooses the table and recordId the row.
 */
#pragma once

#include <QString>
#include <QWidget>

class QSqlTableModel;

namespace Ui {
class RecordPropertiesAdministrationForm;
}

// The name/value pairs that a companion "_property" table holds for one row
// of its main table.
class RecordPropertiesAdministrationForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString tableName READ tableName WRITE setTableName NOTIFY tableNameChanged)
    Q_PROPERTY(QString recordId READ recordId WRITE setRecordId NOTIFY recordIdChanged)

public:
    explicit RecordPropertiesAdministrationForm(QWidget *parent = nullptr);
    ~RecordPropertiesAdministrationForm() override;

    QSqlTableModel *model() const { return m_model; }

signals:
    void tableNameChanged(QString tableName);
    void recordIdChanged(QString recordId);

public slots:
    QString tableName();
    QString recordId();
    void setTableHeader();
    void setTableName(QString tableName);
    void setRecordId(QString recordId);

private slots:
    // setupUi connects these slots by name to the widgets refresh, insert, remove and save, so
    // renaming either side breaks the link without a compile error.
    void on_refresh_clicked();
    void on_insert_clicked();
    void on_remove_clicked();
    void on_save_clicked();

private:
    QString referenceColumn() const;

    Ui::RecordPropertiesAdministrationForm *ui;
    QSqlTableModel *m_model = nullptr;
    QString m_tableName;
    // TableAdministrationForm passes an empty string when no row is current.
    QString m_recordId;
};
