#pragma once

#include "DigitalOutput.h"

#include <QByteArray>

// The output of a controller that takes short text commands: "i1"/"i0"
// for the level, a pulse letter after "p" (or "b" when inverted), and a
// two-letter pass command. Used for the barriers and gates of parking and
// access sites, usually behind a protocol layer that adds address and
// framing.
class DigitalOutputHEX : public DigitalOutput
{
    Q_OBJECT
    Q_PROPERTY(QString passCommand READ passCommand WRITE setPassCommand NOTIFY passCommandChanged)

public:
    Q_INVOKABLE explicit DigitalOutputHEX(QObject *parent = nullptr);

    QString passCommand() const { return m_passCommand; }

    // The letter of the shortest pulse step not shorter than ms: 'a' is
    // 5 ms, each step about a quarter longer, 'z' (4435 ms) the longest.
    static char pulseLetter(int ms);

signals:
    void sent(const QByteArray &data);
    void received(const QByteArray &data);
    void passCommandChanged(QString passCommand);

public slots:
    void pulse(int ms = 500) override;
    void sendValue() override;
    virtual void pass();
    void write(const QByteArray &data);
    void read(const QByteArray &data);
    void setPassCommand(QString passCommand);

private:
    QString m_passCommand = QStringLiteral("nj");
};
