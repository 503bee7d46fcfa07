#pragma once

#include "ResponsiveWidget.h"

#include <QDialog>
#include <QModelIndex>

class ActiveIcon;
class Subject;
class SubjectSearchModel;

namespace Ui {
class SubjectSearchForm;
}

// The modal picker through which a screen chooses a customer, supplier or
// guarantor: one input line filters the subjects by id, name or code, the
// current row is the chosen subject, and a new subject can be added on the
// spot. The caller runs it with exec() and, when accepted, reads
// currentSubject (null: the caller clears its subject).
class SubjectSearchForm : public QDialog, public ResponsiveWidget
{
    Q_OBJECT

public:
    explicit SubjectSearchForm(QWidget *parent = nullptr);
    ~SubjectSearchForm() override;

    // The subject of the current row, owned by the process-wide subject
    // model; null when no row is current or its subject is not in the model.
    Subject *currentSubject = nullptr;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void responsive() override;

public slots:
    void prev();
    void next();
    void filter();
    void clear();
    void displayCurrentSubject();
    void on_cancel_clicked();
    void on_confirm_clicked();
    void on_tableView_doubleClicked(QModelIndex index);
    void on_remove_clicked();
    void on_insert_clicked();

private:
    void sendKey(int key);

    Ui::SubjectSearchForm *ui;
    SubjectSearchModel *m_model;
    ActiveIcon *m_icon;
};
