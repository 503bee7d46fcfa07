#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>

// A UHF reader module on the far side of a port: it collects request
// frames (checking their sum its own way), records them, and answers each
// by command code. Answers go back at once, are held back until released
// (late), are broken (wrong check byte), or never come (silent).
class UHFImitator : public QObject
{
    Q_OBJECT
public:
    enum Mode { Answer, Silent, Late, WrongCheck };

    explicit UHFImitator(QObject *parent = nullptr);

    // The answer frame the module sends for a command.
    static QByteArray answerFrame(uchar address, uchar status, const QByteArray &data);

    Mode mode = Answer;
    uchar status = 0;
    // Answer data per command code; a code not listed gets no data.
    QMap<uchar, QList<QByteArray>> answers;
    // Every well-formed request frame received, in order.
    QList<QByteArray> requests;
    int badRequests = 0;
    // Command codes of the requests, in order.
    QList<uchar> codes() const;

    // Sends the answers held back in Late mode.
    void release();

signals:
    void answer(QByteArray frame);

public slots:
    void write(QByteArray bytes);

private:
    void respond(const QByteArray &request);

    QByteArray m_buffer;
    QList<QByteArray> m_held;
};
