#pragma once

#include <QGraphicsPixmapItem>
#include <QPointer>

class Document;

// The marker of one open document on the location map. It refers to its
// document without holding it; the pointer empties itself when the
// document is deleted, so a marker never reaches a document that is gone.
class DocumentGraphicsItem : public QGraphicsPixmapItem
{
public:
    explicit DocumentGraphicsItem(const QPixmap &pixmap, QGraphicsItem *parent = nullptr);
    ~DocumentGraphicsItem() override;

    QPointer<Document> document;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
};
