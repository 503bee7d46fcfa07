#pragma once

#include "SerialBackend.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>

struct termios;

// Serial backend on termios and poll. Modem-line changes, breaks and line
// errors are found by polling the modem status and the driver's error
// counters between waits, where the driver offers them.
class PosixSerialBackend : public SerialBackend
{
public:
    PosixSerialBackend();
    ~PosixSerialBackend() override;

    bool open(const LineSettings &settings, OpenStep *failedStep) override;
    void close() override;
    bool waitEvent(uint *events) override;
    ReadResult readByte(char *byte) override;
    qint64 write(const QByteArray &data) override;
    ModemStatus modemStatus() override;
    ErrorStatus clearError() override;
    int lastErrorCode() const override { return m_lastError; }
    void pause(int ms) override;
    void interrupt() override;

    // Fills the line part of `tio` (raw mode, speed, size, parity, stop
    // bits); false when a setting has no POSIX form.
    static bool applyLineSettings(const LineSettings &settings, termios *tio);

    // How often the modem lines and error counters are looked at.
    static constexpr int pollIntervalMs = 50;

private:
    struct Counters {
        int frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
        bool valid = false;
    };
    Counters readCounters() const;
    bool readModemBits(int *bits) const;

    std::atomic<int> m_fd{-1};
    int m_wakePipe[2] = {-1, -1};
    std::atomic<int> m_lastError{0};
    uint m_mask = 0;
    int m_modemBits = 0;
    bool m_haveModemBits = false;
    Counters m_counters;
    uint m_pendingErrors = 0;
    bool m_inputPending = false;
    std::atomic<bool> m_interrupted{false};
    QMutex m_pauseMutex;
    QWaitCondition m_pauseWake;
};
