/*
 * Steps a reader module through its cycle with a single reused command. onTimer fills and queues
 * the command for the current m_state, and the processor reports back through commandStateChanged,
 * which decodes the answer and clears the command for the next step. m_state moves on only in
 * decodeResponse, so a step without an answer is simply tried again. Two things gate sending: the
 * command must be back in Init, and m_holdOff must have passed.
 */
#include "UHFReader.h"

#include "TimeSource.h"
#include "UHFFrame.h"

#include <QDebug>
#include <QTimer>

UHFReader::UHFReader(QObject *parent)
    : CardReader(parent)
{
    setType(QStringLiteral("uhf"));
    m_address = 1;
    connect(m_command, &Command::stateChanged, this, &UHFReader::commandStateChanged);
}

void UHFReader::setInterval(int interval)
{
    if (m_interval == interval)
        return;
    m_interval = interval;
    emit intervalChanged(interval);
    // The timer is made on the first change of interval, so pollTimer() returns null until then.
    if (!m_pollTimer) {
        m_pollTimer = new QTimer(this);
        connect(m_pollTimer, &QTimer::timeout, this, &UHFReader::onTimer);
    }
    if (interval <= 0) {
        m_pollTimer->stop();
    } else {
        m_pollTimer->setInterval(interval);
        m_pollTimer->start();
    }
}

void UHFReader::setAddress(uchar address)
{
    if (m_address == address)
        return;
    m_address = address;
    emit addressChanged(address);
}

void UHFReader::fill(const QString &name, uchar code, const QByteArray &data, int retries, int timeout)
{
    m_command->setName(name);
    m_command->command = QByteArray(1, char(code)) + char(m_address);
    m_command->data = data;
    m_command->retries = retries;
    m_command->timeout = timeout;
}

void UHFReader::onTimer()
{
    const QDateTime now = TimeSource::now();
    if (m_holdOff.isValid() && m_holdOff > now)
        return;
    if (m_command->state() != Command::Init) {
        // Still queued or awaiting its answer in the layer.
        m_holdOff = now.addMSecs(holdOffMs);
        return;
    }
    bool filled = true;
    switch (m_state) {
    case ClearBuffer:
        fill(QStringLiteral("Clear buffer"), ClearBufferCode, QByteArray(), 5, 300);
        break;
    case Identify:
        fill(QStringLiteral("Identify"), IdentifyCode, QByteArray(), 5, 300);
        break;
    case GetTag:
        fill(QStringLiteral("Get tag"), GetTagCode, QByteArray(1, '\x01'), 5, 1000);
        break;
    // Reboot and InitBaud have no request here; a tick in those states only renews the hold-off.
    default:
        filled = false;
        break;
    }
    if (filled)
        sendCommand();
    m_holdOff = now.addMSecs(holdOffMs);
}

void UHFReader::commandStateChanged(Command::State)
{
    // clear() below sets the state to Init, which runs this slot a second time; that call ends
    // here.
    if (m_command->state() != Command::Finished)
        return;
    if (m_command->responseHead.isEmpty())
        qWarning() << objectName() << "Nema odgorova na komandu " << m_command->name();
    else
        decodeResponse();
    m_command->clear();
}

void UHFReader::decodeResponse()
{
    const uchar code = m_command->command.isEmpty() ? 0 : uchar(m_command->command.at(0));
    const QByteArray &data = m_command->responseData;
    switch (code) {
    case ClearBufferCode:
        m_state = Identify;
        break;
    case IdentifyCode: {
        // Tags the module no longer reports leave the field first.
        checkRetention();
        if (data.isEmpty()) {
            qWarning() << objectName() << "prazan odgovor " << m_command->responseHead.toHex();
            break;
        }
        const int n = int(UHFFrame::tagCount(data));
        if (n != m_tagCount) {
            qDebug() << objectName() << n << "Tagova u polju, identifikujem...";
            m_tagCount = n;
        }
        // With no tags the state stays Identify, so the module is asked for its count again.
        if (n != 0)
            m_state = GetTag;
        break;
    }
    case GetTagCode: {
        // 13 bytes give 13 / 14 = 0, which restarts the cycle with a buffer clear. 31 bytes give
        // 2, and the state stays GetTag, so the next request fetches again.
        if (data.size() / 14 == 0) {
            m_state = ClearBuffer;
            break;
        }
        const QStringList codes = UHFFrame::tagCodes(data);
        for (const QString &tag : codes)
            checkCode(tag);
        break;
    }
    default:
        break;
    }
    // An answer cuts the hold-off short: the next tick may send the following step without waiting
    // out holdOffMs.
    m_holdOff = TimeSource::now();
}
