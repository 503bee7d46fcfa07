/*
 * Polls for cards on a timer and also carries the controller's packets to and from the serial
 * line. A poll calls the controller, which calls back into transmitCommand() and
 * receiveResponse(); both end in receive(), which waits in a nested event loop until read() has
 * gathered enough bytes in m_input. That buffer is shared by the acknowledgement and the answer,
 * so each command must be followed by its own answer before the next is sent.
 */
#include "PN532Reader.h"

#include "PN532Frame.h"
#include "Timer.h"

#include <QDebug>

#include <algorithm>

namespace {

// Answer bytes for the frame reader, each step awaited with one time-out.
class InputSource : public PN532Frame::Source
{
public:
    InputSource(PN532Reader *reader, uint16_t timeoutMs)
        : m_reader(reader)
        , m_timeout(timeoutMs)
    {
    }
    // A count of 0 succeeds at once without waiting, which an answer with no data depends on.
    bool take(int count, uint8_t *out) override { return m_reader->receive(count, m_timeout, out) == count; }

private:
    PN532Reader *m_reader;
    uint16_t m_timeout;
};

} // namespace

PN532Reader::PN532Reader(QObject *parent)
    : CardReader(parent)
    , m_controller(this)
    , m_waitTimer(new Timer(this))
{
    setType(QStringLiteral("mifare"));
    m_waitTimer->setSingleShot(true);
    // A coarse timer may end a wait up to 5 % early; the chip's time-outs are exact.
    m_waitTimer->setTimerType(Qt::PreciseTimer);
    // A receive ends early once the bytes it waits for are in.
    connect(this, &PN532Reader::waitComplete, this, [this] {
        // Input may also arrive while nothing waits, and m_expected then still holds the previous
        // count, so the flag decides.
        if (m_waiting)
            m_waitTimer->stopWaiting();
    });
}

PN532Reader::~PN532Reader() = default;

void PN532Reader::write(QByteArray data)
{
    emit sent(data);
}

void PN532Reader::read(QByteArray data)
{
    if (m_input.size() + data.size() > maxInput) {
        // No answer is this long: what piled up is noise.
        qWarning() << objectName() << "Previse primljenih podataka, brisem" << m_input.size() + data.size();
        m_input.clear();
        return;
    }
    m_input.append(data);
    if (m_input.size() >= m_expected)
        emit waitComplete();
}

// After a time-out the bytes that did arrive stay in m_input; the next transmitCommand() or
// wakeUp() discards them.
int PN532Reader::receive(int count, uint16_t timeoutMs, uint8_t *out)
{
    m_expected = count;
    if (m_input.size() < count) {
        m_waitTimer->setInterval(timeoutMs);
        m_waiting = true;
        m_waitTimer->wait();
        m_waiting = false;
        m_waitTimer->stop();
    }
    if (m_input.size() < count)
        return -2;
    std::copy(m_input.constBegin(), m_input.constBegin() + count, out);
    m_input.remove(0, count);
    return count;
}

void PN532Reader::initialize()
{
}

void PN532Reader::wakeUp()
{
    m_input.clear();
    write(PN532Frame::wakeUp());
}

int8_t PN532Reader::transmitCommand(const uint8_t *header, uint8_t headerLength, const uint8_t *body,
                                    uint8_t bodyLength)
{
    // Late bytes of an earlier answer must not pass for this one's.
    m_input.clear();
    // Kept for receiveResponse(), which accepts only an answer whose code is this one plus 1.
    m_lastCommand = headerLength ? header[0] : 0;
    const QByteArray frame = PN532Frame::command(header, headerLength, body, bodyLength);
    if (frame.isEmpty()) {
        qWarning() << objectName() << "Command too long for one frame" << headerLength + bodyLength;
        return -1;
    }
    write(frame);
    uint8_t answer[6];
    // Takes just the six acknowledgement bytes, so answer bytes that arrive right behind them
    // remain in m_input for receiveResponse().
    if (receive(6, ackTimeoutMs, answer) != 6)
        return -2;
    return QByteArray(reinterpret_cast<const char *>(answer), 6) == PN532Frame::ack() ? 0 : -1;
}

int16_t PN532Reader::receiveResponse(uint8_t *buffer, uint8_t length, uint16_t timeoutMs)
{
    // The time-out applies to each piece of the frame, not to the whole; with five pieces a slow
    // answer can take nearly five times timeoutMs.
    InputSource source(this, timeoutMs);
    const char *warning = nullptr;
    const int16_t n = PN532Frame::readAnswer(source, m_lastCommand, buffer, length, &warning);
    if (warning)
        qWarning() << objectName() << warning;
    return n;
}

void PN532Reader::readTag()
{
    // The receives below run nested event loops, in which the poll timer
    // could fire again: one poll at a time.
    if (m_polling)
        return;
    m_polling = true;
    m_controller.powerUp();
    // Asked again on each poll until the chip has answered once, then skipped while a version is
    // set.
    if (m_version.isEmpty()) {
        const uint32_t firmware = m_controller.firmwareVersion();
        if (!firmware) {
            setLastError(QStringLiteral("Didn't find PN53x board"));
        } else {
            // The bytes are printed in hexadecimal: 0x32010607 gives chip PN532 and version 1.6.
            setChip(QStringLiteral("PN5") + QString::number((firmware >> 24) & 0xFF, 16));
            setVersion(QString::number((firmware >> 16) & 0xFF, 16) + QLatin1Char('.')
                       + QString::number((firmware >> 8) & 0xFF, 16));
            qInfo() << objectName() << "Found chip " << m_chip;
            qInfo() << objectName() << "Firmware ver. " << m_version;
        }
    }
    m_controller.configureSam();
    uint8_t uid[7];
    // Goes in as the room in uid and comes back as the UID's real length, which bounds the hex
    // conversion below.
    uint8_t uidLength = sizeof uid;
    if (m_controller.readTargetId(0x00, uid, &uidLength, answerTimeoutMs)) {
        const QByteArray hex = QByteArray(reinterpret_cast<const char *>(uid), uidLength).toHex().toUpper();
        qDebug() << objectName() << "Found an ISO14443A card UID Length: " << uidLength << ", UID Value: " << hex;
        checkCode(QString::fromLatin1(hex));
    }
    m_polling = false;
}

void PN532Reader::start()
{
    // Created and connected only once, so calling start() again restarts polling without a second
    // readTag() per tick.
    if (!m_pollTimer) {
        m_pollTimer = new Timer(this);
        connect(m_pollTimer, &QTimer::timeout, this, &PN532Reader::readTag);
    }
    m_pollTimer->setInterval(m_interval);
    m_pollTimer->start();
}

void PN532Reader::setInterval(int interval)
{
    if (m_interval == interval)
        return;
    // Only stored here; start() is what hands the value to the poll timer.
    m_interval = interval;
    emit intervalChanged(interval);
}

void PN532Reader::setChip(QString chip)
{
    if (m_chip == chip)
        return;
    m_chip = chip;
    emit chipChanged(chip);
}

void PN532Reader::setVersion(QString version)
{
    if (m_version == version)
        return;
    m_version = version;
    emit versionChanged(version);
}
