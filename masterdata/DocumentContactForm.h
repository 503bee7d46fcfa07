#pragma once

#include "ResponsiveWidget.h"

#include <QDialog>

class ActiveIcon;
class Contact;
class QLabel;

namespace Ui {
class DocumentContactForm;
}

// The dialog in which the cashier enters, changes or removes the contact
// person of the current document; it saves the contact row itself.
//
// The dialog holds its contact as one of the contact's holders and never
// deletes a contact the caller passed in. One it created is the caller's
// once the dialog is accepted; otherwise the dialog deletes it.
class DocumentContactForm : public QDialog, public ResponsiveWidget
{
    Q_OBJECT

public:
    explicit DocumentContactForm(QWidget *parent = nullptr);
    ~DocumentContactForm() override;

    void setContact(Contact *contact);
    Contact *contact() const { return m_contact; }
    QString lastError() const { return m_lastError; }

    void responsive() override;

signals:
    void contactChanged();
    void emptyChanged(bool empty);

public slots:
    void clear();
    void on_save_clicked();
    void on_revert_clicked();
    void on_cancel_clicked();
    void on_remove_clicked();

private:
    void hold(Contact *contact, bool created);
    void release(bool deleteCreated);
    void selectStoredId(int id, bool city);
    void showId(int id, bool city);
    // Why the last save did not go through, under the fields; empty hides it.
    void showMessage(const QString &text);

    Ui::DocumentContactForm *ui;
    ActiveIcon *m_icon;
    QLabel *m_message = nullptr;
    Contact *m_contact = nullptr;
    bool m_created = false;
    QString m_lastError;
};
