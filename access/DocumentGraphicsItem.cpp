/*
 * Logs the id of a marker's document when the marker is pressed, and stays silent once that
 * document is gone.
 */
#include "DocumentGraphicsItem.h"

#include "Document.h"

#include <QDebug>

DocumentGraphicsItem::DocumentGraphicsItem(const QPixmap &pixmap, QGraphicsItem *parent)
    : QGraphicsPixmapItem(pixmap, parent)
{
}

DocumentGraphicsItem::~DocumentGraphicsItem() = default;

void DocumentGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event)
    if (document)
        qDebug() << document->id() << "item pressed";
}
