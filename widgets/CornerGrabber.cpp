/*
 * Paints a corner handle and decides by its corner number and active flag which colour it has. The
 * hover handlers change m_color and ask for a repaint; paint() has the last word on what is shown.
 * Presses and moves are passed on, while a release is accepted here.
 */
#include "CornerGrabber.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

CornerGrabber::CornerGrabber(QGraphicsItem *parent, int corner, bool active, int width, int height)
    : QGraphicsItem(parent)
    , m_width(width)
    , m_height(height)
    , m_active(active)
    , m_corner(corner)
{
    // Without this the scene sends no hover events and the two hover handlers never run.
    setAcceptHoverEvents(true);
    if (!m_active)
        m_color = Qt::transparent;
    else if (m_corner == 0)
        m_color = Qt::darkGray;
    else
        m_color = Qt::blue;
}

QRectF CornerGrabber::boundingRect() const
{
    // The size is fixed at construction, so the scene never has to be told of a geometry change.
    return QRectF(0, 0, m_width, m_height);
}

void CornerGrabber::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The bottom-left handle exists but is never shown.
    const QColor fill = m_corner == 3 ? QColor(Qt::transparent) : m_color;
    painter->fillRect(boundingRect(), fill);
}

void CornerGrabber::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    if (!m_active)
        m_color = Qt::transparent;
    else if (m_corner == 2)
        m_color = Qt::red;
    update();
}

void CornerGrabber::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    if (!m_active)
        m_color = Qt::transparent;
    else if (m_corner == 2)
        m_color = Qt::blue;
    update();
}

// A drag that starts on a handle moves the owner, so press and move go on.
void CornerGrabber::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // An ignored press does not make the handle the mouse grabber; the scene offers it to the item
    // beneath.
    event->ignore();
}

void CornerGrabber::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    event->ignore();
}

void CornerGrabber::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
}
