/*
 * Declares a resizable scene item whose look is set through properties and whose editing depends
 * on two switches, the item type and designer mode. Setters announce changes by signals, so an
 * owner can follow edits made with the mouse as well as those made in code. The item works in
 * local coordinates starting at (0, 0); position, rotation and scale stay with the base class.
 * Label, picture and corner handles are separate child items that the class creates, and the last
 * two may be absent.
 */
#pragma once

#include <QColor>
#include <QGraphicsObject>

class CornerGrabber;
class QGraphicsPixmapItem;
class QGraphicsSceneContextMenuEvent;
class QGraphicsTextItem;

// One shape of a floor plan: an area (item type "parent", a top-level item)
// or an object inside an area (any other type). A rounded rectangle or an
// ellipse with a label and an optional picture; in designer mode it can be
// moved, resized by its bottom-right handle, rotated, scaled and renamed.
class GraphicsItem : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor colorHovered READ colorHovered WRITE setColorHovered NOTIFY colorHoveredChanged)
    Q_PROPERTY(QColor colorText READ colorText WRITE setColorText NOTIFY colorTextChanged)
    Q_PROPERTY(QString image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QString itemType READ itemType WRITE setItemType NOTIFY itemTypeChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString itemShape READ itemShape WRITE setItemShape NOTIFY itemShapeChanged)

public:
    // The argument is ignored: callers place the item with setParentItem.
    explicit GraphicsItem(QGraphicsItem *parent = nullptr);

    QColor color() const { return m_color; }
    QColor colorHovered() const { return m_colorHovered; }
    QColor colorText() const { return m_colorText; }
    QString image() const { return m_image; }
    QString itemType() const { return m_itemType; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    QString text() const;
    QString itemShape() const { return m_itemShape; }

    // Decides several behaviours: an area has no hover colour, does not show its label on hover,
    // gets larger handles and leaves the wheel to the base class.
    bool isArea() const { return m_itemType == QLatin1String("parent"); }
    bool hovered() const { return m_hovered; }
    bool designer() const { return m_designer; }
    // Requests no repaint: the outline follows with the next paint and the resize handle with the
    // next hover.
    void setDesigner(bool on) { m_designer = on; }

    // Adds to the size without a lower limit; the code that follows the handle works out limited
    // amounts first.
    void resizeBy(int dw, int dh);
    void updateGrabbers();

    QGraphicsTextItem *label() const { return m_label; }
    // Null until the first setImage(). Each later call replaces the object, so the pointer must
    // not be kept.
    QGraphicsPixmapItem *picture() const { return m_picture; }
    // Removes the picture item but leaves the stored path, so image() still returns it.
    void deletePicture();
    // The handle of that corner (0, 2 or 3) while the mouse is over the item.
    CornerGrabber *grabber(int corner) const;

    // Covers the full width and height, including the strip at the left and top that the body
    // leaves free.
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void selected();
    void deleted();
    void colorChanged(QColor color);
    void colorHoveredChanged(QColor colorHovered);
    void colorTextChanged(QColor colorText);
    void imageChanged(QString image);
    void contextMenuRequest(GraphicsItem *item, QGraphicsSceneContextMenuEvent *event);
    void itemTypeChanged(QString itemType);
    void widthChanged(int width);
    void heightChanged(int height);
    void textChanged(QString text);
    void itemShapeChanged(QString itemShape);

public slots:
    void on_actionDelete_triggered();
    void setColor(QColor color);
    void setColorHovered(QColor colorHovered);
    void setColorText(QColor colorText);
    // This and setText() have no test for an equal value, unlike the other setters: the same path
    // is loaded again, which is what a resize relies on.
    void setImage(QString image);
    void setItemType(QString itemType);
    void setWidth(int width);
    void setHeight(int height);
    void setText(QString text);
    void setItemShape(QString itemShape);

protected slots:
    void select_request(int);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    // Called for events of the bottom-right handle, before the handle gets them; returning true
    // keeps them from it.
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    bool sceneEvent(QEvent *event) override;

private:
    void deleteGrabbers();

    // Free strip at the left and top of the body, also taken off the text width and used to place
    // the handles.
    static constexpr double inset = 3.0;

    QColor m_color;
    QColor m_colorHovered;
    QColor m_colorText;
    // The path and not the pixels, kept so that the picture can be loaded again at a new size.
    QString m_image;
    QString m_itemType;
    int m_width = 0;
    int m_height = 0;
    int m_textWidth = 0;  // width - 3
    int m_innerHeight = 0; // height - 3
    QString m_itemShape;
    QGraphicsTextItem *m_label = nullptr;
    QGraphicsPixmapItem *m_picture = nullptr;
    // Set on enter and cleared on leave; paint() reads it to choose the fill.
    bool m_hovered = false;
    bool m_designer = false;
    // These three exist only while the mouse is over the item and are null otherwise, so each use
    // needs a test.
    CornerGrabber *m_topLeft = nullptr;
    CornerGrabber *m_bottomRight = nullptr;
    CornerGrabber *m_bottomLeft = nullptr;
};
