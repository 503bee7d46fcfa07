#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>

#include <functional>

// A PN532 on the far side of the serial line: it takes the wake-up bytes
// and command frames (checking LEN/LCS and DCS its own way), acknowledges
// each command and answers it with the frame given for its code. Answers
// come at once, in small pieces while the host waits, late, or not at all.
class PN532Imitator : public QObject
{
    Q_OBJECT
public:
    enum Delivery { AtOnce, InPieces, Late, Never };

    explicit PN532Imitator(QObject *parent = nullptr);

    Delivery delivery = AtOnce;
    bool acknowledge = true;
    int lateMs = 80;
    // Whole answer frames per command code (sent after the acknowledgement).
    QMap<uchar, QByteArray> answers;
    // The packets of the command frames received (after D4), in order.
    QList<QByteArray> packets;
    int wakeUps = 0;
    int badFrames = 0;
    // Runs when a command with this code has been taken, before it is answered.
    QMap<uchar, std::function<void()>> onCommand;

    QList<uchar> codes() const;

signals:
    void reply(QByteArray bytes);

public slots:
    void write(QByteArray bytes);

private:
    void take();
    void deliver(const QByteArray &answer);

    QByteArray m_buffer;
};
