#pragma once

#include <QStringList>
#include <QWidget>

class QStringListModel;

namespace Ui {
class MessagePopupForm;
}

// A small always-on-top window that pops up with every error text, newest
// first, each text once.
class MessagePopupForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit MessagePopupForm(QWidget *parent = nullptr);
    ~MessagePopupForm() override;

    QStringList messages() const { return m_messages; }

public slots:
    void newMessage(QString message);
    void clearMessages();

private:
    Ui::MessagePopupForm *ui;
    QStringList m_messages;
    QStringListModel *m_model;
};
