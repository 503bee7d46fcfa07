/*
 * Logs each request made to a keyboard-type port; open() leaves the port's state alone, while
 * close() also marks it closed.
 */
#include "HIDKeyboard.h"

#include <QDebug>
#include <QTimer>

HIDKeyboard::HIDKeyboard(QObject *parent)
    : Port(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(5000);
    // open() is virtual, so a timeout runs the override of a derived class if there is one.
    connect(m_timer, &QTimer::timeout, this, &HIDKeyboard::open);
}

void HIDKeyboard::logUnfinished() const
{
    qCritical().noquote() << objectName() << "Klasa nije zavrsena za WIN_OS";
}

void HIDKeyboard::readEvents()
{
    logUnfinished();
}

void HIDKeyboard::open()
{
    qDebug().noquote() << objectName() + QStringLiteral(": otvaram uredjaj ") + address();
    logUnfinished();
}

void HIDKeyboard::close()
{
    logUnfinished();
    qWarning().noquote() << objectName() + QStringLiteral(": Zatvaram uredjaj ") + address();
    setIsOpen(false);
}
