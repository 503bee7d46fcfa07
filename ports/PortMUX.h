#pragma once

#include "PortInterface.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QObject>

#include <array>

// Shares one port among devices behind a multiplexer board: each stretch
// of bytes on the line is preceded by "~" and a channel byte, and a
// literal "~" is doubled.
class PortMUX : public QObject, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(PortInterface)

public:
    Q_INVOKABLE explicit PortMUX(QObject *parent = nullptr);

    // A stretch carries at most this many payload bytes before the channel
    // mark is repeated, so a board that lost the mark finds it again.
    static constexpr int remarkThreshold = 64;

    // The line bytes for one channel's payload. Without `remark` the mark
    // stands once, before the whole payload, as the older concentrator
    // sends it.
    static QByteArray frame(const QByteArray &data, char channel, bool remark = true);

signals:
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;
    void received(const QByteArray &data, char channel);
    void received0(const QByteArray &data);
    void received1(const QByteArray &data);
    void received2(const QByteArray &data);
    void received3(const QByteArray &data);
    void received4(const QByteArray &data);
    void received5(const QByteArray &data);
    void received6(const QByteArray &data);
    void received7(const QByteArray &data);
    void received8(const QByteArray &data);
    void received9(const QByteArray &data);
    void sent(const QByteArray &data, char channel);

public slots:
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;
    qint64 write(const QByteArray &data, char channel);
    qint64 write0(const QByteArray &data) { return write(data, '0'); }
    qint64 write1(const QByteArray &data) { return write(data, '1'); }
    qint64 write2(const QByteArray &data) { return write(data, '2'); }
    qint64 write3(const QByteArray &data) { return write(data, '3'); }
    qint64 write4(const QByteArray &data) { return write(data, '4'); }
    qint64 write5(const QByteArray &data) { return write(data, '5'); }
    qint64 write6(const QByteArray &data) { return write(data, '6'); }
    qint64 write7(const QByteArray &data) { return write(data, '7'); }
    qint64 write8(const QByteArray &data) { return write(data, '8'); }
    qint64 write9(const QByteArray &data) { return write(data, '9'); }
    void read(const QByteArray &data, char channel);

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    void countListeners(const QMetaMethod &signal, int delta);

    // Buffers indexed so that their order is the channel byte's order as a
    // signed number; `m_used` marks the non-empty ones.
    static int slot(char channel) { return uchar(channel) ^ 0x80; }
    void append(char channel, const char *bytes, int size);
    void deliver();
    void emitChannel(const QByteArray &bytes, char channel, int digit, bool toGeneral, bool toDigit);

    std::array<QByteArray, 256> m_buffers;
    std::array<quint64, 4> m_used{};
    char m_receiveChannel = 0;
    QAtomicInt m_rawListeners;
    QAtomicInt m_generalListeners;
    std::array<QAtomicInt, 10> m_digitListeners{};
    bool m_pendingTilde = false;
};
