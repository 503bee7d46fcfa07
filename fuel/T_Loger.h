#pragma once

#include "Object.h"
#include "ValueLogger.h"

#include <QDateTime>
#include <QList>
#include <QString>

class KomKon;
struct FuelDisplay;
struct FuelNozzle;
struct LoggerRecord;

// One fuel data logger on the controller's bus: it builds the read request
// for the record the controller wants next, decodes the records of the
// logger's reply, keeps the read position in a stored variable so that a
// restart goes on where it stopped, and makes every new dispensing of its
// nozzles a closed order for the fuel sale screen.
//
// The loggers that work are made by the controller's loader, as its Qt
// children, and listed in `loggers` in configuration order; one made by
// class name has no configuration and is never polled.
class T_Loger : public Object
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit T_Loger(QObject *parent);
    Q_INVOKABLE T_Loger();
    // Leaves `loggers`, so that nobody polls or shows a deleted logger,
    // and takes its displays and nozzles with it.
    ~T_Loger() override;

    // Every logger a controller's loader made, in configuration order.
    static QList<T_Loger *> loggers;

    static constexpr int nozzleSlots = 12;
    static constexpr int replyTimeoutMs = 2000;

    // --- poll states
    enum State { Unconfigured = 0, Due = 1, Sent = 2, Decoding = 3, Taken = 4, Finished = 5 };

    // --- configuration
    QString name;
    int state = Unconfigured;
    int id = 0;
    int top = 0;
    int left = 0;
    quint8 sequence = 0;
    quint8 address = 0;
    // The logger's write position from its last state record.
    quint8 writeIndex = 0;
    // The index of the next record wanted, stored as "<name> - rx index".
    ValueLogger rxIndex;
    // Stored as "<name> - total"; loaded, never written.
    ValueLogger total;
    KomKon *controller = nullptr;
    // By nozzle address; null where no nozzle is configured.
    FuelNozzle *nozzles[nozzleSlots] = {};
    int bufferSize = 16;
    QDateTime lastSent;
    uchar txFrame[64] = {};
    quint8 txLength = 0;
    QList<FuelDisplay *> displays;

    int readPosition() const { return rxIndex.value().toInt(); }

    // The controller's tick: the read request when due, else the time-out check.
    void poll();
    // A reply frame that passed its check and comes from this logger.
    void processFrame(const uchar *frame, int length);
    void decodeRecord(const LoggerRecord &record);

private:
    void sendRequest();
    void takeDispensing(const LoggerRecord &record);
    void takeState(const LoggerRecord &record);
};
