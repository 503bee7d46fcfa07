/*
 * Turns payloads into addressed frames and back, for several masters that share one line. On the
 * way out, write() looks up its sender's address, escapes the payload, cuts it into chunks and
 * emits one frame per chunk. On the way in, read() runs a state machine whose state and buffers
 * outlive the call, so a frame may arrive in pieces. receivedData() then checks and decodes the
 * frame, and deliverToMaster() calls the master that addressEnded() picked. readV1() and writeV1()
 * handle a simpler framing, without escaping or check character, over the same state and buffers.
 */
#include "TildeProtocol.h"

#include <QChar>
#include <QDebug>

namespace {

const char Tilde = '~';
const char CR = '\r';
const char LF = '\n';

} // namespace

TildeProtocol::TildeProtocol(QObject *parent)
    : ProtocolLayer(parent)
{
    m_addressBuffer.reserve(32);
    m_payloadBuffer.reserve(256);
}

// Only the low byte reaches the line: write() and read() both mask the value with 0xFF, so 288
// acts like 32.
void TildeProtocol::setAddressDelimiter(int arg)
{
    if (m_addressDelimiter == arg)
        return;
    m_addressDelimiter = arg;
    emit addressDelimiterChanged(arg);
}

void TildeProtocol::setBufferSize(int bufferSize)
{
    // A receiver drops a longer frame anyway; a huge setting must not make
    // each frame ask for that much memory.
    if (bufferSize > maxPayloadSize) {
        qWarning() << objectName() << "Tilda protokol: velicina bafera" << bufferSize << "veca od najvece dozvoljene"
                   << maxPayloadSize << "- odbijena";
        return;
    }
    if (m_bufferSize == bufferSize)
        return;
    m_bufferSize = bufferSize;
    emit bufferSizeChanged(bufferSize);
}

// Replaces the framing bytes, 0xF0 and "%" itself, which fromPercentEncoding() would otherwise
// take for the start of an escape. For example, "50%" followed by a carriage return becomes
// "50%25%0D".
QByteArray TildeProtocol::escape(const QByteArray &payload)
{
    QByteArray out;
    out.reserve(payload.size() + 16);
    for (const char c : payload) {
        // Where char is signed, the byte 0xF0 reads as -16 and would miss its case without the
        // cast.
        switch (uchar(c)) {
        case '%': out.append("%25", 3); break;
        case '\r': out.append("%0D", 3); break;
        case '\n': out.append("%0A", 3); break;
        case '~': out.append("%7E", 3); break;
        case 0xF0: out.append("%F0", 3); break;
        default: out.append(c);
        }
    }
    return out;
}

namespace {

// XOR does not depend on grouping, so receivedData() can combine separate sums of address,
// delimiter and payload and get what write() computed over one contiguous run.
uchar xorOf(const char *bytes, int size)
{
    uchar x = 0;
    for (int i = 0; i < size; ++i)
        x ^= uchar(bytes[i]);
    return x;
}

} // namespace

char TildeProtocol::checkCharacter(const QByteArray &bytes)
{
    return checkCharacterOf(xorOf(bytes.constData(), bytes.size()));
}

// Moves sums that would break the framing to printable values: 13, a carriage return, becomes 45,
// and 126, the "~", becomes 97. Both directions must use the same mapping, because receivedData()
// compares mapped values.
char TildeProtocol::checkCharacterOf(uchar x)
{
    if (x < 32)
        x += 32;
    else if (x == 126)
        x = 97;
    else if (x == 127)
        x = 98;
    return char(x);
}

// The address is looked up by sender(), so the call has to come through a signal of a registered
// object. Empty data sends no frame. On success the result counts the caller's bytes, not the
// escaped or framed ones.
qint64 TildeProtocol::write(const QByteArray &data)
{
    QByteArray address;
    int flag = 0;
    if (!addressOf(sender(), &address, &flag)) {
        qWarning() << "Tilda protokol: " << (sender() ? sender()->objectName() : QString())
                   << " nema prijavljenu adresu";
        return 0;
    }
    const QByteArray escaped = escape(data);
    // A size below 1 cannot cut the payload: it goes out in one frame.
    const int chunk = m_bufferSize > 0 ? m_bufferSize : qMax(escaped.size(), 1);
    const char delimiter = char(m_addressDelimiter & 0xFF);
    // The size counts escaped bytes: at the default of 250, 600 of them leave as frames of 250,
    // 250 and 100, each with its own address.
    for (int pos = 0; pos < escaped.size(); pos += chunk) {
        const int size = qMin(chunk, escaped.size() - pos);
        QByteArray frame;
        // The 4 covers the "~", the delimiter, the check character and the CR.
        frame.reserve(address.size() + size + 4);
        frame.append(Tilde).append(address).append(delimiter);
        frame.append(escaped.constData() + pos, size);
        // The sum skips the leading "~" and must cover the same bytes that receivedData() sums.
        if (flag == 1)
            frame.append(checkCharacterOf(xorOf(frame.constData() + 1, frame.size() - 1)));
        frame.append(CR);
        emit sent(frame);
    }
    return data.size();
}

void TildeProtocol::resetBuffers()
{
    // truncate keeps the reserved capacity for the next frame
    m_addressBuffer.truncate(0);
    m_payloadBuffer.truncate(0);
}

void TildeProtocol::dropOversized()
{
    // Must come before resetBuffers(), which empties what is printed here.
    qWarning() << objectName() << "Tilda protokol: predugacak paket odbacen, adresa" << m_addressBuffer.left(32)
               << "bajtova" << m_payloadBuffer.size();
    resetBuffers();
    m_state = Idle;
}

// Settles the address collected by read() and leaves the outcome in m_state: Payload when a master
// is registered for it, otherwise Idle. The address stays in its buffer, since receivedData()
// needs it for the flag and the sum.
void TildeProtocol::addressEnded()
{
    if (m_addressBuffer.isEmpty()) {
        qWarning() << "Tilda protokol: Greska protokola, nije prepoznata adresa";
        m_state = Idle;
        return;
    }
    QObject *master = masterOf(m_addressBuffer);
    if (!master) {
        qWarning() << "Tilda protokol: Nije registrovan klijent sa adresom " << m_addressBuffer;
        m_state = Idle;
        return;
    }
    m_currentMaster = master;
    m_state = Payload;
}

void TildeProtocol::read(const QByteArray &data)
{
    const uchar delimiter = uchar(m_addressDelimiter & 0xFF);
    const char *p = data.constData();
    const int n = data.size();
    int i = 0;
    while (i < n) {
        const char c = p[i];
        if (c == Tilde) {
            // Escaped payloads carry "~" only as %7E and the check character never equals it, so a
            // raw "~" marks a new frame even when the previous one was cut short.
            if (!m_addressBuffer.isEmpty() || !m_payloadBuffer.isEmpty()) {
                qWarning() << "Tilda protokol: Prekinut paket " << m_addressBuffer << m_payloadBuffer;
                resetBuffers();
            }
            m_state = Address;
            ++i;
            continue;
        }
        switch (m_state) {
        case Address:
            if (uchar(c) == delimiter) {
                addressEnded();
            } else if (c >= 'a' && c <= 'z') {
                // A lowercase letter ends the address without a delimiter and is itself payload:
                // "~A1x" gives the address "A1" and a payload starting with "x". It is stored only
                // if the address was accepted.
                addressEnded();
                if (m_state == Payload)
                    m_payloadBuffer.append(c);
            } else if (m_addressBuffer.size() >= maxAddressSize) {
                // The size is tested before the append, so 256 bytes still fit and the 257th drops
                // the frame.
                dropOversized();
            } else {
                m_addressBuffer.append(c);
            }
            ++i;
            break;
        case Payload: {
            // take the run of payload bytes at once
            int end = i;
            while (end < n && p[end] != CR && p[end] != LF && p[end] != Tilde)
                ++end;
            if (end > i) {
                // With 65000 bytes held, a run of 600 would make 65600, above 65536, so the whole
                // frame goes, not just the excess.
                if (m_payloadBuffer.size() + (end - i) > maxPayloadSize)
                    dropOversized();
                else if (end - i == 1)
                    m_payloadBuffer.append(c); // no copy call for the byte a slow line brings
                else
                    m_payloadBuffer.append(p + i, end - i);
                i = end;
                break;
            }
            // The byte is CR or LF here, as "~" was handled above. The state changes before
            // receivedData() because a master called directly may feed read() again.
            m_state = Idle;
            if (!m_payloadBuffer.isEmpty())
                receivedData();
            ++i;
            break;
        }
        case Idle:
            if (c == LF) {
                if (m_payloadBuffer.size() >= maxPayloadSize)
                    dropOversized();
                else
                    m_payloadBuffer.append(c);
            }
            ++i;
            break;
        default:
            qWarning() << "Tilda protokol:  Greska stanja protokola" << m_addressBuffer << m_state;
            m_state = Idle;
            ++i;
            break;
        }
    }
}

// When the address is flagged, the last payload byte is the check character. With delimiter 32,
// address "A" and payload "hi", the sum is 65 ^ 32 ^ 104 ^ 105 = 96, so the payload must arrive as
// "hi" plus the character 96.
void TildeProtocol::receivedData()
{
    if (checksumFlag(m_addressBuffer) == 1) {
        if (m_payloadBuffer.isEmpty()) {
            qWarning() << "Tilda Protokol: csum greska, odbacen prazan paket";
            resetBuffers();
            return;
        }
        // address, delimiter and payload without its last byte, taken in place
        const uchar covered = xorOf(m_addressBuffer.constData(), m_addressBuffer.size())
            ^ uchar(m_addressDelimiter & 0xFF) ^ xorOf(m_payloadBuffer.constData(), m_payloadBuffer.size() - 1);
        if (checkCharacterOf(covered) != m_payloadBuffer.at(m_payloadBuffer.size() - 1)) {
            qWarning() << "Tilda Protokol: csum greska, odbacen paket " << m_payloadBuffer;
            resetBuffers();
            return;
        }
        m_payloadBuffer.chop(1);
    }
    const QByteArray payload = QByteArray::fromPercentEncoding(m_payloadBuffer);
    // The decoded payload is a separate array, so the buffers can be emptied before delivery, and
    // a master that re-enters read() starts with clean ones.
    resetBuffers();
    deliverToMaster(payload);
    emit received(payload);
}

void TildeProtocol::deliverToMaster(const QByteArray &payload)
{
    // A QPointer: a master destroyed since its address was read is null here.
    QObject *master = m_currentMaster;
    if (!master)
        return;
    // The slot is looked up once per class, not once per frame: the lookup
    // allocates, and frames for several masters interleave on one bus.
    const QMetaObject *meta = master->metaObject();
    auto known = m_readMethods.constFind(meta);
    // A class without the slot is cached as well: indexOfMethod() gives -1 and the invalid method
    // is stored, so later frames warn without searching again.
    if (known == m_readMethods.constEnd())
        known = m_readMethods.insert(meta, meta->method(meta->indexOfMethod("read(QByteArray)")));
    const QMetaMethod readMethod = known.value();
    if (!readMethod.isValid()) {
        qWarning() << "Tilda protokol: " << master->objectName() << " nema slot read(QByteArray)";
        return;
    }
    // automatic: a master in another thread is called through its queue
    readMethod.invoke(master, Qt::AutoConnection, Q_ARG(QByteArray, payload));
}

// There is no delimiter in this framing. readV1() ends the address at the first byte that is
// neither a digit nor an uppercase letter, so the data has to begin with such a byte.
void TildeProtocol::writeV1(const QByteArray &data)
{
    QByteArray address;
    if (!addressOf(sender(), &address)) {
        qWarning() << objectName() << (sender() ? sender()->objectName() : QString())
                   << " nema prijavljenu adresu 2";
        return;
    }
    QByteArray frame;
    frame.reserve(address.size() + data.size() + 3);
    frame.append(Tilde).append(address).append(data).append("\r\n", 2);
    emit sent(frame);
}

// Unlike in read(), a "~" inside the payload is plain data. Only CR ends a frame, and the LF from
// writeV1() is skipped while idle.
void TildeProtocol::readV1(const QByteArray &data)
{
    for (const char c : qAsConst(data)) {
        if (m_state == Idle) {
            if (c == Tilde) {
                m_state = Address;
                // A finished frame leaves its address in the buffer, so it is cleared here.
                m_addressBuffer.truncate(0);
            }
            continue;
        }
        if (m_state == Address) {
            const QChar ch = QChar::fromLatin1(c);
            if (ch.isDigit() || ch.isUpper()) {
                m_addressBuffer.append(c);
                if (m_addressBuffer.size() > maxAddressSize)
                    dropOversized();
                continue;
            }
            if (m_addressBuffer.isEmpty()) {
                qWarning() << objectName() << "Greska protokola, nije prepoznata adresa";
                m_state = Idle;
                continue;
            }
            QObject *master = masterOf(m_addressBuffer);
            if (!master) {
                qWarning() << objectName() << "Nije registrovan klijent sa adresom " << m_addressBuffer;
                m_state = Idle;
                continue;
            }
            m_currentMaster = master;
            m_payloadBuffer.truncate(0);
            m_state = Payload;
            // the byte that ended the address belongs to the payload state
        }
        if (m_state == Payload) {
            if (c == CR) {
                m_state = Idle;
                if (!m_payloadBuffer.isEmpty()) {
                    // a master that feeds us again must not change what the rest get
                    const QByteArray payload = m_payloadBuffer;
                    deliverToMaster(payload);
                    emit received(payload);
                }
            } else {
                m_payloadBuffer.append(c);
                if (m_payloadBuffer.size() > maxPayloadSize)
                    dropOversized();
            }
            continue;
        }
        // a state left behind by the other parser
        m_state = Idle;
    }
}
