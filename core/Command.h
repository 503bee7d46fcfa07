/*
 * Carries a request, its sending limits and its answer between the device that fills it and the
 * layer that sends it. The public fields change silently; only state and name send signals, so the
 * state change is what tells the other side to look at the fields.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>

// One request/answer exchange of a device over a shared line.
class Command : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    enum State {
        Init = 0,
        Ready = 1,
        Queued = 2,
        WaitEcho = 3,
        WaitAck = 4,
        WaitResponse = 5,
        WaitTimeout = 6,
        Error = 7,
        Finished = 8
    };
    Q_ENUM(State)

    explicit Command(QObject *parent = nullptr);
    explicit Command(const QByteArray &data, QObject *parent = nullptr);

    virtual QByteArray request() const;
    virtual QByteArray response() const;

    State state() const { return m_state; }
    QString name() const { return m_name; }

    // Prepares the command for reuse; the time stamps stay.
    void clear();

    QByteArray command;
    QByteArray data;
    // Answers are appended to these two fields, so clear() must run before the command is reused.
    QByteArray responseHead;
    QByteArray responseData;
    // The sending layer applies both limits; the command has no timer of its own.
    int retries = 0;
    int timeout = 0;
    QDateTime sentTime;
    QDateTime timeStamp;

signals:
    void stateChanged(Command::State state);
    void finished();
    void nameChanged(QString name);

public slots:
    // Accepts any state from any other; the order of steps is up to the callers.
    void setState(Command::State state);
    void setName(QString name);

private:
    State m_state = Init;
    QString m_name;
};
