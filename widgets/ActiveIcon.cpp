/*
 * Draws a state badge over a base icon and reports each change through iconChanged(). The named
 * state slots go through steady() or blink(), and both compose their pictures in setOverIcon().
 * That makes two versions of the icon, with the badge in the right or the left top corner. While
 * an icon blinks, the shared timer makes onTimer() send the two in turn.
 */
#include "ActiveIcon.h"

#include "WidgetKitResources.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

QTimer *ActiveIcon::blinkTimer()
{
    // Never stopped or deleted: it serves every status icon of the process.
    static QTimer *timer = nullptr;
    if (!timer) {
        timer = new QTimer;
        timer->setInterval(300);
        timer->start();
    }
    return timer;
}

ActiveIcon::ActiveIcon(QObject *parent)
    : Object(parent)
{
    WidgetKitResources::ensure();
    connect(blinkTimer(), SIGNAL(timeout()), this, SLOT(onTimer()));
}

void ActiveIcon::setIcon(QIcon icon)
{
    m_base = icon;
    clear();
}

// Drops the badge and ends blinking. m_icon is set before the signal, so a receiver that calls
// icon() gets the new picture.
void ActiveIcon::clear()
{
    m_blinking = false;
    m_icon = m_base;
    emit iconChanged(m_icon);
}

bool ActiveIcon::canDraw()
{
    // The console service shows no icon, and an icon file cannot even be
    // loaded there (Qt warns at every attempt).
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

void ActiveIcon::setOverIcon(QIcon aIcon)
{
    if (!canDraw())
        return;
    const QList<QSize> sizes = m_base.availableSizes(QIcon::Normal, QIcon::Off);
    // A base icon without sizes gives nothing to draw on, so the pictures made earlier stay.
    if (sizes.isEmpty())
        return;
    const int w = sizes.first().width();
    const int h = sizes.first().height();
    // For a base 33 pixels wide the badge is asked for at 17 (16.5 rounded) and drawn into 16 (33
    // / 2), starting at x = 17 or x = 0.
    const QPixmap badge = aIcon.pixmap(QSize(qRound(w * 0.5), qRound(h * 0.5)));

    auto compose = [&](int x) {
        QPixmap pixmap = m_base.pixmap(QSize(w, h), QIcon::Normal, QIcon::Off);
        QPainter painter(&pixmap);
        painter.drawPixmap(QRect(x, 0, w / 2, h / 2), badge);
        // Painting must end before the pixmap is copied into the icon.
        painter.end();
        return QIcon(pixmap);
    };
    m_icon = compose(w - w / 2);
    m_alternate = compose(0);
    emit iconChanged(m_icon);
}

void ActiveIcon::steady(const QString &badge)
{
    m_blinking = false;
    if (canDraw())
        setOverIcon(QIcon(badge));
}

void ActiveIcon::blink(const QString &badge)
{
    if (canDraw())
        setOverIcon(QIcon(badge));
    // setOverIcon() has just sent the right-corner picture, so the first tick must send the left
    // one for the jump to be seen.
    m_phase = false;
    m_blinking = true;
}

void ActiveIcon::onTimer()
{
    if (!m_blinking)
        return;
    // Only the signal alternates; icon() keeps returning the right-corner picture.
    emit iconChanged(m_phase ? m_icon : m_alternate);
    m_phase = !m_phase;
}

void ActiveIcon::search() { steady(QStringLiteral(":/RES/Search.png")); }
void ActiveIcon::disable() { steady(QStringLiteral(":/RES/Erase.png")); }
void ActiveIcon::success() { steady(QStringLiteral(":/RES/Apply.png")); }
void ActiveIcon::enable() { steady(QStringLiteral(":/RES/Apply.png")); }
void ActiveIcon::save() { steady(QStringLiteral(":/RES/Save.png")); }
void ActiveIcon::clock() { blink(QStringLiteral(":/RES/Time.png")); }
void ActiveIcon::alarm() { blink(QStringLiteral(":/RES/alarm.png")); }
void ActiveIcon::db() { blink(QStringLiteral(":/RES/db.png")); }
void ActiveIcon::busy() { blink(QStringLiteral(":/RES/Calculator.png")); }
void ActiveIcon::warning() { blink(QStringLiteral(":/RES/asterisk.png")); }
void ActiveIcon::error() { blink(QStringLiteral(":/RES/Error.png")); }
