#pragma once

#include "SerialBackend.h"

#include <QList>
#include <QMutex>
#include <QWaitCondition>

// A serial line driven by the test: events and bytes are pushed in, writes
// are recorded, open can fail at a chosen step. Pauses run a hundred times
// faster than asked.
class FakeSerialBackend : public SerialBackend
{
public:
    bool open(const LineSettings &settings, OpenStep *failedStep) override;
    void close() override;
    bool waitEvent(uint *events) override;
    ReadResult readByte(char *byte) override;
    qint64 write(const QByteArray &data) override;
    ModemStatus modemStatus() override;
    ErrorStatus clearError() override;
    int lastErrorCode() const override;
    void pause(int ms) override;
    void interrupt() override;

    // Test side.
    void push(uint events, const QByteArray &bytes = QByteArray());
    void failOpenAt(OpenStep step);
    void setModem(const ModemStatus &status);
    void setErrorStatus(const ErrorStatus &status, int code);
    void failNextRead(int code);
    void limitWrites(qint64 limit, int code);
    QByteArray written() const;
    LineSettings lastSettings() const;
    int openCount() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QList<uint> m_events;
    QByteArray m_input;
    QByteArray m_written;
    LineSettings m_settings;
    ModemStatus m_modem;
    ErrorStatus m_errorStatus;
    bool m_failOpen = false;
    OpenStep m_failStep = OpenDevice;
    int m_openCount = 0;
    int m_readFailCode = 0;
    qint64 m_writeLimit = -1;
    int m_errorCode = 0;
    bool m_interrupted = false;
};
