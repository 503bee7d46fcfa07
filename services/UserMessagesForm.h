#pragma once

#include <QStringList>
#include <QWidget>

class QStringListModel;

namespace Ui {
class UserMessagesForm;
}

// The main window's list of errors for the user, newest first, each once.
class UserMessagesForm : public QWidget
{
    Q_OBJECT

public:
    explicit UserMessagesForm(QWidget *parent = nullptr);
    ~UserMessagesForm() override;

    QStringList messages() const { return m_messages; }

public slots:
    void newMessage(QString message);
    void clearMessages();

private:
    Ui::UserMessagesForm *ui;
    QStringList m_messages;
    QStringListModel *m_model;
};
