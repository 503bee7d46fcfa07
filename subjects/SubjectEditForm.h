#pragma once

#include <QDialog>
#include <QVariantMap>

class ActiveIcon;
class PublicSubjectRegisterClient;
class Subject;

namespace Ui {
class SubjectEditForm;
}

// The dialog in which the user fills in a subject before it is stored:
// kind, identification, name, VAT number, address, and (after
// showSyncFields) the values only the central server keeps. The name and
// address can be taken from a public company register by the number in
// `code`. It writes the entries into the subject on accept; it neither
// validates nor stores.
class SubjectEditForm : public QDialog
{
    Q_OBJECT

public:
    explicit SubjectEditForm(QWidget *parent = nullptr);
    ~SubjectEditForm() override;

    Subject *subject() const { return m_subject; }

public slots:
    void setSubject(Subject *subject);
    void displaySubject();
    void showSyncFields();
    void on_accept_clicked();
    void on_saveDefault_clicked();

private:
    void buildRegisterSearch();
    void registerAnswered(PublicSubjectRegisterClient *client, const QVariantMap &result);
    void selectStoredIdentityType(int id);
    // Written when the text is not empty; else removed from the subject, so
    // a new row takes the table's default and a stored row keeps its value.
    void writeOrRemove(const QString &column, const QString &text);

    Ui::SubjectEditForm *ui;
    Subject *m_subject = nullptr;
    ActiveIcon *m_searchIcon = nullptr;
};
