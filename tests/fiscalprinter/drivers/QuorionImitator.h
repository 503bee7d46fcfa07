#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QQueue>
#include <QStringList>

// A QUORION cash register in the test's process. It unframes the host's
// Bisync frames from `write` and answers on `received` after the write
// returned, in frames as the register builds them (runs of 0x00 and 0xFF
// compressed, the check over the expanded payload). Commands are answered
// with a status block; questions first send their data lines one at a
// time, each after the host's acknowledgement, then a status block (or
// EOT for the journal). Behind the answers stands a small register: its
// receipt state, an open receipt, receipt and Z numbers, the day's
// turnover, items, tax rates, a clock, the display and the journal. A test
// scripts departures per command prefix.
class QuorionImitator : public QObject
{
    Q_OBJECT

public:
    enum ActionKind {
        Error,   // a status block with the action's error code
        Nak,     // the payload 0x15
        Silence, // the request was lost on the way
        Syn,     // a SYN first, then the normal answer
        Late,    // answered only after `lateMs`
    };

    void script(const QByteArray &prefix, ActionKind kind, int error = 0);

    QList<QByteArray> commands;
    QList<QByteArray> commandsStartingWith(const QByteArray &prefix) const;
    int acks = 0;
    int lateMs = 0;

    // The register.
    char state = 'R';
    int receiptNumber = 300;
    int zNumber = 12;
    QString serial = QStringLiteral("QM-00012345");
    qint64 clockOffset = 0; // seconds the register's clock is ahead
    double receiptTotal = 0;
    double receiptPaid = 0;
    double lastSale = 0;
    double dayTurnover = 0;
    double drawer = 0;
    int operatorNumber = 0;
    QList<int> taxRates = {2100, 700, 0, 1000, 0, 0, 0, 0}; // hundredths of a per cent
    struct Item {
        QByteArray name;
        int group = 1;
        QByteArray price;
    };
    QMap<int, Item> items;
    QStringList display = {QString(), QString()};
    QStringList ticket;
    QStringList journal = {QStringLiteral("Racun 299"), QStringLiteral("Racun 300")};
    QList<QByteArray> reportLines;

signals:
    void received(const QByteArray &data);

public slots:
    void write(const QByteArray &data);

private:
    struct Action {
        QByteArray prefix;
        ActionKind kind;
        int error;
    };
    void take(const QByteArray &payload);
    // Carries the command out: data lines to send first, then the end
    // (a status block or EOT).
    void carryOut(const QByteArray &command, QList<QByteArray> *lines, QByteArray *end);
    QByteArray statusBlock(int error, bool extended) const;
    void send(const QByteArray &payload, int delayMs = 0);
    static QByteArray peerFrame(const QByteArray &payload);

    QByteArray m_buffer;
    QList<Action> m_script;
    QQueue<QByteArray> m_pendingLines;
    QByteArray m_pendingEnd;
};
