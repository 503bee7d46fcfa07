#pragma once

#include <QModelIndex>
#include <QString>
#include <QWidget>

class QLabel;
class QSqlRelationalTableModel;

namespace Ui {
class RecordSelectForm;
}

// The record list of the table administration window: the id and one chosen
// field of a table's shared model, narrowed by the text typed above it.
class RecordSelectForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString tableName READ tableName WRITE setTableName NOTIFY tableNameChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QString filterField READ filterField WRITE setFilterField NOTIFY filterFieldChanged)
    Q_PROPERTY(QModelIndex currentRow READ currentRow WRITE setCurrentRow NOTIFY currentRowChanged)

public:
    explicit RecordSelectForm(QWidget *parent);
    ~RecordSelectForm() override;

signals:
    void tableNameChanged(QString tableName);
    void filterChanged(QString filter);
    void filterFieldChanged(QString filterField);
    void currentRowChanged(QModelIndex currentRow);

public slots:
    QModelIndex currentRow();
    void setCurrentRow(QModelIndex currentRow);
    void setTableHeader();
    QSqlRelationalTableModel *model();
    void setModel(QSqlRelationalTableModel *model);
    QString tableName();
    void setTableName(QString tableName);
    QString filter();
    void setFilter(QString filter);
    QString filterField();
    void setFilterField(QString filterField);

private:
    void forgetCurrentRow();
    void applyFilter();
    QString matchingIds(const QString &text, bool *ok) const;

    Ui::RecordSelectForm *ui;
    QSqlRelationalTableModel *m_model = nullptr;
    QString m_tableName;
    QString m_filter;
    QString m_filterField;
    QModelIndex m_currentRow;
    QMetaObject::Connection m_resetConnection;
    QMetaObject::Connection m_changeConnection;
    // Why the last cell edit was not written.
    QLabel *m_refusal = nullptr;
};
