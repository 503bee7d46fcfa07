#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QQueue>

// An HCP fiscal printer in the test's process. It reads request frames
// from `write`, acknowledges each with ACK and then answers with a reply
// frame, after the write returned: a status reply (7F and the error code)
// or, for the tax rates, their reply. It takes the host's ACK, and on a
// NAK sends its last reply again. Behind the answers stands a small
// device: items, an open receipt with its total and payments, receipt
// and Z numbers. A test scripts departures per command code.
class HcpImitator : public QObject
{
    Q_OBJECT

public:
    enum ActionKind {
        Normal,
        Error,      // status reply with the action's error code
        NakFrame,   // NAK instead of ACK, nothing carried out
        Silence,    // the request was lost on the way
        BadSum,     // the reply's sum damaged once; the repetition is right
        Wait,       // the wait byte before the reply
        Noise,      // stray bytes before the reply frame
        LongLength, // the reply with a two-byte length
    };

    struct Request {
        uchar code = 0;
        QByteArray data;
    };

    void script(uchar code, ActionKind kind, int error = 0);

    QList<Request> requests;
    QString codes() const;
    QList<QByteArray> dataOf(uchar code) const;
    int acksFromHost = 0;
    int naksFromHost = 0;

    // The device.
    QMap<quint32, double> prices; // item code -> price
    double receiptTotal = 0;
    double receiptPaid = 0;
    int receiptsClosed = 0;
    int zNumber = 40;
    double dayTotal = 0;
    // Tells the Z report's number and total in its status reply.
    bool zFigures = false;
    // Whether the payment that closes a receipt tells its number.
    bool receiptFigures = false;
    int receiptNumber = 300;
    QByteArray taxData = QByteArray::fromHex("3408bc02000000000000");

signals:
    void received(const QByteArray &data);

public slots:
    void write(const QByteArray &data);

private:
    struct Action {
        ActionKind kind = Normal;
        int error = 0;
    };
    void take(const QByteArray &frame);
    QByteArray carryOut(uchar code, const QByteArray &data, int *error);
    void send(const QByteArray &bytes);
    static QByteArray replyFrame(uchar code, const QByteArray &data, bool longLength);

    QByteArray m_buffer;
    QByteArray m_lastReply;
    QMap<uchar, QQueue<Action>> m_script;
};
