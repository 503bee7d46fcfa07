#pragma once

#include <QColor>
#include <QGraphicsItem>

// Small square handle on a corner of a floor-plan item; the bottom-right one
// resizes its owner in designer mode (the owner filters its mouse events).
class CornerGrabber : public QGraphicsItem
{
public:
    CornerGrabber(QGraphicsItem *parent, int corner, bool active, int width, int height);

    int corner() const { return m_corner; }
    int mouseState() const { return m_mouseState; }
    void setMouseState(int state) { m_mouseState = state; }
    QColor color() const { return m_color; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Where the last press hit, in the handle's own coordinates.
    double pressX = 0;
    double pressY = 0;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QColor m_color;
    double m_width;
    double m_height;
    bool m_active;
    int m_corner;
    int m_mouseState = 0;
};
