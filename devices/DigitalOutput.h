#pragma once

#include "DigitalInput.h"

// A digital output: the input's state plus the state the installation
// wants it to have ('1', '0', or 'X' for no wish) and the operations that
// switch it. Sending is left to subclasses that talk to a controller.
class DigitalOutput : public DigitalInput
{
    Q_OBJECT
    Q_PROPERTY(char charWanted READ charWanted WRITE setCharWanted NOTIFY charWantedChanged)
    Q_PROPERTY(bool wanted READ wanted WRITE setWanted NOTIFY wantedChanged)

public:
    Q_INVOKABLE explicit DigitalOutput(QObject *parent = nullptr);

    char charWanted() const { return m_wanted; }
    // Without a wish, the output's own value.
    bool wanted() const;

signals:
    void wantedChanged(bool wanted);
    void charWantedChanged(char wanted);

public slots:
    void setCharWanted(char wanted);
    void setWanted(bool wanted);
    bool isSet();
    void turnOn();
    void turnOff();
    virtual void pulse(int ms = 500);
    virtual void sendValue();

private:
    void turnTo(char wanted);

    char m_wanted = 'X';
};
