/*
 * Shows a port's traffic and open state, refreshed by polling. Each Prikazi() compares the port's
 * last traffic times with the clock, colours the two lamps, rewrites the description and passes
 * the refresh on to the monitor window if there is one. The port and the window are held through
 * guarded pointers, so either may be destroyed first.
 */
#include "PortFr.h"

#include "CPort.h"
#include "PortW.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

PortFr::PortFr(QWidget *parent)
    : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PortFr"));
    resize(148, 32);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);
    m_rx = new QLabel(this);
    m_rx->setObjectName(QStringLiteral("rx"));
    m_tx = new QLabel(this);
    m_tx->setObjectName(QStringLiteral("tx"));
    for (QLabel *lamp : {m_rx, m_tx}) {
        lamp->setFrameShape(QFrame::Box);
        lamp->setFixedSize(28, 20);
        layout->addWidget(lamp);
    }
    m_opis = new QLabel(this);
    m_opis->setObjectName(QStringLiteral("opis"));
    m_opis->setTextFormat(Qt::RichText);
    layout->addWidget(m_opis);
    retranslate();
}

void PortFr::retranslate()
{
    setWindowTitle(tr("Port"));
    m_rx->setText(tr("RX"));
    m_tx->setText(tr("TX"));
    // A placeholder: the next Prikazi() replaces it with the port's own description or with
    // dashes.
    m_opis->setText(tr("Port"));
}

void PortFr::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void PortFr::setPort(CPort *port)
{
    m_port = port;
    if (m_window)
        m_window->setPort(port);
}

QString PortFr::lampStyle(const QDateTime &traffic, const QTime &now, const char *colour) const
{
    // With lampMs at 100, traffic at 12:00:00.000 keeps the lamp lit at .099 and dark from .100
    // on. A port without traffic yet has an invalid time and takes the dark branch.
    if (traffic.isValid() && traffic.time().addMSecs(lampMs) > now)
        return QStringLiteral("background-color: ") + QLatin1String(colour);
    const QWidget *owner = parentWidget() ? parentWidget() : this;
    return QStringLiteral("background-color: ") + owner->palette().color(QPalette::Window).name();
}

void PortFr::Prikazi()
{
    if (!m_port) {
        m_opis->setText(QStringLiteral("<font color='black'> --- </font>"));
        return;
    }
    const QTime now = QTime::currentTime();
    m_tx->setStyleSheet(lampStyle(m_port->txTime(), now, "blue"));
    m_rx->setStyleSheet(lampStyle(m_port->rxTime(), now, "lime"));
    // The description comes from the configuration and is shown as rich
    // text for its colours: it is escaped like any outside text.
    const QString opis = m_port->opis().toHtmlEscaped();
    m_opis->setText(opis);
    if (!m_port->isOpen()) {
        // m_blink marks the start of a cycle. Counted from it, calls up to 200 ms show red and
        // calls from 201 to 400 ms show cyan; the first call after 400 ms starts a new cycle and
        // leaves the uncoloured text set above.
        if (!m_blink.isValid() || m_blink.addMSecs(blinkMs) < now)
            m_blink = now;
        else if (m_blink.msecsTo(now) > blinkMs / 2)
            m_opis->setText(QStringLiteral("<font color='cyan'>") + opis + QStringLiteral("</font>"));
        else
            m_opis->setText(QStringLiteral("<font color='red'>") + opis + QStringLiteral("</font>"));
    }
    if (m_window)
        m_window->Prikazi();
}

void PortFr::DeleteWindow()
{
    m_window = nullptr;
}

void PortFr::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_port) {
        // Ignoring the event lets the parent widget have the double click.
        event->ignore();
        return;
    }
    if (!m_window) {
        // Made without a parent, so it is a top-level window; later double clicks raise this same
        // one while it exists.
        m_window = new PortW;
        m_window->setPort(m_port);
        connect(m_window, &QObject::destroyed, this, &PortFr::DeleteWindow);
    }
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
    event->accept();
}
