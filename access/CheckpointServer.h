#pragma once

#include "AccessPoint.h"

class Port;
class QTimer;

// A checkpoint that serves one terminal at a gate over a byte-stream port
// (in practice a web socket on the web-socket server): it sends the
// checkpoint's options when the link opens and a keep-alive every 30 s,
// takes the option picked on the terminal, decides each card code the
// terminal reads, tells the terminal every decision and hands captured
// pictures to the access synchronisation.
class CheckpointServer : public AccessPoint
{
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(int option READ option WRITE setOption NOTIFY optionChanged)

public:
    Q_INVOKABLE explicit CheckpointServer(QObject *parent);
    Q_INVOKABLE CheckpointServer();
    ~CheckpointServer() override;

    bool connected() const;
    int option() const { return m_option; }
    Port *relay() const { return m_relay; }

    // The code a Wiegand-26 reader sends for a card serial number given in
    // hexadecimal digits, as eight upper-case hexadecimal digits.
    static QString wiegand26(const QString &serial);

    static constexpr int pongInterval = 30000;
    // The largest terminal message the server reads (a captured picture).
    static constexpr int maxMessageSize = 8 * 1024 * 1024;

signals:
    void userInfoReceived(QString);
    void codeDetected(QString);
    void connectedChanged(bool connected);
    void optionChanged(int option);

public slots:
    void onGranted();
    void onDenied();
    void read(QByteArray data);
    void setPort(QString path);
    void onConnected();
    void onDisconnected();
    void setOption(int option);
    void pong();

private:
    void construct();
    void writeMessage(const QJsonObject &message);
    void code(const QJsonObject &message);
    void capture(const QJsonObject &message);

    Port *m_relay = nullptr;
    QTimer *m_pongTimer = nullptr;
    int m_option = 0;
};
