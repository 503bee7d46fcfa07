/*
 * Plays a data logger from a ring of records. dispense() fills the ring at the write index;
 * receive() checks a request, takes the read index from it and emits one frame with the state and
 * at most one dispensing. The two indexes alone tell what is unread.
 */
#include "LoggerImitator.h"

#include "Checksum.h"

namespace {

// Highest byte first: 250 becomes 00 00 00 FA.
void appendNumber(QByteArray &bytes, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

} // namespace

LoggerImitator::LoggerImitator(quint8 address, int bufferSize, QObject *parent)
    : QObject(parent)
    , address(address)
    , bufferSize(bufferSize)
{
    // The ring is filled at once because dispense() assigns by index; bufferSize must stay equal
    // to its length afterwards.
    for (int i = 0; i < bufferSize; ++i)
        m_records.append(Dispensing());
}

void LoggerImitator::dispense(const Dispensing &dispensing)
{
    m_records[writeIndex] = dispensing;
    // Wraps from 15 to 0 with 16 records. Equal indexes mean nothing unread, so at most 15 can be
    // waiting.
    writeIndex = (writeIndex + 1) % bufferSize;
}

QByteArray LoggerImitator::frame(quint8 destination, quint8 source, quint8 sequence, const QByteArray &records)
{
    QByteArray bytes;
    bytes.append(char(0xD5)).append(char(0x00)).append(char(destination)).append(char(source));
    // The length counts the records and the check byte: a lone state record of 9 bytes gives 10.
    bytes.append(char(sequence)).append(char(records.size() + 1));
    bytes.append(records);
    bytes.append(char(crc8(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size())));
    return bytes;
}

QByteArray LoggerImitator::stateRecord(int size, int write, int read, const quint8 flags[4])
{
    QByteArray bytes;
    bytes.append(char(9)).append('s').append(char(size)).append(char(write)).append(char(read));
    for (int i = 0; i < 4; ++i)
        bytes.append(char(flags[i]));
    return bytes;
}

QByteArray LoggerImitator::dispensingRecord(char type, int index, quint8 nozzle, quint32 quantity, quint32 totalizer,
                                            quint8 b)
{
    QByteArray bytes;
    // The leading 14 includes itself. Quantity starts at byte 5 and totalizer at byte 10.
    bytes.append(char(14)).append(type).append(char(index)).append(char(nozzle)).append(char(0));
    appendNumber(bytes, quantity);
    bytes.append(char(b));
    appendNumber(bytes, totalizer);
    return bytes;
}

void LoggerImitator::receive(QByteArray request)
{
    received.append(request);
    const auto *bytes = reinterpret_cast<const uchar *>(request.constData());
    // The size is tested first, which keeps the indexing in range. The checksum over a whole
    // intact frame, check byte included, is 0.
    if (request.size() != 10 || crc8(bytes, request.size()) != 0 || bytes[2] != address || bytes[7] != 'b')
        return;
    // Counts valid requests even while silent, whereas received also keeps the rejected ones.
    ++requests;
    if (silent)
        return;
    readIndex = bytes[8] % bufferSize;
    QByteArray records = stateRecord(bufferSize, writeIndex, readIndex, flags);
    if (readIndex != writeIndex) {
        const Dispensing &d = m_records.at(readIndex);
        records += dispensingRecord(d.type, readIndex, d.nozzle, d.quantity, d.totalizer);
    }
    emit reply(frame(0x00, address, m_sequence++, records));
}
