#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>

// An Epson TM-T81F in the test's own process. It reads request frames
// from `write` and answers on `received` after the write returned, with a
// reply frame under the request's sequence byte and code. Behind the
// answers stands a small device: an open receipt with its transactions
// and payments, receipt and Z numbers, the day's turnover by tax rate,
// cash, items, the logged-in operator, tax rates, the taxpayer number, a
// clock and a journal it sends as plain text. A request that comes again
// under the same sequence byte is answered again, not carried out twice.
// A test scripts departures per command code: its own reply data, an
// error reply, a busy reply first, silence, a damaged check, or the
// answer sent twice.
class EpsonImitator : public QObject
{
    Q_OBJECT

public:
    enum ActionKind {
        Reply,       // answer with the action's data (or as the device would, when none)
        Error,       // answer 0x6F with the action's error code, change nothing
        Busy,        // answer 0x71 and forget the request
        Silence,     // the request was lost on the way
        BadChecksum, // answer normally, with a damaged check
        Twice,       // answer normally, and send the same answer again
    };

    struct Action {
        ActionKind kind = Reply;
        QByteArray data;
        int error = 0;
    };

    struct Request {
        quint8 sequence = 0;
        uchar code = 0;
        QByteArray data;
    };

    struct Item {
        QString name;
        qint64 price = 0; // hundredths
        int group = 0;    // 1 = A
    };

    explicit EpsonImitator(QObject *parent = nullptr);

    void script(uchar code, const Action &action);
    void script(uchar code, ActionKind kind, const QByteArray &data = QByteArray(), int error = 0);

    QList<Request> requests;
    QList<Request> requestsOf(uchar code) const;
    QList<QByteArray> dataOf(uchar code) const;
    // The command codes of the requests in hexadecimal, space separated.
    QString codes() const;
    QStringList journalCommands;

    // Device state a test may prepare or check.
    bool receiptOpen = false;
    bool receiptClosed = false;
    bool ticketOpen = false;
    qint64 receiptTotal = 0; // hundredths
    qint64 receiptPaid = 0;
    qint64 lastSaleAmount = 0;
    int lastSaleGroup = 0;
    int receiptError = 0;
    int lastCommand = 0;
    int receiptNumber = 700;
    int zNumber = 12;
    qint64 groupTurnover[6] = {0, 0, 0, 0, 0, 0};
    qint64 cash = 0;
    QMap<int, Item> items;
    QByteArray operatorRecord;
    QList<int> rates = QList<int>() << 2100 << 700 << 0 << 0 << 0 << 0;
    QString pib = QStringLiteral("02345678");
    QStringList printed; // texts, sales, payments and reports in print order
    QString display;
    QByteArray clock;     // the last BCD date and time set
    QByteArray journalAnswer = "RACUN 700\r\nRACUN 701\r\n";

signals:
    void received(const QByteArray &data);

public slots:
    void write(const QByteArray &data);

private:
    void takeFrame(const QByteArray &frame);
    void takeLine(const QByteArray &line);
    QByteArray carryOut(uchar code, const QByteArray &data);
    QByteArray transaction(const QByteArray &data);
    QByteArray receiptStatus() const;
    QByteArray xInfo() const;
    void send(const QByteArray &bytes);

    QByteArray m_buffer;
    QMap<uchar, QQueue<Action>> m_script;
    quint8 m_lastSequence = 0;
    QByteArray m_lastAnswer;
};
