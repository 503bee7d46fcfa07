#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

// A fuel data logger on the bus, as far as the controller sees it: it keeps
// dispensings in a ring of records and answers each read request addressed
// to it with its state record and, while the asked record is unread, that
// dispensing record.
class LoggerImitator : public QObject
{
    Q_OBJECT

public:
    struct Dispensing
    {
        quint8 nozzle = 0;
        quint32 quantity = 0;
        quint32 totalizer = 0;
        char type = 'b';
    };

    explicit LoggerImitator(quint8 address, int bufferSize = 16, QObject *parent = nullptr);

    // Stores a dispensing at the write position and moves it on.
    void dispense(const Dispensing &dispensing);

    quint8 address;
    int bufferSize;
    int writeIndex = 0;
    // The position the controller asked for last.
    int readIndex = 0;
    quint8 flags[4] = {};
    bool silent = false;
    int requests = 0;
    QList<QByteArray> received;

    // --- frames and records as a logger writes them
    static QByteArray frame(quint8 destination, quint8 source, quint8 sequence, const QByteArray &records);
    static QByteArray stateRecord(int size, int write, int read, const quint8 flags[4]);
    static QByteArray dispensingRecord(char type, int index, quint8 nozzle, quint32 quantity, quint32 totalizer,
                                       quint8 b = 0);

signals:
    void reply(QByteArray bytes);

public slots:
    void receive(QByteArray request);

private:
    QList<Dispensing> m_records;
    quint8 m_sequence = 0;
};
