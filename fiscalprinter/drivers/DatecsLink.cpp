/*
 * Matches one request at a time with its answer. request() frames a command under the current
 * sequence number and starts the deadline; the received bytes then go one by one through
 * readByte(), which handles control bytes before the frame reader sees them. readByte() advances
 * the sequence just on a matching reply, so a request built again before that carries the same
 * number.
 */
#include "DatecsLink.h"

#include "DatecsFrame.h"
#include "TimeSource.h"

#include <QDebug>

DatecsLink::DatecsLink()
    : m_responseDeadline(TimeSource::now())
{
}

QByteArray DatecsLink::request(quint8 code, const QByteArray &data)
{
    const QByteArray frame = DatecsFrame::request(m_sequence, code, data);
    if (!frame.isEmpty())
        m_responseDeadline = TimeSource::now().addMSecs(responseTimeout);
    return frame;
}

bool DatecsLink::deadlinePassed() const
{
    return TimeSource::now() >= m_responseDeadline;
}

void DatecsLink::expireDeadline()
{
    m_responseDeadline = TimeSource::now();
}

DatecsLink::Event DatecsLink::readByte(uchar byte)
{
    if (byte == uchar(DatecsFrame::nak)) {
        qWarning() << m_name << "Stampac posalo NAK - nije razumio komandu";
        // With maxNaks at 5, five NAKs in a row each ask for a rewrite and the sixth gives up; a
        // byte other than NAK clears the count.
        if (++m_nakCount > maxNaks) {
            // The next command starts a count of its own.
            m_nakCount = 0;
            return NakLimit;
        }
        expireDeadline();
        return Nak;
    }
    m_nakCount = 0;
    if (byte == uchar(DatecsFrame::syn)) {
        qDebug() << m_name << "Stampac poslao SYN - zahtjeva vise vremena za odgovor";
        m_responseDeadline = TimeSource::now().addMSecs(synExtension);
        return Syn;
    }
    switch (m_reader.feed(byte)) {
    case DatecsFrameReader::Pending:
        return None;
    case DatecsFrameReader::Rejected:
        qWarning() << m_name << m_reader.error();
        return Rejected;
    case DatecsFrameReader::Complete:
        break;
    }
    m_replySequence = m_reader.frame().sequence;
    if (m_replySequence != m_sequence) {
        qWarning() << m_name << "FP poslao odgovor br. " << int(m_replySequence) << " na komandu br. " << int(m_sequence);
        return WrongSequence;
    }
    m_sequence = m_sequence >= lastSequence ? firstSequence : quint8(m_sequence + 1);
    return Reply;
}
