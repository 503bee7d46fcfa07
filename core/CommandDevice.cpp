/*
 * Finds a command processor by its path and queues the device's one command there.
 */
#include "CommandDevice.h"

#include "Command.h"
#include "CommandProcessor.h"

#include <QDebug>

CommandDevice::CommandDevice(QObject *parent)
    : Object(parent)
    , m_command(new Command(this))
{
}

void CommandDevice::setProcessor(QString processor)
{
    if (m_processorPath == processor)
        return;
    m_processorPath = processor;
    emit processorChanged(processor);
    if (QObject *found = Object::findObject(processor, QStringLiteral("CommandProcessor"))) {
        // qt_metacast returns the address of the CommandProcessor part, which under multiple
        // inheritance can differ from the QObject address, or null when the object lacks that
        // interface.
        if (auto *p = static_cast<CommandProcessor *>(found->qt_metacast("CommandProcessor")))
            m_processor = p;
    }
}

void CommandDevice::sendCommand()
{
    if (!m_processor) {
        qCritical() << objectName() << "Nije dodijeljen procesor za komande, ne moze se poslati";
        return;
    }
    m_processor->addCommand(m_command, false);
}
