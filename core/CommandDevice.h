#pragma once

#include "Object.h"

class Command;
class CommandProcessor;

// A device that owns one command and hands it to a processor found by path.
class CommandDevice : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString processor READ processor WRITE setProcessor NOTIFY processorChanged)

public:
    explicit CommandDevice(QObject *parent = nullptr);

    QString processor() const { return m_processorPath; }
    Command *command() const { return m_command; }
    CommandProcessor *commandProcessor() const { return m_processor; }

signals:
    void processorChanged(QString processor);

public slots:
    void setProcessor(QString processor);
    void sendCommand();

protected:
    Command *m_command;
    QString m_processorPath;
    CommandProcessor *m_processor = nullptr;
};
