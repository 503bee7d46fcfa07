/*
 * Polls a weighing indicator and publishes its weight. The timer runs getValue, which sends the
 * measure command through the owned port; bytes the port receives go through read into the frame
 * decoder, and a complete frame goes on to takeFrame. A valid frame clears m_pollOutstanding, the
 * flag by which getValue decides at the next tick whether the indicator still answers.
 */
#include "LibelaElsi.h"

#include "Port.h"

#include <QDebug>
#include <QTimer>

LibelaElsi::LibelaElsi(QObject *parent)
    : Object(parent)
    , m_port(new Port(this))
    , m_timer(new QTimer(this))
{
    connect(this, &QObject::objectNameChanged, m_port, &QObject::setObjectName);
    setInterface(QStringLiteral("Port"), m_port);
    connect(m_port, &Port::received, this, &LibelaElsi::read);
    connect(m_timer, &QTimer::timeout, this, &LibelaElsi::getValue);
    setInterface(QStringLiteral("QTimer"), m_timer);
}

void LibelaElsi::read(const QByteArray &data)
{
    for (const char byte : data) {
        // m_frame keeps its state between calls, so a frame may be spread over several chunks.
        switch (m_frame.take(static_cast<unsigned char>(byte))) {
        case ElsiFrame::Pending:
            break;
        case ElsiFrame::Complete:
            takeFrame(m_frame.payload());
            break;
        case ElsiFrame::BadCheck:
            setLastError(QStringLiteral("CRC Greška paketa, paket odbijen"));
            break;
        case ElsiFrame::Overflow:
            qWarning() << objectName() << "Predugacak paket odbacen, najvise bajtova" << ElsiFrame::maxFrameSize;
            break;
        }
    }
}

void LibelaElsi::takeFrame(const QByteArray &payload)
{
    int number = 0;
    // The payload goes into the message as the bytes came.
    const QString text = QString::fromLatin1(payload);
    // A frame that fails here returns before m_pollOutstanding is cleared, so it does not count as
    // an answer to the poll.
    switch (ElsiFrame::parse(payload, &number)) {
    case ElsiFrame::BadFormat:
        setLastError(QStringLiteral("Neispravan format podataka ") + text);
        return;
    case ElsiFrame::UnknownContent:
        setLastError(QStringLiteral("Nepoznat sadržaj paketa ") + text);
        return;
    case ElsiFrame::BadNumber:
        setLastError(QStringLiteral("Neispravan sadržaj paketa ") + text);
        return;
    case ElsiFrame::Valid:
        break;
    }
    m_pollOutstanding = false;
    setLive(true);
    setValue(number);
}

void LibelaElsi::getValue()
{
    // With an interval of 1000 ms, a poll sent at 1000 and still unanswered at 2000 turns live
    // false. The next poll goes out all the same, so an indicator that comes back is noticed.
    if (m_pollOutstanding)
        setLive(false);
    m_pollOutstanding = true;
    writeCommand('m');
}

void LibelaElsi::writeCommand(char cmd)
{
    m_port->write(ElsiFrame::command(cmd));
}

void LibelaElsi::setInterval(int interval)
{
    if (m_interval == interval)
        return;
    m_interval = interval;
    emit intervalChanged();
    if (interval != 0)
        m_timer->start(interval);
    else
        m_timer->stop();
}

void LibelaElsi::setValue(double value)
{
    if (qFuzzyCompare(value, m_value))
        return;
    qInfo() << "Izmjereno " << value;
    m_value = value;
    emit valueChanged(value);
}

void LibelaElsi::setLive(bool live)
{
    if (m_live == live)
        return;
    // The early return above keeps a lasting outage to a single error message.
    if (!live)
        setLastError(QStringLiteral("Prekid komunikacije!"));
    m_live = live;
    emit liveChanged();
}
