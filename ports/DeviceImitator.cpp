/*
 * Replays a recorded exchange in place of a real device. setLogFile splits the log into four
 * parallel lists, and write compares what the port sends with the first record. On a match it
 * moves the responses that follow into a queue with due times, and processQueue, driven by a
 * single-shot timer, emits them through the port's own received signal. The log is consumed as it
 * plays, so requests must come in recorded order.
 */
#include "DeviceImitator.h"

#include "TimeSource.h"

#include <QDebug>
#include <QFile>
#include <QTimer>

DeviceImitator::DeviceImitator(QObject *parent)
    : Object(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &DeviceImitator::processQueue);
}

DeviceImitator::~DeviceImitator() = default;

void DeviceImitator::setPort(QString port)
{
    if (m_port == port)
        return;
    QObject *device = Object::findObject(port);
    // The device is known only as a QObject, so both connections are resolved by signature at run
    // time. The second makes the device itself emit received, so its listeners get the replies as
    // if they came from the line.
    connect(device, SIGNAL(sent(QByteArray)), this, SLOT(write(QByteArray)));
    connect(this, SIGNAL(received(QByteArray)), device, SIGNAL(received(QByteArray)));
    m_port = port;
    emit portChanged(port);
}

void DeviceImitator::setLogFile(QString logFile)
{
    if (m_logFile == logFile)
        return;
    m_logFile = logFile;
    emit logFileChanged(logFile);

    QFile file(logFile);
    if (file.open(QIODevice::ReadOnly)) {
        for (;;) {
            const QByteArray line = file.readLine();
            if (line.isEmpty())
                break;
            if (line.size() <= 13)
                continue;
            const int first = line.indexOf(' ');
            const int second = first < 0 ? -1 : line.indexOf(' ', first + 1);
            const QByteArray timeField = first < 0 ? line : line.left(first);
            // For "10:00:00.250 <- 01 03" the time field ends at the first space, the arrow
            // reduces to "<" and the data is " 01 03"; fromHex skips the spaces and the line end.
            QByteArray arrow = first < 0 ? QByteArray() : line.mid(first, second < 0 ? -1 : second - first);
            arrow.replace('-', QByteArray()).replace(' ', QByteArray());
            const QByteArray data = second < 0 ? line : line.mid(second);
            const int nul = line.indexOf('\0');

            m_lines.append(QString::fromUtf8(nul < 0 ? line : line.left(nul)));
            m_times.append(QDateTime::fromString(QString::fromLatin1(timeField), QStringLiteral("HH:mm:ss.zzz")));
            m_bytes.append(QByteArray::fromHex(data));
            // Any arrow that does not begin with '<' counts as a request, including a missing one.
            m_requests.append(!arrow.startsWith('<'));
            m_lastLine = m_lines.last();
        }
    }
    qDebug() << objectName() << "Loaded until " << m_lastLine;
    m_lastLine.clear();
}

void DeviceImitator::takeFirst()
{
    // The four lists share one index, so they must always shrink together.
    m_lines.removeFirst();
    m_times.removeFirst();
    m_bytes.removeFirst();
    m_requests.removeFirst();
}

void DeviceImitator::write(QByteArray data)
{
    // Data that does not match is ignored and the position in the log stays where it is.
    if (m_bytes.isEmpty() || m_bytes.first() != data)
        return;
    const QDateTime requestTime = m_times.first();
    qDebug() << objectName() << m_lines.first();
    takeFirst();

    while (!m_requests.isEmpty() && !m_requests.first()) {
        const QDateTime recorded = m_times.first();
        qint64 offset = 0;
        // A request logged at 10:00:00.000 and a response at 10:00:00.250 give an offset of 250
        // ms, counted from now. If either time failed to parse, the offset stays 0.
        if (requestTime.isValid() && recorded.isValid())
            offset = requestTime.msecsTo(recorded);
        const QDateTime now = TimeSource::now();
        const QDateTime due = m_delayResponse ? now.addMSecs(offset) : now.addMSecs(1);
        const QString text = m_lines.first();
        qDebug() << objectName() << text;
        m_queue.append({due, m_bytes.first()});
        if (m_lastLine != text) {
            m_lastLine = text;
            emit lastLineChanged(text);
        }
        takeFirst();
        emit nextLineChanged(nextLine());
    }
    m_timer->start(1);
}

void DeviceImitator::processQueue()
{
    while (!m_queue.isEmpty()) {
        // Only the head is checked, so responses leave in log order even if a later one is already
        // due.
        const qint64 wait = TimeSource::now().msecsTo(m_queue.first().due);
        if (wait > 0) {
            qDebug() << objectName() << tr("Mock delayed for %1").arg(wait);
            m_timer->setInterval(int(wait + 1));
            m_timer->start();
            return;
        }
        // The entry is removed before the signal, because a listener may send its next request at
        // once and so re-enter write, which appends to this queue.
        const Response response = m_queue.takeFirst();
        m_lastResponse = response.bytes;
        emit received(response.bytes);
    }
}

void DeviceImitator::setLastLine(QString lastLine)
{
    if (m_lastLine == lastLine)
        return;
    m_lastLine = lastLine;
    emit lastLineChanged(lastLine);
}

void DeviceImitator::setDelayResponse(bool delayResponse)
{
    if (m_delayResponse == delayResponse)
        return;
    // Affects only responses queued from now on; those already waiting keep their due times.
    m_delayResponse = delayResponse;
    emit delayResponseChanged(delayResponse);
}

void DeviceImitator::repeatLastResponse()
{
    emit received(m_lastResponse);
}
