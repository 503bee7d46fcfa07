#pragma once

#include "PortW.h"

#include <QFrame>
#include <QPointer>
#include <QTime>

class CPort;
class QLabel;

// Status frame of a packet port: two lamps that light on traffic and the
// description, which blinks while the port is closed. It has no timer: its
// owner calls Prikazi() at the rate it wants the lamps to follow. A double
// click opens the port's monitor window.
class PortFr : public QFrame
{
    Q_OBJECT

public:
    explicit PortFr(QWidget *parent = nullptr);

    CPort *port() const { return m_port; }
    void setPort(CPort *port);
    PortW *window() const { return m_window; }
    QLabel *rxLamp() const { return m_rx; }
    QLabel *txLamp() const { return m_tx; }
    QLabel *opisLabel() const { return m_opis; }

    // How long a lamp stays lit after traffic, and the blink cycle of a closed port.
    static constexpr int lampMs = 100;
    static constexpr int blinkMs = 400;

public slots:
    void Prikazi();
    void DeleteWindow();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QString lampStyle(const QDateTime &traffic, const QTime &now, const char *colour) const;

    QPointer<CPort> m_port;
    QPointer<PortW> m_window;
    QTime m_blink;
    QLabel *m_rx;
    QLabel *m_tx;
    QLabel *m_opis;
};
