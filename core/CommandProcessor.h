#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>

class Command;

// Command buffer mixed into classes that send commands one at a time.
// It owns none of the commands.
class CommandProcessor
{
public:
    CommandProcessor() = default;

    void addCommand(Command *command, bool atFront = false);
    void takeNextCommand();
    int bufferSize() const { return m_buffer.size(); }
    void clearBuffer() { m_buffer.clear(); }
    void requeueCurrent(bool atFront = false);

    Command *currentCommand() const { return m_current; }
    const QList<Command *> &buffer() const { return m_buffer; }

protected:
    ~CommandProcessor() = default;

    Command *m_current = nullptr;
    QDateTime m_timeStamp;
    QList<Command *> m_buffer;
};

Q_DECLARE_INTERFACE(CommandProcessor, "morvanek.CommandProcessor")
