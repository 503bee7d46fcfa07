#pragma once

#include <QDialog>

class QAbstractButton;
class QDialogButtonBox;
class QTableView;
class User;

// Lets the cashier choose one user of the current shift. The caller runs it
// modally and reads selectedUser() (null: no user chosen).
class SelectShiftUser : public QDialog
{
    Q_OBJECT

public:
    explicit SelectShiftUser(QWidget *parent = nullptr);

    User *selectedUser() const { return m_selected; }

private slots:
    void on_buttonBox_clicked(QAbstractButton *button);

private:
    // The chosen row's user, or null with a warning.
    User *chosenUser() const;

    QTableView *m_view = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    User *m_selected = nullptr;
};
