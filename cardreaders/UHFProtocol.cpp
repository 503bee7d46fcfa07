/*
 * Carries queued commands over one line, with m_current as the sign that the line is busy. onTimer
 * moves the next command from the base class's queue into m_current and writeCommand sends it as a
 * frame. Incoming bytes go the other way: read feeds them to m_reader, and each frame with a right
 * check goes to decodeResponse, which stores the answer and frees the line. Silence is noticed
 * only on a tick, so timeouts are as coarse as the poll interval.
 */
#include "UHFProtocol.h"

#include "Command.h"
#include "TimeSource.h"

#include <QDebug>
#include <QTimer>

UHFProtocol::UHFProtocol(QObject *parent)
    : ProtocolLayer(parent)
    , m_pollTimer(new QTimer(this))
{
    connect(m_pollTimer, &QTimer::timeout, this, &UHFProtocol::onTimer);
    connect(this, &UHFProtocol::fastRollCall, this, &UHFProtocol::onTimer);
}

UHFProtocol::~UHFProtocol() = default;

void UHFProtocol::setInterval(int interval)
{
    if (m_interval == interval)
        return;
    m_interval = interval;
    // A stopped timer leaves queued commands where they are; a fastRollCall signal still runs a
    // single step.
    if (interval <= 0) {
        m_pollTimer->stop();
    } else {
        m_pollTimer->setInterval(interval);
        m_pollTimer->start();
    }
    emit intervalChanged(interval);
}

void UHFProtocol::readCards()
{
}

Command *UHFProtocol::ownCommand(const QString &name, uchar code, uchar address, const QByteArray &data, int retries,
                                 int timeout)
{
    auto *c = new Command(this);
    c->setName(name);
    // Code first, address second: writeCommand reads the two bytes back by these positions.
    // identify() with its default address gives 80 FF.
    c->command = QByteArray(1, char(code)) + char(address);
    c->data = data;
    c->retries = retries;
    c->timeout = timeout;
    return c;
}

void UHFProtocol::writeCommandRaw(uchar command, QByteArray data, uchar address)
{
    addCommand(ownCommand(QStringLiteral("Rucna komanda ") + QString::number(command), command, address, data, 0, 1000));
}

void UHFProtocol::identify(int address)
{
    addCommand(ownCommand(QStringLiteral("Identify"), IdentifyCode, uchar(address & 0xFF), QByteArray(), 20, 500));
}

void UHFProtocol::writeCommand(Command *c)
{
    if (!c)
        return;
    const uchar code = c->command.size() > 0 ? uchar(c->command.at(0)) : 0;
    const uchar address = c->command.size() > 1 ? uchar(c->command.at(1)) : 0;
    // Waiting before the frame leaves: a port that answers at once (an
    // in-process one) must find the command ready for its answer.
    c->setState(Command::WaitResponse);
    c->sentTime = TimeSource::now();
    write(UHFFrame::request(address, code, c->data));
}

void UHFProtocol::onTimer()
{
    // start() on a running timer begins the interval anew, so a step run through fastRollCall also
    // pushes the next regular tick a full interval away.
    if (m_interval > 0)
        m_pollTimer->start();
    if (m_current) {
        const qint64 waited = m_current->sentTime.msecsTo(TimeSource::now());
        if (waited <= m_current->timeout)
            return;
        // The counter holds repeats, not sends. With retries = 5 the frame goes out once, then
        // again at counts 0 to 4, and the next time-out finds 5 >= 5 and gives up after six sends.
        if (m_retryCounter >= m_current->retries) {
            qWarning() << objectName() << "Nema odgovora";
            // No return here: the line is free now, so the next queued command leaves in the same
            // tick.
            finishCurrent();
        } else {
            qDebug() << objectName() << "Ponavljam komandu, pokusaj " << m_retryCounter << m_current->name()
                     << m_current->command.toHex() << m_current->data.toHex();
            writeCommand(m_current);
            ++m_retryCounter;
            return;
        }
    }
    m_retryCounter = 0;
    if (bufferSize() > 0) {
        takeNextCommand();
        writeCommand(m_current);
    }
}

void UHFProtocol::finishCurrent()
{
    Command *c = m_current;
    // Released before the state change, so slots run by it already find no current command.
    m_current = nullptr;
    c->setState(Command::Finished);
    if (isOwn(c))
        c->deleteLater();
}

void UHFProtocol::read(const QByteArray &data)
{
    const QDateTime now = TimeSource::now();
    if (!m_reader.isEmpty() && lastReadTime.isValid() && lastReadTime.msecsTo(now) > maxPauseMs) {
        qWarning() << objectName() << "Prevelika pauza izmedju podataka, brisem podatke " << m_reader.buffer().toHex();
        m_reader.clear();
    }
    // A chunk may end inside a frame or hold several; m_reader keeps the partial frame between
    // calls.
    for (const char byte : data) {
        switch (m_reader.take(uchar(byte))) {
        case UHFFrame::Reader::Collecting:
            break;
        case UHFFrame::Reader::Stray:
            qWarning() << objectName() << "Stigao znak van okvira paketa " << uchar(byte);
            break;
        case UHFFrame::Reader::Frame:
            decodeResponse(m_reader.frame());
            break;
        // The current command stays pending, so a damaged answer ends in the same time-out and
        // repeat as a missing one.
        case UHFFrame::Reader::BadCheck:
            qCritical() << objectName() << "CRC Greska paketa" << m_reader.frame().toHex();
            break;
        }
    }
    lastReadTime = now;
    emit received(data);
}

void UHFProtocol::decodeResponse(QByteArray data)
{
    const uchar address = UHFFrame::address(data);
    const uchar status = UHFFrame::status(data);
    const QByteArray answer = UHFFrame::data(data);
    if (!m_current) {
        qWarning() << objectName() << " Odgovor bez komande:"
                   << " address " << address << ", status " << status << ", data " << answer.toHex();
        return;
    }
    Command *c = m_current;
    // The head gets two bytes even when the answer carries no data. An empty head therefore means
    // that no answer came, which is how UHFReader tells the cases apart.
    c->responseHead.append(char(status));
    c->responseHead.append(char(address));
    c->responseData.append(answer);
    const bool own = isOwn(c);
    // Devices decode and reuse their command inside this state change.
    c->setState(Command::Finished);
    c->timeStamp = TimeSource::now();
    if (own) {
        qDebug() << objectName() << " Odgovor na rucnu komandu: address " << address << ", status " << status
                 << ", data " << answer.toHex();
        c->deleteLater();
    }
    m_current = nullptr;
}

bool UHFProtocol::isOwn(const Command *c) const
{
    // Parentage is the ownership mark: ownCommand passes this layer as parent, while a device's
    // command is a child of the device.
    return c && c->parent() == this;
}
