/*
 * Collects reply bytes from a start byte to the first end byte, then checks size, sum and layout
 * before copying the fields out. Both outcomes reset the buffer, so the next frame needs a new
 * start byte; a rejection leaves the previously completed frame in place.
 */
#include "DatecsFrameReader.h"

#include "DatecsFrame.h"

void DatecsFrameReader::reset()
{
    m_buffer.clear();
    m_inFrame = false;
}

DatecsFrameReader::Result DatecsFrameReader::feed(uchar byte)
{
    if (!m_inFrame) {
        if (byte == uchar(DatecsFrame::start)) {
            m_buffer.clear();
            m_buffer.reserve(DatecsFrame::maxReplyFrame);
            m_buffer.append(char(byte));
            m_inFrame = true;
        }
        return Pending;
    }
    m_buffer.append(char(byte));
    if (byte == uchar(DatecsFrame::end))
        return complete();
    // Tested after the end byte, so a frame of exactly 229 bytes can still complete.
    if (m_buffer.size() >= DatecsFrame::maxReplyFrame)
        return reject(QStringLiteral("Paket odgovora predug (%1 bajtova), odbacen").arg(m_buffer.size()));
    return Pending;
}

DatecsFrameReader::Result DatecsFrameReader::reject(const QString &error)
{
    m_error = error;
    reset();
    return Rejected;
}

DatecsFrameReader::Result DatecsFrameReader::complete()
{
    const QByteArray &f = m_buffer;
    const int n = f.size();
    if (n < DatecsFrame::replyOverhead)
        return reject(QStringLiteral("Prekratak paket odgovora (%1 bajtova): %2").arg(n).arg(QString::fromLatin1(f.toHex(' '))));
    if (DatecsFrame::sum(f, 1, n - 6) != DatecsFrame::checkValue(f, n - 5))
        return reject(QStringLiteral("CSUM greska paketa"));
    // Every offset below is taken from the frame's real length; LEN must
    // agree with it before the data it describes are read.
    const int dataSize = n - DatecsFrame::replyOverhead;
    // With 3 data bytes n is 20: LEN must be 0x2E, the separator sits at 7 and end of data at 14.
    if (uchar(f.at(1)) != dataSize + DatecsFrame::replyLengthOffset
        || f.at(4 + dataSize) != DatecsFrame::separator || f.at(n - 6) != DatecsFrame::endOfData)
        return reject(QStringLiteral("Duzina paketa ne odgovara sadrzaju: %1").arg(QString::fromLatin1(f.toHex(' '))));
    m_frame.sequence = quint8(f.at(2));
    m_frame.code = quint8(f.at(3));
    m_frame.data = f.mid(4, dataSize);
    m_frame.status = f.mid(n - 12, DatecsFrame::statusSize);
    m_error.clear();
    // f refers to m_buffer, so the fields must be copied before this clears it.
    reset();
    return Complete;
}
