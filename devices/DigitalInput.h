#pragma once

#include "Object.h"

// One digital signal of the field, held as a character: '0' off, '1' on,
// '?' undetermined. While undetermined, `value` reads the last known state,
// and the value signals fire exactly when `value` changes.
class DigitalInput : public Object
{
    Q_OBJECT
    Q_PROPERTY(char charValue READ charValue WRITE setCharValue NOTIFY charValueChanged)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted NOTIFY invertedChanged)
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)

public:
    Q_INVOKABLE explicit DigitalInput(QObject *parent = nullptr);

    char charValue() const { return m_char; }
    // Stored and announced; only the controller output swaps its commands by it.
    bool inverted() const { return m_inverted; }
    bool value() const;

signals:
    void requestUpdate();
    void valueChanged(bool value);
    void charValueChanged(char value);
    void onTrue();
    void onFalse();
    void onNull();
    void invertedChanged(bool inverted);

public slots:
    void setValue(bool value);
    void setCharValue(char value);
    void setInverted(bool inverted);

private:
    void transitionTo(char value);

    char m_char = '?';
    // The current character when the state last became '?'.
    char m_lastKnown = '?';
    bool m_inverted = false;
};
