#pragma once

#include "CardReader.h"
#include "Command.h"

#include <QDateTime>

class QTimer;

// Drives one UHF RFID reader module through the UHF protocol layer (its
// processor). On its own timer it asks how many tags the module holds
// ("Identify"), fetches them ("Get tag") while there are any, then clears
// the module's buffer and starts over. Each tag becomes the lower-case hex
// text of its 14 bytes, a code of type "uhf" for the card reader base.
class UHFReader : public CardReader
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(uchar address READ address WRITE setAddress NOTIFY addressChanged)

public:
    enum State { Reboot = 0, InitBaud = 1, ClearBuffer = 2, Identify = 3, GetTag = 4 };
    Q_ENUM(State)

    static constexpr uchar ClearBufferCode = 0x44;
    static constexpr uchar IdentifyCode = 0x80;
    static constexpr uchar GetTagCode = 0x40;
    // No request goes out sooner than this after the last one.
    static constexpr qint64 holdOffMs = 1000;

    Q_INVOKABLE explicit UHFReader(QObject *parent = nullptr);

    int interval() const { return m_interval; }
    uchar address() const { return m_address; }
    State state() const { return m_state; }
    int tagCount() const { return m_tagCount; }
    QTimer *pollTimer() const { return m_pollTimer; }

signals:
    void intervalChanged(int interval);
    void addressChanged(uchar address);

public slots:
    void commandStateChanged(Command::State);
    void onTimer();
    void setInterval(int interval);
    void decodeResponse();
    void setAddress(uchar address);

private:
    void fill(const QString &name, uchar code, const QByteArray &data, int retries, int timeout);

    int m_interval = 0;
    QTimer *m_pollTimer = nullptr;
    int m_tagCount = 0;
    State m_state = ClearBuffer;
    QDateTime m_holdOff;
};
