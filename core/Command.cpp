/*
 * Stores the bytes of an exchange and signals changes of its state and name. Setting a value it
 * already has emits nothing.
 */
#include "Command.h"

Command::Command(QObject *parent)
    : QObject(parent)
{
}

Command::Command(const QByteArray &data, QObject *parent)
    : QObject(parent)
    , data(data)
{
}

QByteArray Command::request() const
{
    return command + data;
}

QByteArray Command::response() const
{
    return responseHead + responseData;
}

void Command::setState(Command::State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
    if (state == Finished)
        emit finished();
}

void Command::setName(QString name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged(name);
}

void Command::clear()
{
    retries = 0;
    timeout = 0;
    command.clear();
    data.clear();
    responseHead.clear();
    responseData.clear();
    setName(QString());
    // Comes last, so that slots run by this change find the fields already empty and may fill them
    // again.
    setState(Init);
}
