/*
 * Runs a QSerialPort that exists only while the port is open or opening: open() creates it,
 * release() drops it, and a null m_device means closed. Received bytes go from onReadyRead()
 * through read() to received(), losing their top bit when software parity is on; write() sets that
 * bit and reports through sent() what the device took. Errors reach onError(), which releases the
 * device and keeps a repeating timer running that calls open() until one succeeds.
 */
#include "SerialPort.h"

#include <QDebug>
#include <QMetaEnum>
#include <QThread>
#include <QTimer>

SerialPort::SerialPort(QObject *parent)
    : Port(parent)
    , m_reopenTimer(new QTimer(this))
    , m_thread(new QThread)
{
    m_reopenTimer->setObjectName(QStringLiteral("reopenTimer"));
    m_reopenTimer->setInterval(5000);
    m_reopenTimer->setSingleShot(false);
    connect(m_reopenTimer, &QTimer::timeout, this, &SerialPort::open);
    setInterface(QStringLiteral("QThread"), m_thread);
    // Starting the thread opens the port as well, but open() runs in the thread this object
    // belongs to, since it is not moved into m_thread here.
    connect(m_thread, &QThread::started, this, &SerialPort::open);
}

SerialPort::SerialPort()
    : SerialPort(nullptr)
{
}

SerialPort::~SerialPort()
{
    setInterface(QStringLiteral("QThread"), nullptr);
    setInterface(QStringLiteral("QSerialPort"), nullptr);
    // Destroying a QThread that still runs aborts the program, so it is told to quit and waited
    // for first.
    if (m_thread->isRunning()) {
        m_thread->quit();
        m_thread->wait();
    }
    delete m_thread;
}

QByteArray SerialPort::applyParity(const QByteArray &data, int parity)
{
    // The parity values are those of QSerialPort, from 2 (even) to 5 (mark); anything else leaves
    // the data as it is.
    if (parity < QSerialPort::EvenParity || parity > QSerialPort::MarkParity)
        return data;
    QByteArray out(data);
    for (int i = 0; i < out.size(); ++i) {
        const uchar low = uchar(out.at(i)) & 0x7F;
        // p is 1 when the low seven bits hold an odd number of ones. 0x43 has three, so even
        // parity sends 0xC3 and odd parity 0x43; 0x41 has two, giving 0x41 and 0xC1. The incoming
        // top bit is discarded.
        const int p = qPopulationCount(quint32(low)) & 1;
        int bit7 = 0;
        switch (parity) {
        case QSerialPort::EvenParity: bit7 = p; break;
        case QSerialPort::OddParity: bit7 = 1 - p; break;
        case QSerialPort::SpaceParity: bit7 = 0; break;
        case QSerialPort::MarkParity: bit7 = 1; break;
        }
        out[i] = char(low | (bit7 << 7));
    }
    return out;
}

void SerialPort::start()
{
    open();
}

void SerialPort::open()
{
    if (m_device) {
        qCritical() << objectName() << "Port vec otvoren, prvo zatvori";
        return;
    }
    auto *device = new QSerialPort(this);
    // Stored before the device is opened, because an error during opening calls onError(), whose
    // release() works on m_device.
    m_device = device;
    setInterface(QStringLiteral("QSerialPort"), device);
    device->setPortName(address());
    device->setBaudRate(m_baudRate, QSerialPort::AllDirections);
    connect(device, &QSerialPort::readyRead, this, &SerialPort::onReadyRead);
    connect(device, &QSerialPort::errorOccurred, this, &SerialPort::onError);
    // A failed open reports through onError, which already closed and
    // released the device by the time open() returns.
    if (device->open(QIODevice::ReadWrite) && m_device == device) {
        m_reopenTimer->stop();
        if (m_failure.isEmpty())
            qInfo() << objectName() << "Otvoren port " << address() << m_baudRate;
        else
            qInfo() << objectName() << "Otvoren port " << address() << m_baudRate << "nakon" << m_failedRetries
                    << "neuspjelih pokusaja";
        m_failure.clear();
        m_failedRetries = 0;
        setIsOpen(true);
    }
}

void SerialPort::onReadyRead()
{
    if (!m_device) {
        qCritical() << objectName() << "Received ready from nullptr";
        return;
    }
    QByteArray data = m_device->readAll();
    while (!data.isEmpty()) {
        read(data);
        // The consumer may have closed the port from inside read().
        if (!m_device)
            return;
        data = m_device->readAll();
        if (data.isEmpty())
            break;
        qDebug() << objectName() << "ready read Additional data " << data.size();
    }
}

void SerialPort::read(const QByteArray &data)
{
    if (m_internalParity != 0) {
        QByteArray stripped = data;
        for (int i = 0; i < stripped.size(); ++i)
            stripped[i] = char(uchar(stripped.at(i)) & 0x7F);
        if (log())
            qDebug() << objectName() << " <- " << stripped.toHex(' ');
        emit received(stripped);
        return;
    }
    if (log())
        qDebug() << objectName() << " <- " << data.toHex(' ');
    emit received(data);
}

qint64 SerialPort::write(const QByteArray &data)
{
    if (log())
        qDebug() << objectName() << " -> " << data.toHex(' ');
    if (!m_device) {
        qDebug() << objectName() << "Port jos nije otvoren";
        return 0;
    }
    // A write is taken or refused as a whole, counting what already waits: with 4,194,000 bytes
    // queued, 304 more still fit and 305 are refused.
    if (m_device->bytesToWrite() + data.size() > maxQueued) {
        setLastError(QStringLiteral("Port ne prima podatke, na slanju ceka %1 bajtova").arg(m_device->bytesToWrite()));
        return 0;
    }
    const qint64 written = m_device->write(applyParity(data, m_internalParity));
    if (written < 0) {
        setLastError(QStringLiteral("Greska pisanja: ") + m_device->errorString());
        return 0;
    }
    m_device->flush();
    // Only what the device took counts as sent, in the form the device gave it.
    emit sent(data.left(int(written)));
    return written;
}

void SerialPort::onError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    const char *name = QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(error);
    // The device and its speed apart, so "/dev/ttyUSB0" and 115200 read as
    // two things.
    const QString text = QStringLiteral("Greska: ") + QString::fromLatin1(name) + QLatin1Char(' ') + address()
                         + QStringLiteral(", brzina ") + QString::number(m_baudRate);
    // An active timer means no open has succeeded since an earlier failure. It is read here,
    // before the timer is started below.
    const bool retrying = m_reopenTimer->isActive();
    // The first failure is reported with the count at 0; two equal retries raise it to 2, and a
    // successful open then logs that number. The text holds address and speed, so changing either
    // also counts as a new failure.
    if (retrying && text == m_failure) {
        ++m_failedRetries;
    } else {
        if (retrying)
            qInfo() << objectName() << "Prethodna greska" << m_failure << "ponovljena u" << m_failedRetries
                    << "pokusaja";
        m_failure = text;
        m_failedRetries = 0;
        setLastError(text);
    }
    release(true);
    if (!retrying)
        m_reopenTimer->start();
}

void SerialPort::close()
{
    if (!m_device) {
        qWarning() << objectName() << "Pozvana funkcija SerialPort::close na nullptr objektu";
        return;
    }
    release(false);
}

void SerialPort::release(bool quiet)
{
    if (!quiet)
        qWarning() << objectName() << "closing port (user)";
    QSerialPort *device = m_device;
    if (!device)
        return;
    if (device->isOpen())
        device->close();
    else if (!quiet)
        qWarning() << objectName() << "Port allready closed";
    // Cleared before setIsOpen(false), so by then open() no longer sees a device and can create a
    // new one.
    m_device = nullptr;
    setInterface(QStringLiteral("QSerialPort"), nullptr);
    // Closing may happen inside the device's own error notification.
    device->disconnect(this);
    // Deletion waits for the event loop, since the device's own open() may still be on the call
    // stack.
    device->deleteLater();
    setIsOpen(false);
}

void SerialPort::setBaudRate(int baudRate)
{
    if (m_baudRate == baudRate)
        return;
    // Only stored: a device already open keeps its speed until the next open() passes on the new
    // one.
    m_baudRate = baudRate;
    emit baudRateChanged(baudRate);
}

void SerialPort::setInternalParity(int internalParity)
{
    if (m_internalParity == internalParity)
        return;
    // Works from the next read() or write() on, as both look at the value on each call.
    m_internalParity = internalParity;
    emit internalParityChanged(internalParity);
}
