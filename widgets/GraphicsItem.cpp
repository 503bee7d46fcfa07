/*
 * Draws one shape and turns mouse input into edits of it. The setters store a value and announce
 * it, and the size setters also derive the text width. Entering with the mouse creates the corner
 * handles and leaving deletes them. In designer mode the item filters the events of the
 * bottom-right handle: sceneEventFilter() turns a drag into resizeBy(), moves the handles and then
 * lays out label and picture again. Label and picture are child items, so they move, turn and
 * scale with the shape.
 */
#include "GraphicsItem.h"

#include "CornerGrabber.h"

#include <QFont>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsTextItem>
#include <QMetaMethod>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>

#include <algorithm>

namespace {
// Lower limit for dragging the handle; setWidth() and setHeight() do not apply it.
const int minimumSize = 20;
}

// Goes through the size setters so that the derived text width, 50 - 3 = 47, is filled in as well.
GraphicsItem::GraphicsItem(QGraphicsItem *parent)
    : QGraphicsObject(nullptr)
{
    Q_UNUSED(parent)
    setWidth(50);
    setHeight(50);
    setRotation(0);
    // Without this the hover handlers, and with them the handles, would never come into play.
    setAcceptHoverEvents(true);
    m_label = new QGraphicsTextItem(this);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->hide();
}

// Read from the label and not from a copy, so text typed into the label is returned too, although
// typing does not emit textChanged.
QString GraphicsItem::text() const
{
    return m_label ? m_label->toPlainText() : QString();
}

void GraphicsItem::setColor(QColor color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged(color);
}

void GraphicsItem::setColorHovered(QColor colorHovered)
{
    if (m_colorHovered == colorHovered)
        return;
    m_colorHovered = colorHovered;
    emit colorHoveredChanged(colorHovered);
}

void GraphicsItem::setColorText(QColor colorText)
{
    if (m_colorText == colorText)
        return;
    m_colorText = colorText;
    emit colorTextChanged(colorText);
}

void GraphicsItem::setItemType(QString itemType)
{
    if (m_itemType == itemType)
        return;
    m_itemType = itemType;
    emit itemTypeChanged(itemType);
}

void GraphicsItem::setItemShape(QString itemShape)
{
    if (m_itemShape == itemShape)
        return;
    m_itemShape = itemShape;
    emit itemShapeChanged(itemShape);
}

void GraphicsItem::setWidth(int width)
{
    if (m_width == width)
        return;
    // Must precede the change: boundingRect() is computed from the size, and the scene has to see
    // the old rectangle before it goes.
    prepareGeometryChange();
    m_width = width;
    m_textWidth = width - int(inset);
    emit widthChanged(width);
}

void GraphicsItem::setHeight(int height)
{
    if (m_height == height)
        return;
    prepareGeometryChange();
    m_height = height;
    m_innerHeight = height - int(inset);
    emit heightChanged(height);
}

void GraphicsItem::resizeBy(int dw, int dh)
{
    if (dw != 0)
        setWidth(m_width + dw);
    if (dh != 0)
        setHeight(m_height + dh);
}

// Also serves as the layout step after a resize, because position, wrap width and font size all
// follow from the item's size: 50 by 50 gives y = 16, width 47 and point size 8. Emits on each
// call, even for the same text.
void GraphicsItem::setText(QString text)
{
    m_label->setPlainText(text);
    m_label->setPos(5.0, m_height / 3);
    m_label->setTextWidth(m_textWidth);
    // Point sizes below 1 are not valid fonts; tiny items get the smallest.
    m_label->setFont(QFont(QStringLiteral("Helvetica [Cronyx]"), std::max(1, (m_width + m_height) / 12), 75, false));
    update();
    emit textChanged(text);
}

void GraphicsItem::deletePicture()
{
    delete m_picture;
    m_picture = nullptr;
}

// Loads the file again on each call, so a resize scales from the original and not from an already
// scaled picture. A file that cannot be read gives an empty picture, but the path is kept.
void GraphicsItem::setImage(QString image)
{
    prepareGeometryChange();
    QPixmap pixmap(image);
    if (!pixmap.isNull())
        pixmap = pixmap.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // One picture at a time: an earlier one would stay behind the new one.
    deletePicture();
    m_picture = new QGraphicsPixmapItem(pixmap, this);
    // Below the label among the children, yet above the shape, since children are painted after
    // their parent.
    m_picture->setZValue(-1);
    m_image = image;
    update();
    emit imageChanged(image);
}

void GraphicsItem::on_actionDelete_triggered()
{
    // Only announces the request; the item does not remove itself.
    emit deleted();
}

void GraphicsItem::select_request(int)
{
}

QRectF GraphicsItem::boundingRect() const
{
    return QRectF(0, 0, m_width, m_height);
}

CornerGrabber *GraphicsItem::grabber(int corner) const
{
    switch (corner) {
    case 0: return m_topLeft;
    case 2: return m_bottomRight;
    case 3: return m_bottomLeft;
    default: return nullptr;
    }
}

// The tests for null allow a call while no handles exist. For a 50 by 50 item the bottom-right
// handle goes to (45, 45).
void GraphicsItem::updateGrabbers()
{
    if (m_topLeft)
        m_topLeft->setPos(inset - 2, inset - 1);
    if (m_bottomRight)
        m_bottomRight->setPos(m_width - inset - 2, m_height - inset - 2);
    if (m_bottomLeft)
        m_bottomLeft->setPos(inset - 2, m_height - inset - 1);
}

void GraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // An area keeps its own colour under the mouse; only objects are highlighted.
    const QColor fill = (m_hovered && !isArea()) ? m_colorHovered : m_color;
    painter->setBrush(QBrush(fill, Qt::SolidPattern));
    // In designer mode the painter's pen stays, which gives the shape an outline.
    if (!m_designer)
        painter->setPen(Qt::NoPen);
    const QRectF shape(QPointF(inset, inset), QPointF(m_width, m_height));
    // The names are compared exactly, "elipse" as spelled; with another name no body is drawn,
    // only the children.
    if (m_itemShape == QLatin1String("rectangle"))
        painter->drawRoundedRect(shape, 10, 10, Qt::RelativeSize);
    else if (m_itemShape == QLatin1String("elipse"))
        painter->drawEllipse(shape);
    // Only on a change: setting it repaints the label.
    if (m_label->defaultTextColor() != m_colorText)
        m_label->setDefaultTextColor(m_colorText);
}

void GraphicsItem::deleteGrabbers()
{
    delete m_topLeft;
    delete m_bottomRight;
    delete m_bottomLeft;
    // The null values tell updateGrabbers() and sceneEventFilter() that there is no handle.
    m_topLeft = m_bottomRight = m_bottomLeft = nullptr;
}

void GraphicsItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    m_hovered = true;
    if (!isArea())
        m_label->show();
    // A second enter without a leave in between would otherwise lose the pointers to the first
    // set.
    deleteGrabbers();
    const int size = isArea() ? 12 : 7;
    m_topLeft = new CornerGrabber(this, 0, m_designer, size, size);
    m_bottomRight = new CornerGrabber(this, 2, m_designer, size, size);
    m_bottomLeft = new CornerGrabber(this, 3, m_designer, size, size);
    // Only this handle resizes. The filter is installed at this point alone, so switching to
    // designer mode during a hover enables resizing at the next enter.
    if (m_designer)
        m_bottomRight->installSceneEventFilter(this);
    updateGrabbers();
}

void GraphicsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    m_hovered = false;
    m_label->hide();
    update();
    deleteGrabbers();
    // Leaving the item also ends editing of the label.
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
}

bool GraphicsItem::sceneEventFilter(QGraphicsItem *watched, QEvent *event)
{
    if (!m_bottomRight || watched != m_bottomRight)
        return QGraphicsObject::sceneEventFilter(watched, event);
    auto *mouse = dynamic_cast<QGraphicsSceneMouseEvent *>(event);
    // Other events go on to the handle untouched.
    if (!mouse)
        return false;
    CornerGrabber *handle = m_bottomRight;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        handle->setMouseState(1);
        // In the handle's own coordinates. As updateGrabbers() moves the handle along, each later
        // move measures only the distance not yet applied.
        handle->pressX = mouse->pos().x();
        handle->pressY = mouse->pos().y();
        break;
    case QEvent::GraphicsSceneMouseRelease:
        handle->setMouseState(0);
        break;
    case QEvent::GraphicsSceneMouseMove:
        handle->setMouseState(2);
        break;
    default:
        return false;
    }
    if (handle->mouseState() == 2) {
        const int dx = int(handle->pressX - mouse->pos().x());
        const int dy = int(handle->pressY - mouse->pos().y());
        // Pressed at 4 and moved to 10, dx is -6 and a width of 50 becomes 56. A width of 22 with
        // dx = 5 stops at 20 and not at 17.
        const int newWidth = std::max(minimumSize, m_width - dx);
        const int newHeight = std::max(minimumSize, m_height - dy);
        resizeBy(newWidth - m_width, newHeight - m_height);
        updateGrabbers();
    }
    // Applies the new size to the label, and the lines below do so for the picture.
    setText(text());
    if (m_picture)
        setImage(m_image);
    return true;
}

void GraphicsItem::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    if (!m_designer)
        return;
    if (isArea()) {
        QGraphicsObject::wheelEvent(event);
        return;
    }
    prepareGeometryChange();
    // Turns and scales about the centre; the default origin is the top-left corner.
    setTransformOriginPoint(m_width / 2, m_height / 2);
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->delta() > 0)
            setScale(scale() * 1.05);
        else
            setScale(scale() / 1.05);
    } else {
        // The delta is in eighths of a degree, so the usual notch of 120 turns the item by 15
        // degrees.
        setRotation(rotation() + event->delta() / 8);
    }
    QGraphicsObject::wheelEvent(event);
}

void GraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    update();
    QGraphicsObject::mousePressEvent(event);
    // Emitted after the base class has updated the selection, so listeners see the new state.
    emit selected();
}

void GraphicsItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    update();
    QGraphicsObject::mouseMoveEvent(event);
}

void GraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    update();
    QGraphicsObject::mouseReleaseEvent(event);
}

void GraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_designer)
        return;
    // Must come before setFocus(): a text item can take the focus only once its flags allow
    // interaction.
    m_label->setTextInteractionFlags(Qt::TextEditorInteraction);
    m_label->setFocus();
    QGraphicsObject::mouseDoubleClickEvent(event);
}

void GraphicsItem::focusOutEvent(QFocusEvent *event)
{
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    QGraphicsObject::focusOutEvent(event);
}

bool GraphicsItem::sceneEvent(QEvent *event)
{
    if (event->type() == QEvent::GraphicsSceneContextMenu) {
        // The event lives only for this call, so listeners have to use it directly and not through
        // a queued connection.
        emit contextMenuRequest(this, static_cast<QGraphicsSceneContextMenuEvent *>(event));
        // Handled here: otherwise the area under an object would open its
        // own menu right after the object's.
        if (isSignalConnected(QMetaMethod::fromSignal(&GraphicsItem::contextMenuRequest))) {
            event->accept();
            return true;
        }
    }
    return QGraphicsObject::sceneEvent(event);
}
