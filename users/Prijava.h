#pragma once

#include <QDialog>
#include <QModelIndex>

class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class User;

// The login dialog: a user picks or types a name and a password; the
// caller reads userId after the modal run (0: nobody logged in). It changes
// neither the session user nor the shift itself.
class Prijava : public QDialog
{
    Q_OBJECT

public:
    Prijava();

    void setCancelText(const QString &text);
    // Fills in the name (a shift continuing after a restart): the user
    // still types the password and may log in as someone else instead.
    void suggestUser(const QString &username);

    // Id of the user who logged in; 0 until a login succeeds.
    int userId = 0;

public slots:
    void setForcedUser(User *u);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void on_TVidljivi_clicked(QModelIndex index);
    void on_TVidljivi_doubleClicked(QModelIndex index);
    void on_Odustani_clicked();
    void on_Prijavi_clicked();

private:
    void buildForm();
    void retranslate();
    void focusPassword();

    QSqlQueryModel *m_users = nullptr;
    QTableView *m_list = nullptr;
    QLabel *m_userLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_login = nullptr;
};
