#pragma once

#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class Document;
class DocumentGraphicsItem;
class DocumentModel;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsSimpleTextItem;
class QGraphicsView;

// A site plan: the map picture, the named location points of one site
// (subject graph rows whose layer contains "location", parent = the site)
// and a marker per open presence document at its location's point, its
// number on it and its customer as tool tip; documents at one point stack
// in the point's direction. It follows the document model registered as
// "presence" and reloads its points whenever the subject graph reloads.
//
// Configured by `map` (a picture file or resource) and then `location`
// (the site subject's id), in that order.
class LocationForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString map READ map WRITE setMap NOTIFY mapChanged)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)

public:
    Q_INVOKABLE explicit LocationForm(QWidget *parent);
    Q_INVOKABLE LocationForm();
    ~LocationForm() override;

    QString map() const { return m_map; }
    QString location() const { return m_location; }

    QGraphicsScene *scene() const { return m_scene; }
    const QMap<int, DocumentGraphicsItem *> &markers() const { return m_markers; }
    const QMap<int, QString> &locationPoints() const { return m_locationPoints; }

    // The base point of a point text "x;y;angle": x and y in percent of a
    // map of that size, truncated toward zero; a part that is not a number
    // counts as 0.
    static QPointF basePoint(const QString &pointText, const QSizeF &mapSize);
    // The step between stacked markers for the point's angle.
    static QPointF stackStep(const QString &pointText);

signals:
    void mapChanged(QString map);
    void locationChanged(QString location);

public slots:
    void setMap(QString map);
    void setLocation(QString location);
    void loadLocation();
    void updateScene();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void construct();
    void fit();
    QSizeF mapSize() const;
    void removeMarker(DocumentGraphicsItem *marker);
    DocumentGraphicsItem *makeMarker(Document *document);
    void centreNumber(DocumentGraphicsItem *marker);

    QString m_map;
    QString m_location;
    QGraphicsScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
    // Gives the map's size; not shown itself (the background is).
    QGraphicsPixmapItem *m_mapItem = nullptr;
    QGraphicsPixmapItem *m_background = nullptr;
    QPointer<DocumentModel> m_documentModel;
    QMap<int, DocumentGraphicsItem *> m_markers;
    QMap<int, QString> m_locationPoints;
    QList<QGraphicsSimpleTextItem *> m_labels;
};
