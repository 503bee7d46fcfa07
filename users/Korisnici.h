#pragma once

#include "UserInfo.h"

#include <QDialog>
#include <QItemSelection>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSqlTableModel;
class QTableView;
class QToolButton;

// User administration: lists table "user" and adds, changes and deletes
// users by SQL statements. Administrators only; the list never shows a
// password or token column.
class Korisnici : public QDialog
{
    Q_OBJECT

public:
    Korisnici();

    // A new non-modal window, or null (and a log line) without the right.
    static Korisnici *showAdministration();

    // The columns the list shows, by name; every other column is hidden.
    static const QStringList shownColumns;

    const UserInfo &userInfo() const { return m_info; }
    QString lastError() const { return m_info.lastError; }

    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void on_Osvjezi_clicked();
    void on_Dodaj_clicked();
    void on_Obrisi_clicked();
    void on_Sacuvaj_clicked();
    void onSelekcija(QItemSelection sel, QItemSelection des);

private:
    void buildForm();
    void retranslate();
    void showColumns();
    void fillForm();
    // The form into the user info; false, with the reason shown, when the
    // rights are no whole number.
    bool readForm();
    // Reselects the list and empties the form, whatever the outcome.
    void reset();
    bool confirmDelete();

    UserInfo m_info;
    QSqlTableModel *m_model = nullptr;
    QGroupBox *m_box = nullptr;
    QLineEdit *m_search = nullptr;
    QTableView *m_view = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_save = nullptr;
    QLabel *m_usernameLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLabel *m_flagsLabel = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_flags = nullptr;
    QCheckBox *m_visible = nullptr;
    QCheckBox *m_active = nullptr;
};
