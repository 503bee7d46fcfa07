#pragma once

#include <QByteArray>
#include <QString>

// The operating-system side of the threaded serial port: open a device with
// its line settings, wait for line events, read waiting bytes one at a time,
// write, and read the modem lines. Event bits and settings keep the numbering
// that installations already configure.
class SerialBackend
{
public:
    enum Event : uint {
        RxChar = 0x0001,
        CtsChange = 0x0008,
        DsrChange = 0x0010,
        RlsdChange = 0x0020,
        Break = 0x0040,
        LineError = 0x0080,
    };

    // Line-error flags of the error report.
    enum ErrorFlag : uint {
        RxOver = 0x0001,
        Overrun = 0x0002,
        RxParity = 0x0004,
        Frame = 0x0008,
        BreakFlag = 0x0010,
    };

    // The step at which an open failed; each has its own log text.
    enum OpenStep { OpenDevice, GetState, SetState, SetMask, SetTimeouts };

    struct LineSettings {
        QString address;
        int baudRate = 9600;
        int byteSize = 8;
        int parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
        int stopBits = 0; // 0 one, 1 one and a half, 2 two
        uint comMask = RxChar | LineError;
    };

    struct ModemStatus {
        bool cts = false;
        bool dsr = false;
        bool rlsd = false;
    };

    struct ErrorStatus {
        uint errors = 0;
        bool ctsHold = false;
        bool dsrHold = false;
        bool rlsdHold = false;
        bool xoffHold = false;
        bool xoffSent = false;
        bool eof = false;
        bool txim = false;
        uint inQue = 0;
        uint outQue = 0;
    };

    enum ReadResult { ReadByte, ReadNothing, ReadFailed };

    virtual ~SerialBackend() = default;

    virtual bool open(const LineSettings &settings, OpenStep *failedStep) = 0;
    virtual void close() = 0;
    // Blocks until an event of the mask (or interrupt()); false when the wait failed.
    virtual bool waitEvent(uint *events) = 0;
    virtual ReadResult readByte(char *byte) = 0;
    // Bytes written, or -1 when the write failed outright.
    virtual qint64 write(const QByteArray &data) = 0;
    virtual ModemStatus modemStatus() = 0;
    // Clears the line-error state and reports it.
    virtual ErrorStatus clearError() = 0;
    // The system error code of the last failed operation (0: none).
    virtual int lastErrorCode() const = 0;
    // The worker's pauses; interrupt() cuts them short.
    virtual void pause(int ms) = 0;
    // Wakes a blocked wait or pause so the worker can stop.
    virtual void interrupt() = 0;
};
