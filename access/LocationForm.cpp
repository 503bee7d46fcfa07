#include "LocationForm.h"

#include "Document.h"
#include "DocumentGraphicsItem.h"
#include "DocumentModel.h"
#include "OpenDocumentModel.h"
#include "PresenceResources.h"
#include "Subject.h"
#include "SubjectGraph.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QIcon>
#include <QResizeEvent>

#include <cmath>

namespace {

// Markers are drawn at 0.3 of their picture; their number labels at the
// inverse, so the number shows at its natural size.
const double markerScale = 0.3;

// The numbers of a point text "x;y;angle"; missing or unreadable parts
// count as 0.
double pointPart(const QString &pointText, int part)
{
    return pointText.section(QLatin1Char(';'), part, part).trimmed().toDouble();
}

} // namespace

LocationForm::LocationForm(QWidget *parent)
    : QWidget(parent)
{
    construct();
}

LocationForm::LocationForm()
    : QWidget(nullptr)
{
    construct();
}

LocationForm::~LocationForm()
{
    // Markers and labels belong to the scene, which the form deletes.
    delete m_mapItem;
}

void LocationForm::construct()
{
    PresenceResources::ensure();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("LocationForm"));
    resize(552, 412);
    setWindowIcon(QIcon(QStringLiteral(":/RES/map.png")));
    setWindowTitle(tr("Form"));
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    m_view = new QGraphicsView(this);
    m_view->setObjectName(QStringLiteral("graphicsView"));
    layout->addWidget(m_view);
    m_scene = new QGraphicsScene(this);
    m_view->setScene(m_scene);
}

QPointF LocationForm::basePoint(const QString &pointText, const QSizeF &mapSize)
{
    return QPointF(std::trunc(pointPart(pointText, 0) * mapSize.width() / 100),
                   std::trunc(pointPart(pointText, 1) * mapSize.height() / 100));
}

QPointF LocationForm::stackStep(const QString &pointText)
{
    // pi as 3.1415 keeps the steps of the quarter angles whole: 49, not 50.
    const double angle = pointPart(pointText, 2) * 3.1415 / 180;
    return QPointF(std::trunc(50 * std::sin(angle)), std::trunc(-50 * std::cos(angle)));
}

QSizeF LocationForm::mapSize() const
{
    return m_mapItem ? m_mapItem->boundingRect().size() : QSizeF();
}

void LocationForm::fit()
{
    m_view->fitInView(m_scene->itemsBoundingRect(), Qt::KeepAspectRatio);
}

void LocationForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

void LocationForm::setMap(QString map)
{
    if (map == m_map)
        return;
    QPixmap picture;
    if (!picture.load(map))
        qCritical() << objectName() << "Invalid map" << (QFile::exists(map) ? "true" : "false") << QDir::currentPath();
    // A new map replaces the earlier picture; markers and labels stay.
    delete m_mapItem;
    delete m_background;
    m_mapItem = new QGraphicsPixmapItem(picture);
    m_background = m_scene->addPixmap(picture);
    m_background->setZValue(-1);
    fit();
    m_map = map;
    emit mapChanged(m_map);
    fit();
}

void LocationForm::setLocation(QString location)
{
    if (location == m_location)
        return;
    m_location = location;
    emit locationChanged(m_location);

    if (m_documentModel)
        disconnect(m_documentModel, nullptr, this, nullptr);
    m_documentModel = qobject_cast<DocumentModel *>(OpenDocumentModel::findModel(QStringLiteral("presence")));
    if (m_documentModel) {
        connect(m_documentModel, &QAbstractItemModel::dataChanged, this, &LocationForm::updateScene);
        connect(m_documentModel, &QAbstractItemModel::modelReset, this, &LocationForm::updateScene);
        // Rows taken out without a reset must lose their markers at once.
        connect(m_documentModel, &QAbstractItemModel::rowsRemoved, this, &LocationForm::updateScene);
        connect(m_documentModel, &QAbstractItemModel::rowsInserted, this, &LocationForm::updateScene);
    } else {
        qCritical() << objectName() << "Nije registrovan model dokumenta za prikaz na mapi";
    }
    connect(SubjectGraphModel::instance(), &QAbstractItemModel::modelReset, this, &LocationForm::loadLocation,
            Qt::UniqueConnection);
    loadLocation();
}

void LocationForm::loadLocation()
{
    if (!m_mapItem) {
        qCritical() << objectName() << "Map not loaded";
        return;
    }
    m_locationPoints.clear();
    qDeleteAll(m_labels);
    m_labels.clear();
    const int site = m_location.toInt();
    const QSizeF size = mapSize();
    SubjectGraphModel *graph = SubjectGraphModel::instance();
    for (int row = 0; row < graph->rowCount(); ++row) {
        const SubjectGraph *relation = graph->at(row);
        if (!relation || !relation->layer().contains(QLatin1String("location"), Qt::CaseInsensitive)
            || relation->parentId() != site)
            continue;
        const int child = relation->childId();
        const QString point = relation->name();
        m_locationPoints.insert(child, point);
        qDebug() << objectName() << "Loading point " << child << point;
        const Subject *subject = static_cast<Subject *>(SubjectModel::instance()->rowsById.value(child));
        // A point whose subject is not cached is labelled with its id.
        auto *label = m_scene->addSimpleText(subject ? subject->code() : QString::number(child));
        const QRectF bounds = label->boundingRect();
        label->setPos(basePoint(point, size) - QPointF(bounds.width() / 2, bounds.height() / 2));
        m_labels.append(label);
    }
    updateScene();
}

DocumentGraphicsItem *LocationForm::makeMarker(Document *document)
{
    auto *marker = new DocumentGraphicsItem(QPixmap(QStringLiteral(":/color/star_red.png")));
    marker->document = document;
    marker->setScale(markerScale);
    marker->setToolTip(document->customerName());
    m_scene->addItem(marker);
    auto *number = new QGraphicsSimpleTextItem(QString::number(document->number()), marker);
    number->setScale(1 / markerScale);
    centreNumber(marker);
    return marker;
}

void LocationForm::centreNumber(DocumentGraphicsItem *marker)
{
    const QList<QGraphicsItem *> children = marker->childItems();
    if (children.isEmpty())
        return;
    QGraphicsItem *number = children.first();
    const QRectF own = marker->boundingRect();
    const QRectF text = number->boundingRect();
    number->setPos(own.width() / 2 - text.width() / 2 / markerScale, own.height() / 2 - text.height() / 2 / markerScale);
}

void LocationForm::removeMarker(DocumentGraphicsItem *marker)
{
    // Deleting an item takes it out of its scene, its number label with it.
    delete marker;
}

void LocationForm::updateScene()
{
    // Matching: keep the markers of documents still in the model, make
    // markers for new ones that have a point.
    QMap<int, DocumentGraphicsItem *> kept;
    if (m_documentModel) {
        for (Record *row : qAsConst(m_documentModel->rows)) {
            auto *document = static_cast<Document *>(row);
            const int id = document->id();
            if (DocumentGraphicsItem *marker = m_markers.take(id)) {
                kept.insert(id, marker);
                continue;
            }
            const int locationId = document->locationId();
            if (locationId == 0) {
                qWarning() << objectName() << "Pronadjen dokument bez lokacije " << id;
                continue;
            }
            if (!m_locationPoints.contains(locationId)) {
                qWarning() << objectName() << "Nije definisana lokacija " << locationId;
                continue;
            }
            kept.insert(id, makeMarker(document));
        }
    }
    // Removal: documents that left the model.
    for (DocumentGraphicsItem *marker : qAsConst(m_markers))
        removeMarker(marker);
    m_markers.clear();

    // Placing, lowest document id first at each point.
    QMap<int, int> placed;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        DocumentGraphicsItem *marker = it.value();
        Document *document = marker->document;
        const int locationId = document ? document->locationId() : 0;
        // A document that lost its location, or whose location lost its
        // point, loses its marker: a new one would not be made either.
        if (locationId == 0 || !m_locationPoints.contains(locationId)) {
            if (document && locationId != 0)
                qWarning() << objectName() << "Nije definisana lokacija " << locationId;
            removeMarker(marker);
            continue;
        }
        const int row = m_documentModel->rows.indexOf(document);
        QPixmap picture;
        if (row >= 0) {
            const QIcon icon =
                m_documentModel->data(m_documentModel->index(row, 2), Qt::DecorationRole).value<QIcon>();
            picture = icon.pixmap(256, 256, QIcon::Normal, QIcon::Off);
            // An icon never grows beyond its picture: drawn at 256 x 256
            // all the same, so every marker has one size.
            if (!picture.isNull() && picture.size() != QSize(256, 256))
                picture = picture.scaled(256, 256, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        marker->setPixmap(picture);
        // The picture changed size: the number stays in its middle.
        centreNumber(marker);
        const int n = placed.value(locationId);
        placed.insert(locationId, n + 1);
        const QString point = m_locationPoints.value(locationId);
        const QPointF base = basePoint(point, mapSize());
        const QPointF step = stackStep(point);
        const QRectF own = marker->boundingRect();
        marker->setPos(base.x() + n * step.x() - markerScale * own.width() * 0.5,
                       base.y() + n * step.y() - markerScale * own.height() * 0.5);
        m_markers.insert(it.key(), marker);
    }
    fit();
}
