// The location map offscreen: points of one site from the subject graph,
// markers of the presence documents stacked at their points, and how the
// map follows the document model and the subject graph.
#include "AccessFixture.h"
#include "Baza.h"
#include "Document.h"
#include "DocumentGraphicsItem.h"
#include "LocationForm.h"
#include "LogCapture.h"
#include "OpenDocumentModel.h"
#include "PresenceModel.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "TempWorkDir.h"

#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The site 150 with its points: Parking (120) at the middle of the plan,
// stacking to the right; Hala (121) near the top left, stacking upwards;
// a point of another site and a row of another layer that it ignores.
struct Site
{
    // The subjects and points are written first, then the models are renewed so that they see
    // them. The presence model is registered last, and a form made afterwards finds everything in
    // place.
    explicit Site(AccessFixture &db)
    {
        // The chain stops at the first statement that fails, and the result stays in valid for the
        // test to check.
        valid = db.exec("INSERT INTO subject (id, name, code) VALUES (150, 'Skladiste', 'S1');"
                        "INSERT INTO subject (id, name, code) VALUES (151, 'Drugo', 'S2');"
                        "UPDATE subject SET property = '{\"color\": \"red\"}' WHERE id = 120;"
                        "UPDATE subject SET property = '{\"color\": \"blue\"}' WHERE id = 121")
            && point("location", 150, 120, "50;50;90") && point("LOCATION", 150, 121, "10;20;0")
            && point("location", 151, 103, "1;1;0") && point("route", 150, 103, "1;1;0");
        delete SubjectModel::existing();
        SubjectGraphModel::instance()->load();
        // With 1000 x 600 pixels the percentages of a point are easy to follow: "50;50" lies at
        // (500, 300) and "10;20" at (100, 120).
        QImage picture(1000, 600, QImage::Format_RGB32);
        picture.fill(Qt::white);
        map = dir.path() + "/plan.png";
        valid = valid && picture.save(map);
        OpenDocumentModel::registerModel("presence", &presence);
    }
    // The destructor body runs before the members are destroyed, so the name is withdrawn while
    // presence still exists.
    ~Site() { OpenDocumentModel::unregisterModel("presence"); }

    // Bound: the point texts hold the ";" that the fixture's scripts split at.
    static bool point(const char *layer, int parent, int child, const char *text)
    {
        QSqlQuery query(Baza::instance()->database());
        query.prepare("INSERT INTO subject_graph (layer, parent_id, child_id, name) VALUES (?, ?, ?, ?)");
        query.addBindValue(layer);
        query.addBindValue(parent);
        query.addBindValue(child);
        query.addBindValue(text);
        return query.exec();
    }

    // All values are set before addRow, so whoever hears of the new row finds a complete document.
    // A location of 0 stands for none.
    Document *present(int id, int number, int customer, int location)
    {
        auto *document = new Document(&presence);
        document->setValue("id", id);
        document->setValue("number", number);
        document->setValue("customer_id", customer);
        document->setValue("location_id", location);
        document->setValue("status", "open");
        presence.addRow(document, false);
        return document;
    }

    bool valid = false;
    TempWorkDir dir;
    QString map;
    PresenceModel presence;
};

// A missing marker gives (-1, -1), a position that no check here expects, so the comparison fails
// without a null pointer being followed.
QPointF at(LocationForm &form, int documentId)
{
    DocumentGraphicsItem *marker = form.markers().value(documentId);
    return marker ? marker->pos() : QPointF(-1, -1);
}

// The tolerance absorbs the rounding of positions such as 500 - 38.4, which have no exact binary
// form.
bool near(const QPointF &a, const QPointF &b)
{
    return qAbs(a.x() - b.x()) < 1e-6 && qAbs(a.y() - b.y()) < 1e-6;
}

// Collects only the texts placed directly in the scene. The document numbers are children of their
// markers and are left out; sorting makes the result independent of the scene's item order.
QStringList labels(const QGraphicsScene *scene)
{
    QStringList texts;
    for (QGraphicsItem *item : scene->items())
        if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item); text && !text->parentItem())
            texts << text->text();
    texts.sort();
    return texts;
}

} // namespace

class TestLocationMap : public QObject
{
    Q_OBJECT

private slots:
    // A point reads "x;y;angle": x and y in percent of the picture, and the angle in degrees
    // clockwise from upwards, giving the direction in which markers stack.
    void geometry_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QPointF>("base");
        QTest::addColumn<QPointF>("step");
        QTest::newRow("middle, up") << "50;50;0" << QPointF(500, 300) << QPointF(0, -50);
        QTest::newRow("right") << "0;0;90" << QPointF(0, 0) << QPointF(49, 0);
        // Fractions of a pixel are cut off, not rounded: 33.3 % of 600 is 199.8 and gives 199.
        QTest::newRow("down") << "12.5;33.3;180" << QPointF(125, 199) << QPointF(0, 49);
        QTest::newRow("left") << "100;100;270" << QPointF(1000, 600) << QPointF(-49, 0);
        // At 45 degrees a step of 50 has sides of about 35.36, which are cut to 35; y is negative
        // because the scene's y axis points down.
        QTest::newRow("diagonal") << "1;1;45" << QPointF(10, 6) << QPointF(35, -35);
        // A part that is no number counts as 0, and so does a missing angle. That leaves x at 0, y
        // at 7 % of 600 = 42, and the upward step.
        QTest::newRow("not numbers, short") << "x;7" << QPointF(0, 42) << QPointF(0, -50);
    }

    void geometry()
    {
        QFETCH(QString, point);
        QFETCH(QPointF, base);
        QFETCH(QPointF, step);
        QCOMPARE(LocationForm::basePoint(point, QSizeF(1000, 600)), base);
        QCOMPARE(LocationForm::stackStep(point), step);
    }

    void layout()
    {
        LocationForm form;
        QCOMPARE(form.objectName(), QString("LocationForm"));
        QCOMPARE(form.size(), QSize(552, 412));
        QCOMPARE(form.windowTitle(), QString("Form"));
        QVERIFY(!form.windowIcon().isNull());
        auto *view = form.findChild<QGraphicsView *>("graphicsView");
        QVERIFY(view);
        QCOMPARE(view->scene(), form.scene());
    }

    void markersStackAtTheirPoints()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Site site(db);
        QVERIFY(site.valid);
        // The ids are added as 11, 12, 10, so the stacking order checked below must come from the
        // id and not from the order of arrival.
        site.present(11, 7, 100, 120);
        site.present(12, 8, 101, 120);
        site.present(10, 6, 103, 120);
        site.present(20, 9, 100, 121);
        site.present(21, 10, 101, 121);

        LocationForm form;
        QSignalSpy mapChanged(&form, &LocationForm::mapChanged);
        QSignalSpy locationChanged(&form, &LocationForm::locationChanged);
        // The map and the location are each given twice, first through the property and then
        // through the setter. The second time the text is the same, so each signal may come only
        // once.
        form.setProperty("map", site.map);
        form.setProperty("location", "150");
        form.setMap(site.map);
        form.setLocation("150");
        QCOMPARE(mapChanged.count(), 1);
        QCOMPARE(locationChanged.count(), 1);
        // Point 121 was stored under "LOCATION", so the layer is matched without regard to case.
        // Subject 103 is left out: one of its rows has another parent, the other another layer.
        QCOMPARE(form.locationPoints().keys(), QList<int>({120, 121}));
        QCOMPARE(labels(form.scene()), QStringList({"A1", "A2"}));

        // 256 x 256 pictures at 0.3: the lowest id sits centred on the point,
        // the next ones one step further each.
        QCOMPARE(form.markers().size(), 5);
        // The picture covers 256 x 0.3 = 76.8 pixels, so its corner lies 38.4 left of and above
        // the point: 500 - 38.4 = 461.6 and 300 - 38.4 = 261.6. The next id adds the step of 49 to
        // the right, giving 510.6.
        QVERIFY(near(at(form, 10), QPointF(461.6, 261.6)));
        QVERIFY(near(at(form, 11), QPointF(510.6, 261.6)));
        QVERIFY(near(at(form, 12), QPointF(559.6, 261.6)));
        // The point is (100, 120), which puts the corner at (61.6, 81.6). The stack goes up by 50,
        // so the next marker is at y = 31.6.
        QVERIFY(near(at(form, 20), QPointF(61.6, 81.6)));
        QVERIFY(near(at(form, 21), QPointF(61.6, 31.6)));
        DocumentGraphicsItem *first = form.markers().value(10);
        QCOMPARE(first->toolTip(), QString("Dejan"));
        QCOMPARE(first->scale(), 0.3);
        QCOMPARE(first->pixmap().size(), QSize(256, 256));
        // With no child item, value(0) is null and so is the cast, and the check below catches
        // both cases.
        auto *number = dynamic_cast<QGraphicsSimpleTextItem *>(first->childItems().value(0));
        QVERIFY(number);
        QCOMPARE(number->text(), QString("6"));
        // The number shows centred on the marker.
        QVERIFY(qAbs(number->mapToScene(number->boundingRect().center()).x() - 500) < 1);
        QVERIFY(qAbs(number->mapToScene(number->boundingRect().center()).y() - 300) < 1);

        // A second pass reuses every marker where it was.
        const QMap<int, DocumentGraphicsItem *> before = form.markers();
        form.updateScene();
        form.updateScene();
        // The maps compare pointers, so equality means that the same marker objects are still
        // there, not just markers for the same ids.
        QCOMPARE(form.markers(), before);
        QVERIFY(near(at(form, 12), QPointF(559.6, 261.6)));

        // The same texts again change nothing.
        form.setMap(site.map);
        form.setLocation("150");
        QCOMPARE(mapChanged.count(), 1);
        QCOMPARE(locationChanged.count(), 1);
    }

    void followsDocumentsAndPoints()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Site site(db);
        QVERIFY(site.valid);
        site.present(10, 1, 100, 120);
        Document *second = site.present(11, 2, 101, 120);
        site.present(12, 3, 103, 120);

        LocationForm form;
        form.setMap(site.map);
        form.setLocation("150");
        QCOMPARE(form.markers().size(), 3);

        // A row taken out loses its marker at once; the others close up.
        site.presence.removeRow(10);
        QCOMPARE(form.markers().keys(), QList<int>({11, 12}));
        // With 10 gone, 11 is the lowest id and moves from one step away to the point itself.
        QVERIFY(near(at(form, 11), QPointF(461.6, 261.6)));

        // A document that lost its location, one without a point, one new
        // without location.
        LogCapture log;
        // Nothing is called on the form here: the change of the value alone must reach the map.
        // Location 999 below has no point and location 0 means none, so neither new document gets
        // a marker.
        second->setValue("location_id", 0);
        site.present(13, 4, 100, 999);
        site.present(14, 5, 101, 0);
        QCOMPARE(form.markers().keys(), QList<int>({12}));
        QVERIFY(log.contains(QtWarningMsg, "Nije definisana lokacija "));
        QVERIFY(log.contains(QtWarningMsg, "Pronadjen dokument bez lokacije "));

        // A reloaded subject graph moves the point, and its markers with it.
        QSqlQuery move(Baza::instance()->database());
        QVERIFY(move.exec("UPDATE subject_graph SET name = '10;10;0' WHERE layer = 'location' AND child_id = 120"));
        // The SQL update alone is not seen by the map; loading the graph again is what makes it
        // rebuild its points.
        SubjectGraphModel::instance()->load();
        QCOMPARE(form.locationPoints().value(120), QString("10;10;0"));
        // The point is now 10 % of 1000 and of 600, that is (100, 60), less 38.4 on both axes.
        QVERIFY(near(at(form, 12), QPointF(61.6, 21.6)));
        // Still one label for each point, so the reload replaced the old labels and did not add to
        // them.
        QCOMPARE(labels(form.scene()), QStringList({"A1", "A2"}));
    }

    void failures()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        LogCapture log;
        {
            LocationForm form;
            form.loadLocation();
            QVERIFY(log.contains(QtCriticalMsg, "Map not loaded"));
            form.setMap("no-such-plan.png");
            QVERIFY(log.contains(QtCriticalMsg, "Invalid map"));
            // The text is kept although the picture could not be loaded.
            QCOMPARE(form.map(), QString("no-such-plan.png"));
        }
        // Without a presence model the points show, no markers.
        Site site(db);
        QVERIFY(site.valid);
        site.present(10, 1, 100, 120);
        // The destructor of site will withdraw the same name a second time, so unregisterModel has
        // to accept a name that is no longer registered.
        OpenDocumentModel::unregisterModel("presence");
        LocationForm form;
        form.setMap(site.map);
        form.setLocation("150");
        QVERIFY(log.contains(QtCriticalMsg, "Nije registrovan model dokumenta za prikaz na mapi"));
        QCOMPARE(labels(form.scene()), QStringList({"A1", "A2"}));
        QVERIFY(form.markers().isEmpty());
    }
};

QTEST_MAIN(TestLocationMap)
#include "tst_locationmap.moc"
