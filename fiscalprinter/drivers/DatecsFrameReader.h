#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One reply frame as the device sent it.
struct DatecsReplyFrame
{
    quint8 sequence = 0;
    quint8 code = 0;
    QByteArray data;
    QByteArray status;
};

// Assembles the device's bytes into reply frames and checks each one
// against its own LEN, separators and check characters before anything
// is read from it. The buffer never grows beyond the longest frame LEN
// can describe: a frame that runs on is dropped, not wrapped around.
class DatecsFrameReader
{
public:
    enum Result { Pending, Complete, Rejected };

    // The control bytes NAK and SYN are the caller's; every other byte
    // goes through here.
    Result feed(uchar byte);
    // The frame last completed.
    const DatecsReplyFrame &frame() const { return m_frame; }
    // Why the last frame was rejected.
    QString error() const { return m_error; }
    bool inFrame() const { return m_inFrame; }
    void reset();

private:
    Result reject(const QString &error);
    Result complete();

    QByteArray m_buffer;
    bool m_inFrame = false;
    DatecsReplyFrame m_frame;
    QString m_error;
};
