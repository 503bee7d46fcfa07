#include "UserMessagesForm.h"
#include "ui_UserMessagesForm.h"

#include "LogOnly.h"

#include <QStringListModel>

UserMessagesForm::UserMessagesForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::UserMessagesForm)
    , m_model(new QStringListModel)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    ui->listView->setModel(m_model);
    connect(ui->clear, &QPushButton::clicked, this, &UserMessagesForm::clearMessages);
}

UserMessagesForm::~UserMessagesForm()
{
    delete ui;
    delete m_model;
}

void UserMessagesForm::newMessage(QString message)
{
    // Wired to the log by a configuration, it still shows only what the
    // user is to read.
    if (isMarkedLogOnly(message))
        return;
    m_messages.removeOne(message);
    m_messages.prepend(message);
    m_model->setStringList(m_messages);
    show();
}

void UserMessagesForm::clearMessages()
{
    m_messages.clear();
}
