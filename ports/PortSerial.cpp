/*
 * Runs a serial line in a thread of its own. run() retries open() until it succeeds, then work()
 * waits for line events and feeds arriving bytes to read(), which passes them on at once or
 * collects them into blocks that rxBufferSend() emits. Settings and receive data are shared
 * between threads, each group under its own mutex, and write() works in its caller's thread. A
 * stop is a thread interruption request, checked around each wait.
 */
#include "PortSerial.h"

#include "PosixSerialBackend.h"
#include "TimeSource.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimer>

namespace {

const char *openStepMessage(SerialBackend::OpenStep step)
{
    switch (step) {
    case SerialBackend::OpenDevice: return "Greska otvaranja serijskog porta (CreateFile error) ";
    case SerialBackend::GetState: return "Greska citanja parametara porta (GetCommState error) ";
    case SerialBackend::SetState: return "Greska postavljanja parametara porta (SetCommState error) ";
    case SerialBackend::SetMask: return "Greska postavljanja parametara porta (SetCommMask error) ";
    case SerialBackend::SetTimeouts: return "Greska postavljanja parametara porta (SetCommTimeouts error) ";
    }
    return "";
}

} // namespace

PortSerial::PortSerial()
    : m_backend(new PosixSerialBackend)
{
}

PortSerial::~PortSerial()
{
    // The order matters: the request is made before interrupt(), so that a wait ended by it finds
    // stopping() true, and the backend is closed only after the thread that uses it has finished.
    requestInterruption();
    m_backend->interrupt();
    wait();
    m_backend->close();
    delete m_rxTimer.data();
}

// Takes ownership in either case: while the thread runs the new backend is refused and deleted, so
// the caller must not use the pointer afterwards.
void PortSerial::setBackend(SerialBackend *backend)
{
    if (isRunning()) {
        qWarning() << objectName() << "Backend cannot change while the port runs";
        delete backend;
        return;
    }
    m_backend.reset(backend);
}

bool PortSerial::stopping() const
{
    return isInterruptionRequested();
}

QString PortSerial::address() const
{
    QMutexLocker lock(&m_settingsMutex);
    return m_address;
}

qint64 PortSerial::readCount() const
{
    // This mutex guards the traffic counters and times of both directions, not just the receive
    // buffer.
    QMutexLocker lock(&m_rxMutex);
    return bytesRead;
}

qint64 PortSerial::writeCount() const
{
    QMutexLocker lock(&m_rxMutex);
    return bytesWritten;
}

SerialBackend::LineSettings PortSerial::settings() const
{
    // Copied under one lock, so no setter can change a field halfway through. The backend gets
    // these values in open() alone; a setting changed while the line is in use waits for the next
    // open.
    QMutexLocker lock(&m_settingsMutex);
    SerialBackend::LineSettings s;
    s.address = m_address;
    s.baudRate = m_baudRate;
    s.byteSize = m_byteSize;
    s.parity = m_parity;
    s.stopBits = m_stopBits;
    s.comMask = m_comMask;
    return s;
}

void PortSerial::run()
{
    while (!stopping()) {
        qDebug() << objectName() << " otvaranje serijskog porta";
        m_backend->pause(openPause);
        // Checked after each pause, so a stop that came meanwhile does not start another step.
        if (stopping())
            break;
        open();
        m_backend->pause(openPause);
        if (stopping())
            break;
        if (m_openState == Ready) {
            const SerialBackend::LineSettings s = settings();
            qInfo() << objectName() << " port otvoren, citanje podataka u toku ..." << s.address << s.baudRate;
            // Returns only when a stop was requested, with the backend already closed, so there is
            // nothing left to retry.
            work();
            break;
        }
        close();
        m_backend->pause(retryPause);
    }
}

void PortSerial::open()
{
    m_openState = Opening;
    const SerialBackend::LineSettings s = settings();
    // Preset, so the message lookup has a valid step even if the backend fails without naming one.
    SerialBackend::OpenStep step = SerialBackend::OpenDevice;
    if (!m_backend->open(s, &step)) {
        qCritical() << objectName() << openStepMessage(step) << s.address << s.baudRate;
        return;
    }
    m_openState = Ready;
}

void PortSerial::close()
{
    m_backend->close();
}

void PortSerial::work()
{
    while (!stopping()) {
        uint events = 0;
        if (!m_backend->waitEvent(&events)) {
            if (stopping())
                break;
            // Keeps a wait that fails at once from turning this loop into a busy one.
            m_backend->pause(waitRetryPause);
            continue;
        }
        // The events are a bit mask: one wait may report several, so each bit is tested on its
        // own.
        if (events & SerialBackend::CtsChange)
            qDebug() << objectName() << "CTS" << m_backend->modemStatus().cts;
        if (events & SerialBackend::DsrChange)
            qDebug() << objectName() << "DSR" << m_backend->modemStatus().dsr;
        if (events & SerialBackend::Break)
            qWarning() << objectName() << "detektovan BREAK";
        if (events & SerialBackend::RlsdChange)
            qDebug() << objectName() << "RSLD" << m_backend->modemStatus().rlsd;
        if (events & SerialBackend::LineError) {
            if (const int code = m_backend->lastErrorCode())
                qCritical() << objectName() << "COM port error" << code;
            errorReport();
        }
        if (events & SerialBackend::RxChar) {
            // One event may stand for many bytes, so the input is read until no byte is left; a
            // failure is reported and also ends the loop, and the thread goes back to waiting.
            for (;;) {
                char byte = 0;
                const SerialBackend::ReadResult result = m_backend->readByte(&byte);
                if (result == SerialBackend::ReadByte) {
                    read(QByteArray(1, byte));
                    continue;
                }
                if (result == SerialBackend::ReadFailed) {
                    qCritical() << objectName() << "ReadFile Error" << m_backend->lastErrorCode();
                    errorReport();
                }
                break;
            }
        }
    }
    close();
}

void PortSerial::errorReport()
{
    const SerialBackend::ErrorStatus status = m_backend->clearError();
    qCritical() << objectName() << "EV_ERR" << status.errors;
    const struct { bool on; const char *text; } conditions[] = {
        {status.ctsHold, "Tx waiting for CTS signal"},
        {status.dsrHold, "Tx waiting for DSR signal"},
        {status.rlsdHold, "Tx waiting for RLSD signal"},
        {status.xoffHold, "Tx waiting, XOFF char rec'd"},
        {status.xoffSent, "Tx waiting, XOFF char sent"},
        {status.eof, "EOF character received"},
        {status.txim, "Character waiting for Tx; char queued with TransmitCommChar"},
        {status.inQue > 0, "comStat.cbInQue bytes have been received, but not read"},
        {status.outQue > 0, "comStat.cbOutQue bytes are awaiting transfer"},
    };
    for (const auto &condition : conditions) {
        if (condition.on)
            qCritical() << objectName() << condition.text;
    }
}

void PortSerial::read(const QByteArray &data)
{
    {
        QMutexLocker lock(&m_rxMutex);
        lastReadTime = TimeSource::now();
        bytesRead += data.size();
    }
    // A threshold, not an exact block length. With a size of 4, single bytes wait until the fourth
    // sends all 4; with 3 bytes held, a chunk of 5 sends one block of 8. A size of 0 turns
    // collecting off.
    const int blockSize = qMin<int>(m_rxBufferSize, maxBuffer);
    if (blockSize == 0) {
        emit received(data);
        return;
    }
    bool full = false;
    {
        QMutexLocker lock(&m_rxMutex);
        m_rxBuffer.append(data);
        full = m_rxBuffer.size() >= blockSize;
        if (!full) {
            // Starting a running timer begins its interval again, so the timeout counts from the
            // latest chunk: with 20 ms, two bytes followed by silence go out about 20 ms after the
            // second.
            if (m_rxTimer) {
                // The timer lives in the component's thread, which runs an event loop.
                QMetaObject::invokeMethod(m_rxTimer.data(), "start", Qt::QueuedConnection);
            } else {
                qCritical() << objectName() << "Data trapped until new data, set rxBufferTimeout";
            }
        }
    }
    // Called after the lock is released, because rxBufferSend() locks the same mutex.
    if (full)
        rxBufferSend();
}

void PortSerial::rxBufferSend()
{
    if (m_rxBufferSize == 0)
        return;
    QByteArray block;
    {
        QMutexLocker lock(&m_rxMutex);
        // The reader thread and the timer may both get here; swapping under the lock puts each
        // byte in just one block. The signal goes out after unlocking, so a listener may call
        // readCount().
        block.swap(m_rxBuffer);
    }
    // A timer that fires after a full block went out finds nothing to hand on.
    if (!block.isEmpty())
        emit received(block);
}

qint64 PortSerial::write(const QByteArray &data)
{
    if (m_openState != Ready) {
        qWarning() << objectName() << "Port nije jos otvoren, slanje otkazano";
        return 0;
    }
    // A short write is logged but still counts for the part that went out: if 6 of 10 bytes are
    // taken, the counter grows by 6, `sent` carries the first 6 and the caller gets 6. A negative
    // result becomes 0.
    const qint64 written = m_backend->write(data);
    if (written != data.size()) {
        qDebug() << "Serial Port Write Error" << m_backend->lastErrorCode();
        qCritical() << objectName() << "COM predato:" << data.size() << "poslato:" << qMax<qint64>(written, 0);
        if (written <= 0)
            return 0;
    }
    {
        QMutexLocker lock(&m_rxMutex);
        lastWriteTime = TimeSource::now();
        bytesWritten += written;
    }
    // Only what went out counts as sent.
    emit sent(data.left(int(written)));
    return written;
}

void PortSerial::setAddress(QString address)
{
    {
        QMutexLocker lock(&m_settingsMutex);
        if (m_address == address)
            return;
        m_address = address;
    }
    // Emitted outside the lock, as a directly connected listener may call address(), which takes
    // the same mutex. The setters below keep to this too.
    emit addressChanged(address);
}

void PortSerial::setBaudRate(int baudRate)
{
    {
        QMutexLocker lock(&m_settingsMutex);
        if (m_baudRate == baudRate)
            return;
        m_baudRate = baudRate;
    }
    emit baudRateChanged(baudRate);
}

void PortSerial::setParity(int parity)
{
    {
        QMutexLocker lock(&m_settingsMutex);
        if (m_parity == parity)
            return;
        m_parity = parity;
    }
    emit parityChanged(parity);
}

void PortSerial::setStopBits(int stopBits)
{
    {
        QMutexLocker lock(&m_settingsMutex);
        if (m_stopBits == stopBits)
            return;
        m_stopBits = stopBits;
    }
    emit stopBitsChanged(stopBits);
}

void PortSerial::setByteSize(int byteSize)
{
    {
        QMutexLocker lock(&m_settingsMutex);
        if (m_byteSize == byteSize)
            return;
        m_byteSize = byteSize;
    }
    emit byteSizeChanged(byteSize);
}

void PortSerial::setComMask(uint arg)
{
    {
        QMutexLocker lock(&m_settingsMutex);
        if (m_comMask == arg)
            return;
        m_comMask = arg;
    }
    emit comMaskChanged(int(arg));
}

void PortSerial::setRxBufferSize(int rxBufferSize)
{
    if (m_rxBufferSize == rxBufferSize)
        return;
    m_rxBufferSize = rxBufferSize;
    emit rxBufferSizeChanged(rxBufferSize);
}

void PortSerial::setRxBufferTimeout(int rxBufferTimeout)
{
    if (m_rxBufferTimeout == rxBufferTimeout)
        return;
    m_rxBufferTimeout = rxBufferTimeout;
    {
        QMutexLocker lock(&m_rxMutex);
        if (rxBufferTimeout == 0) {
            if (m_rxTimer) {
                QTimer *timer = m_rxTimer.data();
                // Cleared under the mutex, so read() cannot post a start to a timer on its way
                // out. deleteLater() leaves the deletion to the timer's own thread.
                m_rxTimer = nullptr;
                timer->deleteLater();
            }
        } else {
            if (!m_rxTimer) {
                // The timer belongs to the thread that makes this call, and that thread's event
                // loop has to run for it to fire.
                m_rxTimer = new QTimer;
                m_rxTimer->setObjectName(QStringLiteral("rxTimer"));
                m_rxTimer->setSingleShot(true);
                connect(m_rxTimer.data(), &QTimer::timeout, this, &PortSerial::rxBufferSend);
            }
            m_rxTimer->setInterval(rxBufferTimeout);
        }
    }
    emit rxBufferTimeoutChanged(rxBufferTimeout);
}
