#pragma once

#include <QHash>
#include <QModelIndex>
#include <QString>
#include <QVariant>
#include <QSqlRecord>
#include <QWidget>

class NullSqlRelationalDelegate;
class QDataWidgetMapper;
class QLabel;
class QSqlRelationalTableModel;

namespace Ui {
class RecordEditForm;
}

// One row of any table as a column of labelled editors, with reload, insert,
// delete and save. Works on the shared model of the table it is given.
class RecordEditForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QModelIndex currentRow READ currentRow WRITE setCurrentRow NOTIFY currentRowChanged)

public:
    explicit RecordEditForm(QWidget *parent = nullptr);
    ~RecordEditForm() override;

signals:
    void currentRowChanged(QModelIndex currentRow);

public slots:
    QWidget *fieldWidget(int fieldIndex);
    QWidget *recordWidget();
    QSqlRelationalTableModel *model();
    void setModel(QSqlRelationalTableModel *model);
    QModelIndex currentRow();
    void setCurrentRow(QModelIndex currentRow);

private slots:
    void on_refresh_clicked();
    void on_insert_clicked();
    void on_remove_clicked();
    void on_save_clicked();

private:
    void clearEditors();
    // The outcome of an action in the line under the buttons.
    void showOutcome(const QString &text);
    // A refusal of the database, with its reason, in a box the user closes.
    void showRefusal(const QString &objectName, const QString &title, const QString &text, const QString &reason);
    // The declared types of the model's table, by column.
    QHash<QString, QString> declaredTypes() const;
    // What is typed into the editor of a column, as the column keeps it;
    // null with the reason in *problem when it cannot keep it.
    QVariant typedValue(int column, QWidget *editor, const QHash<QString, QString> &types, QString *problem) const;
    // A typed value refused before anything was written: the reason on the
    // form and the editor to correct it in focus.
    void refuseInput(QWidget *editor, const QString &objectName, const QString &title, const QString &text,
                     const QString &reason);
    QVariant idOfRow(int row) const;
    // The id of the record the last insert stored, null when not known.
    QVariant insertedId(const QSqlRecord &record, int first) const;
    int rowOfId(const QVariant &id, int fallback) const;

    Ui::RecordEditForm *ui;
    QSqlRelationalTableModel *m_model = nullptr;
    QDataWidgetMapper *m_mapper = nullptr;
    NullSqlRelationalDelegate *m_delegate = nullptr;
    QWidget *m_recordWidget = nullptr;
    QModelIndex m_currentRow;
    QLabel *m_outcome = nullptr;
    // The delegate's reason for a value it did not write during a save.
    QString m_refused;
};
