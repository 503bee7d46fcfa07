#pragma once

#include "ProtocolLayer.h"
#include "UHFFrame.h"

#include <QByteArray>

class Command;
class QTimer;

// The protocol layer between one port and the UHF tag reader modules on it
// (told apart by a one-byte address). Devices queue their commands here;
// each poll tick sends the next one as a frame, awaits its answer frame,
// repeats it on a time-out up to its retry limit, and finishes it with the
// answer (or empty when the module stayed silent). One command at a time.
class UHFProtocol : public ProtocolLayer
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)

public:
    enum State { Reset = 0x21, GetVersion = 0x22, GetRF = 0x26 };
    Q_ENUM(State)

    static constexpr uchar IdentifyCode = 0x80;
    // A partial frame older than this is dropped when the next chunk comes.
    static constexpr qint64 maxPauseMs = 1000;

    Q_INVOKABLE explicit UHFProtocol(QObject *parent = nullptr);
    ~UHFProtocol() override;

    int interval() const { return m_interval; }
    int retryCounter() const { return m_retryCounter; }
    QTimer *pollTimer() const { return m_pollTimer; }

signals:
    void intervalChanged(int interval);
    void fastRollCall();

public slots:
    void read(const QByteArray &data) override;
    void writeCommand(Command *c);
    void decodeResponse(QByteArray data);
    void writeCommandRaw(uchar command, QByteArray data, uchar address = 0xFF);
    void identify(int address = 0xFF);
    void setInterval(int interval);
    void onTimer();
    void readCards();

private:
    Command *ownCommand(const QString &name, uchar code, uchar address, const QByteArray &data, int retries,
                        int timeout);
    // Commands the layer made itself (manual ones, "Identify") are its
    // children, and it deletes them once they are finished.
    bool isOwn(const Command *c) const;
    // Finishes the current command without an answer.
    void finishCurrent();

    UHFFrame::Reader m_reader;
    int m_interval = 0;
    QTimer *m_pollTimer;
    int m_retryCounter = 0;
};
