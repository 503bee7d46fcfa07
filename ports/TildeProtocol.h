#pragma once

#include "ProtocolLayer.h"

#include <QByteArray>
#include <QHash>
#include <QMetaMethod>
#include <QMetaObject>
#include <QPointer>

// A text bus shared by several devices on one line. A frame is "~", the
// device's address, a delimiter, the escaped payload, an optional check
// character and a carriage return.
class TildeProtocol : public ProtocolLayer
{
    Q_OBJECT
    Q_PROPERTY(int addressDelimiter READ addressDelimiter WRITE setAddressDelimiter NOTIFY addressDelimiterChanged)
    Q_PROPERTY(int bufferSize READ bufferSize WRITE setBufferSize NOTIFY bufferSizeChanged)

public:
    Q_INVOKABLE explicit TildeProtocol(QObject *parent = nullptr);

    int addressDelimiter() const { return m_addressDelimiter; }
    int bufferSize() const { return m_bufferSize; }

    // Largest address and payload a received frame may collect; a longer
    // one is dropped with a warning and parsing resumes at the next "~".
    // bufferSize is bounded by the same payload size.
    static constexpr int maxAddressSize = 256;
    static constexpr int maxPayloadSize = 65536;

    static QByteArray escape(const QByteArray &payload);
    static char checkCharacter(const QByteArray &bytes);
    // The check character for the XOR of the covered bytes.
    static char checkCharacterOf(uchar x);

signals:
    void addressDelimiterChanged(int arg);
    void bufferSizeChanged(int bufferSize);

public slots:
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;
    void readV1(const QByteArray &data);
    void writeV1(const QByteArray &data);
    void receivedData();
    void setAddressDelimiter(int arg);
    void setBufferSize(int bufferSize);

private:
    enum State { Idle = 0, Address = 1, Payload = 2 };

    void addressEnded();
    void dropOversized();
    void resetBuffers();
    void deliverToMaster(const QByteArray &payload);

    int m_state = Idle;
    QByteArray m_addressBuffer;
    QByteArray m_payloadBuffer;
    QPointer<QObject> m_currentMaster;
    // read(QByteArray) of each master class met so far
    QHash<const QMetaObject *, QMetaMethod> m_readMethods;
    int m_addressDelimiter = 32;
    int m_bufferSize = 250;
};
