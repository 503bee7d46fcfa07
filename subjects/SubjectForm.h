#pragma once

#include <QModelIndex>
#include <QWidget>

class QSqlTableModel;

namespace Ui {
class SubjectForm;
}

// Every subject by name on the left and, on the right, the free-form
// properties (table "property") of the subject clicked last. The form only
// shows: neither list can be edited and neither model writes back.
class SubjectForm : public QWidget
{
    Q_OBJECT

public:
    explicit SubjectForm(QWidget *parent = nullptr);
    ~SubjectForm() override;

public slots:
    void subjectSelected(QModelIndex index);

private:
    Ui::SubjectForm *ui;
    QSqlTableModel *m_subjects;
    QSqlTableModel *m_properties;
};
