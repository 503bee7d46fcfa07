#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QQueue>
#include <QString>

// A Tremol fiscal printer in the test's own process. It reads request
// frames from `write` and answers on `received` after the write returned:
// NAK for a frame it cannot read, a reply frame for a question, an
// acknowledgement (with its error pair) for an order. Behind the answers
// stands a small device: an open receipt with its sales and payments,
// receipt and Z numbers, the day's totals by tax group, items, operators,
// tax rates, a clock and a journal. A test scripts departures per command
// code: its own reply data, an error pair, a NAK, silence, a lost reply,
// a RETRY first, a bad check or another sequence byte.
class TremolImitator : public QObject
{
    Q_OBJECT

public:
    enum ActionKind {
        Reply,         // answer with the action's data (or as the device would, when none)
        Error,         // acknowledge with the action's error pair, change nothing
        Nak,           // the request was not understood
        Silence,       // the request was lost on the way
        LostReply,     // carried out, but the answer was lost on the way
        Retry,         // ask for more time, then answer normally
        BadChecksum,   // answer normally, with a damaged check
        WrongSequence, // answer normally, under another sequence byte
        LostByte,      // a reply that lost its last data byte, its check still right
    };

    struct Action {
        ActionKind kind = Reply;
        QByteArray data;
        int printerError = 0;
        int commandError = 0;
    };

    struct Request {
        quint8 sequence = 0;
        uchar code = 0;
        QByteArray data;
    };

    struct Item {
        QString name;
        double price = 0;
        int group = 0;
    };

    struct Operator {
        QString name;
        QString password;
    };

    explicit TremolImitator(QObject *parent = nullptr);

    void script(uchar code, const Action &action);
    void script(uchar code, ActionKind kind, const QByteArray &data = QByteArray());
    void scriptError(uchar code, int printerError, int commandError);
    // Another host took the line (a restarted program): what the last one
    // left half sent is dropped, and its last answer is not repeated.
    void newLink();
    // Answers in the same call as the write, as a port in the same thread may.
    bool immediate = false;

    QList<Request> requests;
    QList<Request> requestsOf(uchar code) const;
    // The command codes of the requests in hexadecimal, space separated.
    QString codes() const;
    int badFrames = 0;

    // Device state a test may prepare or check.
    QByteArray status = QByteArray(5, '\0');
    bool fiscalOpen = false;
    bool ticketOpen = false;
    double receiptTotal = 0;
    double receiptPaid = 0;
    int receiptNumber = 500;
    int zNumber = 41;
    QList<double> groupTotals = QList<double>() << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
    double cash = 0;
    QMap<int, Item> items;
    QMap<int, Operator> operators;
    QStringList taxRates = QStringList() << "21.00%" << "7.00%" << "0.00%" << "" << "" << "" << "" << "";
    QString programPassword = QStringLiteral("58WQM7");
    QString cashPassword = QStringLiteral("7542");
    QString version = QStringLiteral("ZK 1.02");
    QString serial = QStringLiteral("ZK123456");
    QString vatAndModule = QStringLiteral("1234567890123FM001");
    qint64 clockOffset = 0; // seconds the device's clock is ahead
    QStringList journal;
    QStringList receiptLines; // printed texts of the receipt or ticket being printed
    QStringList printedReports;

signals:
    void received(const QByteArray &data);

public slots:
    void write(const QByteArray &data);

private:
    void takeFrame(const QByteArray &frame);
    // Carries the order out; false with the error pair it is refused with.
    bool carryOut(uchar code, const QByteArray &data, QByteArray *reply, bool *question, int *fpr, int *cmd);
    QByteArray replyFrame(quint8 sequence, uchar code, const QByteArray &data) const;
    QByteArray ackFrame(quint8 sequence, int fpr, int cmd) const;
    void send(const QByteArray &bytes);

    QByteArray m_buffer;
    QMap<uchar, QQueue<Action>> m_script;
    quint8 m_lastSequence = 0;
    QByteArray m_lastAnswer;
};
