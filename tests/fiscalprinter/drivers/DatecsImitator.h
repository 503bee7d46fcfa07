#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QQueue>
#include <QString>

#include <functional>

// A Datecs fiscal printer in the test's own process. It reads request
// frames from `write` and answers on `received`, like the port of a real
// device would: NAK for a frame it cannot read, a reply frame with six
// status bytes for one it can. Behind the replies stands a small device:
// an open receipt with its sales and payments, receipt and Z numbers,
// the day's totals by tax group, items, operators, tax rates, cash and a
// journal. A test scripts departures per command code: its own reply
// data or status, a NAK, silence, a SYN, a lost reply, a bad check or a
// reply under another sequence number.
class DatecsImitator : public QObject
{
    Q_OBJECT

public:
    enum Model { Latin, Cyrillic, Bosnian };

    enum ActionKind {
        Reply,         // answer with the action's data (and status bits)
        Refuse,        // answer with "command not allowed", change nothing
        Nak,           // the request was not understood
        Silence,       // the request was lost on the way
        LostReply,     // carried out, but the reply was lost on the way
        Syn,           // ask for more time, then answer normally
        BadChecksum,   // answer normally, with a damaged check
        WrongSequence, // answer normally, under another sequence number
        CarryOut,      // nothing scripted: carry the command out as the device would
    };

    struct Action {
        ActionKind kind = Reply;
        QByteArray data;
        QList<int> statusBits;
    };

    struct Request {
        quint8 sequence = 0;
        char code = 0;
        QByteArray data; // device bytes as received
    };

    struct Item {
        QByteArray group; // the tax letter as the device stores it
        qint64 price = 0; // hundredths
        QByteArray name;
    };

    explicit DatecsImitator(Model model = Latin, QObject *parent = nullptr);

    // Departures, taken in order, one per request with that code.
    void script(char code, const Action &action);
    void script(char code, ActionKind kind, const QByteArray &data = QByteArray());
    // A status bit the device reports in every reply until cleared.
    void setStatusBit(int key, bool on);
    void clearScript() { m_script.clear(); }
    // Another host took the line (a restarted program): what the last one
    // left half sent is dropped, and its last reply is not repeated.
    void newLink();

    // Runs for every sound request before the device takes it: what
    // happens elsewhere while the host waits for the device's answer.
    std::function<void(const Request &)> meanwhile;

    // Every sound request, in order (repeats included).
    QList<Request> requests;
    // The command codes of the requests, as one string.
    QString codes() const;
    QList<Request> requestsOf(char code) const;
    // Frames that could not be read.
    int badFrames = 0;

    // Device state a test may prepare or check.
    QString password = QStringLiteral("7542");
    bool clockSet = true;
    bool fiscalOpen = false;
    bool nonFiscalOpen = false;
    qint64 receiptTotal = 0;
    qint64 receiptPaid = 0;
    int receiptNumber = 1000;
    int zNumber = 10;
    qint64 dayTotal = 0;
    QList<qint64> groupTotals = QList<qint64>() << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
    qint64 cash = 0;
    qint64 cashIn = 0;
    qint64 cashOut = 0;
    QMap<int, Item> items;
    QMap<int, QByteArray> operators;
    QList<QByteArray> taxRates = QList<QByteArray>() << "21.00" << "7.00" << "0.00" << "0.00" << "0.00"
                                                     << "0.00" << "0.00" << "0.00";
    QList<QByteArray> journal;
    QByteArray receiptLines; // the texts of the receipt being printed

signals:
    // Bytes the device sends towards the host.
    void received(const QByteArray &data);

public slots:
    // Bytes the host writes to the device.
    void write(const QByteArray &data);

private:
    void takeFrame(const QByteArray &frame);
    QByteArray carryOut(char code, const QByteArray &data, bool *refused, QList<int> *extraBits);
    QByteArray replyFrame(quint8 sequence, char code, const QByteArray &data, const QList<int> &extraBits) const;
    QByteArray status(const QList<int> &extraBits) const;
    void send(const QByteArray &bytes);

    QByteArray openReceipt(const QByteArray &data, bool *refused);
    QByteArray sale(const QByteArray &data, bool *refused);
    QByteArray payment(const QByteArray &data, bool *refused);
    QByteArray closeReceipt(bool *refused);
    QByteArray items_(const QByteArray &data, bool *refused);
    QByteArray journal_(const QByteArray &data);
    QByteArray report(const QByteArray &data, bool *refused);
    QByteArray groupLetter(int group) const;
    int groupOf(const QByteArray &letter) const;

    Model m_model;
    QByteArray m_buffer;
    bool m_inFrame = false;
    QMap<char, QQueue<Action>> m_script;
    QList<int> m_statusBits;
    // The last request carried out and its reply, for a repeated request.
    quint8 m_lastSequence = 0;
    char m_lastCode = 0;
    QByteArray m_lastReply;
    qint64 m_bihPrice = 0;
    int m_journalLine = 0;
    int m_salesCount = 0;
};
