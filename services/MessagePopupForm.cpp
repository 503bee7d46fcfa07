/*
 * Keeps a list of critical messages and shows the window when one arrives. The handler's
 * onCritical signal leads to newMessage(), which updates m_messages and hands the whole list to
 * the view's model.
 */
#include "MessagePopupForm.h"
#include "ui_MessagePopupForm.h"

#include "LogOnly.h"
#include "MessageHandler.h"
#include "Object.h"

#include <QStringListModel>

MessagePopupForm::MessagePopupForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MessagePopupForm)
    , m_model(new QStringListModel)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    // The view does not take ownership of its model, so the destructor deletes it.
    ui->listView->setModel(m_model);
    connect(ui->clear, &QPushButton::clicked, this, &MessagePopupForm::clearMessages);

    // Only a handler that writes a log file is followed, as configured.
    const QList<QObject *> handlers = Object::objectsOfClass(QStringLiteral("MessageHandler"));
    if (!handlers.isEmpty()) {
        if (auto *handler = qobject_cast<MessageHandler *>(handlers.last()))
            connect(handler, &CoreMessageHandler::onCritical, this, &MessagePopupForm::newMessage);
    }
}

MessagePopupForm::~MessagePopupForm()
{
    delete ui;
    delete m_model;
}

void MessagePopupForm::newMessage(QString message)
{
    // A note for the log alone pops nothing up.
    if (isMarkedLogOnly(message))
        return;
    // A repeated text moves to the front: with A, B listed, another B gives B, A.
    const bool known = m_messages.removeOne(message);
    m_messages.prepend(message);
    m_model->setStringList(m_messages);
    show();
    // Only a new text restores a minimised window.
    if (!known)
        showNormal();
}

void MessagePopupForm::clearMessages()
{
    m_messages.clear();
}
