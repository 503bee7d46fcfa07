#pragma once

#include "ElsiFrame.h"
#include "Object.h"

#include <QByteArray>

class Port;
class QTimer;

// Reads the weight from a weighing indicator: polls it every `interval`
// milliseconds with the measure command, checks each reply frame and
// publishes the value and whether the indicator answers (`live`).
//
// The component owns its port (interface "Port", named like the
// component); the installation joins that port to the real line by an
// agent or by two connection rows. A poll that is still unanswered when
// the next one is due means the indicator is gone.
class LibelaElsi : public Object
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY liveChanged)

public:
    Q_INVOKABLE explicit LibelaElsi(QObject *parent = nullptr);

    int interval() const { return m_interval; }
    // -1 until the first measurement.
    double value() const { return m_value; }
    bool live() const { return m_live; }

    Port *port() const { return m_port; }
    QTimer *pollTimer() const { return m_timer; }

signals:
    void intervalChanged();
    void valueChanged(double value);
    void liveChanged();

public slots:
    void read(const QByteArray &data);
    void getValue();
    void writeCommand(char cmd);
    void setInterval(int interval);
    void setValue(double value);
    void setLive(bool live);

private:
    void takeFrame(const QByteArray &payload);

    int m_interval = 0;
    double m_value = -1.0;
    bool m_live = false;
    bool m_pollOutstanding = false;
    ElsiFrame m_frame;
    Port *m_port = nullptr;
    QTimer *m_timer = nullptr;
};
