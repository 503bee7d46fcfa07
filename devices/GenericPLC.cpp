#include "GenericPLC.h"

#include <QStringList>

namespace {

// A channel count from the model; anything but a whole number, or a
// negative one, counts as no channels.
int channelCount(const QString &part)
{
    bool ok = false;
    const int count = part.toInt(&ok);
    return ok && count > 0 ? count : 0;
}

} // namespace

GenericPLC::GenericPLC(QObject *parent)
    : QObject(parent)
{
}

void GenericPLC::read(const QByteArray &data)
{
    int start = 0;
    for (int i = 1; i < data.size(); ++i) {
        const char byte = data.at(i);
        if (byte >= 'a' && byte <= 'z') {
            processData(data.mid(start, i - start));
            start = i;
        }
    }
    if (start < data.size())
        processData(data.mid(start));
    emit received(data);
}

void GenericPLC::write(const QByteArray &data)
{
    emit sent(data);
}

void GenericPLC::setModel(QString arg)
{
    if (m_model == arg)
        return;
    m_model = arg;
    const QStringList parts = arg.split(QLatin1Char(':'));
    // split() always gives at least one part
    setDigitalInput(QString(channelCount(parts.at(0)), QLatin1Char('?')));
    if (parts.size() >= 2)
        setDigitalOutput(QString(channelCount(parts.at(1)), QLatin1Char('?')));
    emit modelChanged(arg);
}

void GenericPLC::setDigitalInput(QString arg)
{
    if (m_digitalInput == arg)
        return;
    m_digitalInput = arg;
    emit digitalInputChanged(arg);
}

void GenericPLC::setDigitalOutput(QString arg)
{
    if (m_digitalOutput == arg)
        return;
    m_digitalOutput = arg;
    emit digitalOutputChanged(arg);
}

void GenericPLC::processData(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    QByteArray rest = data.mid(1);
    const int nul = rest.indexOf('\0');
    if (nul >= 0)
        rest.truncate(nul);
    // Bytes that are no UTF-8 become the replacement character: the state
    // then shows that the channel reported something unreadable.
    const QString state = QString::fromUtf8(rest);
    switch (data.at(0)) {
    case 'i':
        setDigitalOutput(state);
        break;
    case 'u':
        setDigitalInput(state);
        break;
    default:
        break;
    }
}
