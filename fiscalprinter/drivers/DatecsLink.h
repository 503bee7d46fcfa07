#pragma once

#include "DatecsFrameReader.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The link layer of one Datecs printer: numbers the requests, reads the
// replies, keeps the reply deadline and counts the device's negative
// acknowledgements. It writes nothing itself; the driver sends the frames
// it builds and acts on the events it reports.
class DatecsLink
{
public:
    enum Event {
        None,          // byte taken, nothing complete yet
        Nak,           // the device did not understand: write again
        NakLimit,      // too many NAKs in a row: give up
        Syn,           // the device needs more time
        Rejected,      // a malformed frame was dropped
        WrongSequence, // a sound frame answering another request
        Reply          // the answer to the request in flight
    };

    static constexpr int responseTimeout = 5000;
    static constexpr int synExtension = 2500;
    static constexpr int maxNaks = 5;
    static constexpr quint8 firstSequence = 0x20;
    static constexpr quint8 lastSequence = 0x7E;

    DatecsLink();

    // Prefix of the link's log lines (the printer's object name).
    void setName(const QString &name) { m_name = name; }

    // The request frame for code and device bytes at the current
    // sequence, and the reply deadline it starts; empty when the data do
    // not fit into one frame.
    QByteArray request(quint8 code, const QByteArray &data);
    Event readByte(uchar byte);
    // The frame behind the last WrongSequence or Reply event.
    const DatecsReplyFrame &reply() const { return m_reader.frame(); }

    bool deadlinePassed() const;
    // The next roll call writes the request again.
    void expireDeadline();

    quint8 sequence() const { return m_sequence; }
    quint8 replySequence() const { return m_replySequence; }
    int nakCount() const { return m_nakCount; }
    QDateTime responseDeadline() const { return m_responseDeadline; }
    // For tests and for a device that starts elsewhere.
    void setSequence(quint8 sequence) { m_sequence = sequence; }

private:
    QString m_name;
    quint8 m_sequence = firstSequence;
    quint8 m_replySequence = firstSequence;
    int m_nakCount = 0;
    QDateTime m_responseDeadline;
    DatecsFrameReader m_reader;
};
