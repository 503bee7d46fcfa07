#pragma once

#include "ProtocolLayer.h"

#include <QByteArray>

#include <vector>

// Frames payloads between DLE STX and DLE ETX followed by a Modbus CRC
// (high byte first); unframes, expands the peer's 0x00/0xFF runs and checks
// what comes back.
class Bisync : public ProtocolLayer
{
    Q_OBJECT

public:
    explicit Bisync(QObject *parent);

    static constexpr char DLE = 0x10;
    static constexpr char STX = 0x02;
    static constexpr char ETX = 0x03;
    static constexpr char NAK = 0x15;

    // Largest frame (as it stands on the line, doubling undone) that is
    // collected; a longer one, or noise outside frames, is dropped with a
    // warning and parsing goes on.
    static constexpr int maxFrameSize = 8192;

    // The peer's run-length form: 0x00 or 0xFF followed by a count.
    static QByteArray expand(const char *data, int size, int countLimit);

public slots:
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;

private:
    void processFrame();
    void appendBounded(const char *bytes, int size);

    // A plain vector: the byte a slow line brings is stored without a call.
    std::vector<char> m_frame;
    bool m_escape = false;
    int m_crcCountdown = 0;
};
