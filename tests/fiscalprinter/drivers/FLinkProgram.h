#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QQueue>
#include <QString>

class QTimer;

// The outside fiscal printer program on the far side of FLink's exchange
// folder, in the test's process. It takes each request file (removing it),
// carries the command out on a small device and, `delayMs` later, writes
// the answer under the request's base name: first under a temporary name,
// then renamed, so the driver never reads half an answer. A test may keep
// it from taking requests, silence it, or script the next answer of a
// code letter.
class FLinkProgram : public QObject
{
    Q_OBJECT

public:
    explicit FLinkProgram(const QString &folder, QObject *parent = nullptr);

    struct Request {
        QString name;
        QByteArray line;
        char code = 0;
        QByteArray data;
    };

    // Answer lines for the next request of that code letter, instead of
    // the device's own.
    void script(char code, const QByteArray &answer);

    int delayMs = 0;
    // Leaves the request files where they are.
    bool holdRequests = false;
    // Takes requests but never answers them.
    bool silent = false;

    QList<Request> requests;
    QList<QByteArray> dataOf(char code) const;
    QString codes() const;

    // The device behind the program.
    int receiptNumber = 104;
    int zNumber = 17;
    qint64 daySales = 0; // cents
    qint64 dayRefunds = 0;
    double receiptTotal = 0;
    double receiptPaid = 0;
    bool refund = false;
    QMap<int, QByteArray> items; // id -> the U data as programmed

public slots:
    void poll();

private:
    QByteArray carryOut(const Request &request);
    void answer(const QString &name, const QByteArray &lines);

    QString m_folder;
    QTimer *m_timer;
    QMap<char, QQueue<QByteArray>> m_script;
};
