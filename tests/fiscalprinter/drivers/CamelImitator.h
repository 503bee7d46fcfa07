#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class RecordingPort;

// A Camel printer behind a recording packet port. It reads what the driver
// writes, frames and lone control bytes alike, and answers after the write
// returned: ACK to an order, a framed text to an information request, the
// framed status bytes to ENQ, DC1 and to the ACK that follows a rejection.
// A test scripts departures: a closed printer, status bytes, rejection,
// NAKs, silence, and the chunk size of its answers.
class CamelImitator : public QObject
{
    Q_OBJECT

public:
    explicit CamelImitator(RecordingPort *port, QObject *parent = nullptr);

    static QByteArray frame(const QByteArray &data);

    QList<QByteArray> commands; // framed commands read, in order
    QList<QByteArray> controls; // lone control bytes read, in order
    bool open = false;
    uchar statusFirst = 0x40;
    uchar statusSecond = 0x40;
    int nakNext = 0;      // answer that many frames with NAK
    bool rejectNext = false;
    bool silent = false;
    int chunk = 0;        // answer in chunks of that many bytes; 0: whole
    QByteArray info = "S1 imitirani stampac";

private:
    void take(const QByteArray &bytes);
    void command(const QByteArray &data);
    void control(uchar byte);
    void answer(const QByteArray &bytes);
    void answerFrame(const QByteArray &data);

    RecordingPort *m_port;
    QByteArray m_frame;
    bool m_inFrame = false;
    bool m_end = false;
    bool m_awaitingAck = false;
};
