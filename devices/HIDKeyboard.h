#pragma once

#include "Port.h"

#include <QString>

class QTimer;

// The port of a keyboard-type device (a scanner or keypad that presents
// itself as a keyboard) read straight from the operating system's input
// device named by the address. Reading that device is not done on this
// platform: open, close and readEvents say so in the log, the port stays
// closed and never receives anything. The signals are what a finished
// reader would give: one per finished line and one per Enter key.
class HIDKeyboard : public Port
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit HIDKeyboard(QObject *parent = nullptr);

    // The retry timer (5000 ms, runs open()); nothing starts it, since the
    // device never opens.
    QTimer *reopenTimer() const { return m_timer; }

signals:
    void returnPressed();
    void lineInput(QString line);

public slots:
    void readEvents();
    void open() override;
    void close() override;

private:
    void logUnfinished() const;

    QTimer *m_timer = nullptr;
};
