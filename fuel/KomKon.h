#pragma once

#include "LoggerFrameReader.h"
#include "Object.h"

#include <QByteArray>
#include <QMap>
#include <QString>

class QJsonObject;

// The communication controller of a fuel station's data loggers. At
// construction it reads "./data/petrol/config.json", makes one T_Loger per
// configured logger with its displays and nozzles, and starts a 200 ms
// tick that serves one logger at a time: its read request, its time-out,
// or the end of its turn. Reply bytes from the port pass through a frame
// reader; every frame with a good check goes to the logger that sent it.
// Three bit masks, one bit per logger group (the high nibble of the
// address), keep who was asked, who was asked last and who answered.
class KomKon : public Object
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit KomKon(QObject *parent);
    Q_INVOKABLE KomKon();

    static QString configPath() { return QStringLiteral("./data/petrol/config.json"); }
    static constexpr int tickMs = 200;

    // The index in T_Loger::loggers of the logger the tick serves, shared
    // by every controller.
    static int pollPosition;

    // Tank id to the item it holds.
    QMap<int, int> tanks;
    quint8 polled = 0;
    quint8 lastPolled = 0;
    quint8 answered = 0;

    // Puts a request frame on the port and marks its group as asked.
    void send(const uchar *frame, int length);

    // The tick, also called by tests.
    void tick();

signals:
    void sent(QByteArray frame);

public slots:
    void read(QByteArray data);
    // Appends the configured loggers (a second call adds them again).
    void loadConfig();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void readByte(uchar byte);
    void dispatch(const uchar *frame, int length);
    void loadLogger(const QJsonObject &entry, int position);

    LoggerFrameReader m_reader;
};
