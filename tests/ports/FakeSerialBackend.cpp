/*
 * Stands in for a serial port with queues in memory, shared between the test and the code that
 * reads the port. One mutex guards all state, and one wait condition wakes both waitEvent() and
 * pause(). push() queues bytes with an event, waitEvent() hands out the event, and readByte() then
 * drains the bytes one at a time.
 */
#include "FakeSerialBackend.h"

#include <QMutexLocker>

bool FakeSerialBackend::open(const LineSettings &settings, OpenStep *failedStep)
{
    QMutexLocker lock(&m_mutex);
    ++m_openCount;
    m_settings = settings;
    // The attempt is already counted and its settings kept, so refused opens show up as well. The
    // refusal stays on for later opens.
    if (m_failOpen) {
        *failedStep = m_failStep;
        return false;
    }
    return true;
}

void FakeSerialBackend::close()
{
}

bool FakeSerialBackend::waitEvent(uint *events)
{
    QMutexLocker lock(&m_mutex);
    // Loops because a wake-up alone does not prove that an event is there. An interrupt wins over
    // events still queued.
    while (m_events.isEmpty() && !m_interrupted)
        m_wake.wait(&m_mutex);
    if (m_interrupted)
        return false;
    *events = m_events.takeFirst();
    return true;
}

SerialBackend::ReadResult FakeSerialBackend::readByte(char *byte)
{
    QMutexLocker lock(&m_mutex);
    // Fails one read only, ahead of any waiting input, which stays for the next call. Code 0 means
    // no failure is set.
    if (m_readFailCode) {
        m_errorCode = m_readFailCode;
        m_readFailCode = 0;
        return ReadFailed;
    }
    if (m_input.isEmpty())
        return ReadNothing;
    *byte = m_input.at(0);
    m_input.remove(0, 1);
    return ReadByte;
}

qint64 FakeSerialBackend::write(const QByteArray &data)
{
    QMutexLocker lock(&m_mutex);
    if (m_writeLimit < 0) {
        m_written += data;
        return data.size();
    }
    // The limit holds per call: with 3, five bytes are taken as 3. With 0 nothing is taken and the
    // result is -1.
    const qint64 taken = qMin<qint64>(m_writeLimit, data.size());
    m_written += data.left(int(taken));
    return taken == 0 ? -1 : taken;
}

SerialBackend::ModemStatus FakeSerialBackend::modemStatus()
{
    QMutexLocker lock(&m_mutex);
    return m_modem;
}

SerialBackend::ErrorStatus FakeSerialBackend::clearError()
{
    QMutexLocker lock(&m_mutex);
    // Reading the status resets it, so a set error is reported once; the error code remains.
    const ErrorStatus status = m_errorStatus;
    m_errorStatus = ErrorStatus();
    return status;
}

int FakeSerialBackend::lastErrorCode() const
{
    QMutexLocker lock(&m_mutex);
    return m_errorCode;
}

void FakeSerialBackend::pause(int ms)
{
    QMutexLocker lock(&m_mutex);
    // 250 ms becomes 2, and anything below 200 becomes 1. A push or an interrupt can end the wait
    // sooner.
    if (!m_interrupted)
        m_wake.wait(&m_mutex, ulong(qMax(ms / 100, 1)));
}

void FakeSerialBackend::interrupt()
{
    QMutexLocker lock(&m_mutex);
    // Never reset, so from here on waitEvent() fails at once and pause() no longer waits.
    m_interrupted = true;
    m_wake.wakeAll();
}

void FakeSerialBackend::push(uint events, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    // Bytes and event go in under the same lock, so whoever is woken by the event finds its bytes.
    m_input += bytes;
    m_events.append(events);
    m_wake.wakeAll();
}

void FakeSerialBackend::failOpenAt(OpenStep step)
{
    QMutexLocker lock(&m_mutex);
    m_failOpen = true;
    m_failStep = step;
}

void FakeSerialBackend::setModem(const ModemStatus &status)
{
    QMutexLocker lock(&m_mutex);
    m_modem = status;
}

void FakeSerialBackend::setErrorStatus(const ErrorStatus &status, int code)
{
    QMutexLocker lock(&m_mutex);
    m_errorStatus = status;
    m_errorCode = code;
}

void FakeSerialBackend::failNextRead(int code)
{
    QMutexLocker lock(&m_mutex);
    m_readFailCode = code;
}

void FakeSerialBackend::limitWrites(qint64 limit, int code)
{
    QMutexLocker lock(&m_mutex);
    m_writeLimit = limit;
    m_errorCode = code;
}

QByteArray FakeSerialBackend::written() const
{
    QMutexLocker lock(&m_mutex);
    return m_written;
}

SerialBackend::LineSettings FakeSerialBackend::lastSettings() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings;
}

int FakeSerialBackend::openCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_openCount;
}
