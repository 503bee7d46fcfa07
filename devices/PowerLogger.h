#pragma once

#include "ValueLogger.h"

class QTimer;

// A value logger that writes 220 on every tick of its timer: configured with
// the values 0 and then 220, each start leaves a row 0 and a row 220 whose
// time each tick refreshes, so the last refresh tells when the program was
// last running.
class PowerLogger : public ValueLogger
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)

public:
    Q_INVOKABLE PowerLogger();
    ~PowerLogger() override;

    // Milliseconds between ticks; 0 while there is no timer.
    int interval() const;
    QTimer *timer() const { return m_timer; }

signals:
    void intervalChanged(int interval);

public slots:
    void setInterval(int interval);
    void setValueOn();

private:
    // Made by the first setInterval; none before.
    QTimer *m_timer = nullptr;
};
