/*
 * Queues borrowed command pointers and moves one at a time into m_current. Commands leave in the
 * order added, unless put at the front.
 */
#include "CommandProcessor.h"

#include "Command.h"

#include <QDebug>

void CommandProcessor::addCommand(Command *command, bool atFront)
{
    if (!command)
        return;
    if (command->request().isEmpty())
        qWarning() << "Komanda prazna";
    if (m_buffer.contains(command))
        qWarning() << "Komanda vec postoji u buffer-u" << command->name();
    command->setState(Command::Queued);
    if (atFront)
        m_buffer.prepend(command);
    else
        m_buffer.append(command);
}

void CommandProcessor::takeNextCommand()
{
    // An empty queue leaves m_current null.
    m_current = m_buffer.isEmpty() ? nullptr : m_buffer.takeFirst();
}

void CommandProcessor::requeueCurrent(bool atFront)
{
    addCommand(m_current, atFront);
    m_current = nullptr;
}
