/*
 * Tests floor plan items, their corner handles and the dialog that edits an item. Synthetic events
 * are sent straight through a QGraphicsScene, so no view or real mouse is needed, and painting is
 * checked by rendering an item into an image. Designer mode decides whether handles, wheel and
 * double click may change an item, and the item type separates areas ("parent") from objects. The
 * dialog tests copy values from an item into widgets and back with fill(), using image files in a
 * temporary working folder.
 */
#include "CornerGrabber.h"
#include "GraphicsItem.h"
#include "GraphicsItemForm.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "TempWorkDir.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

namespace {

// Handles exist only between the enter and leave events, so tests must send an enter before they
// ask for a grabber.
void hover(QGraphicsScene &scene, QGraphicsItem *item, QEvent::Type type)
{
    QGraphicsSceneHoverEvent event(type);
    scene.sendEvent(item, &event);
}

// The position is in the coordinates of the receiving item, not of the scene. On release no button
// is reported as held, as in a real Qt release event.
void mouse(QGraphicsScene &scene, QGraphicsItem *item, QEvent::Type type, QPointF pos)
{
    QGraphicsSceneMouseEvent event(type);
    event.setPos(pos);
    event.setButton(Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    scene.sendEvent(item, &event);
}

void wheel(QGraphicsScene &scene, QGraphicsItem *item, int delta, Qt::KeyboardModifiers modifiers)
{
    QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
    event.setDelta(delta);
    event.setModifiers(modifiers);
    scene.sendEvent(item, &event);
}

// The colour in the middle of what the item paints.
QColor paintedCentre(GraphicsItem &item)
{
    // The white background makes unpainted pixels recognizable: an item without a shape reads back
    // as white.
    QImage image(item.width(), item.height(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    // Calling paint() directly leaves out child items, so the label and the handles cannot affect
    // the sampled colour.
    item.paint(&painter, &option, nullptr);
    painter.end();
    return image.pixelColor(item.width() / 2, item.height() / 2);
}

// The scene takes ownership of the item, so callers must not delete it. The normal and hover
// colours differ so that one pixel shows which was used.
GraphicsItem *makeItem(QGraphicsScene &scene, const QString &type, bool designer)
{
    auto *item = new GraphicsItem;
    item->setItemType(type);
    item->setItemShape(QStringLiteral("rectangle"));
    item->setColor(Qt::green);
    item->setColorHovered(Qt::red);
    item->setDesigner(designer);
    scene.addItem(item);
    return item;
}

} // namespace

class TestFloorPlan : public QObject
{
    Q_OBJECT

private slots:
    void newItem()
    {
        GraphicsItem item;
        QCOMPARE(item.width(), 50);
        QCOMPARE(item.height(), 50);
        QCOMPARE(item.itemShape(), QString());
        QCOMPARE(item.boundingRect(), QRectF(0, 0, 50, 50));
        QVERIFY(!item.label()->isVisible());
        QVERIFY(!(item.label()->textInteractionFlags() & Qt::TextEditable));
        QCOMPARE(paintedCentre(item), QColor(Qt::white)); // no shape: nothing painted

        QSignalSpy text(&item, &GraphicsItem::textChanged);
        item.setText(QStringLiteral("Sto 1"));
        item.setText(QStringLiteral("Sto 1"));
        QCOMPARE(text.count(), 2); // also for the same text
        QCOMPARE(item.label()->font().pointSize(), 8);
        QCOMPARE(item.label()->pos(), QPointF(5, 16));
        // The text width is 3 less than the item width: 47 for 50 here, and 17 for 20 in the
        // resize test.
        QCOMPARE(item.label()->textWidth(), 47.0);

        QSignalSpy colour(&item, &GraphicsItem::colorChanged);
        QSignalSpy width(&item, &GraphicsItem::widthChanged);
        item.setColor(Qt::blue);
        item.setColor(Qt::blue);
        // 50 is already the width, so just the change to 60 is signalled. The colour setter
        // likewise ignores the repeated blue.
        item.setWidth(50);
        item.setWidth(60);
        QCOMPARE(colour.count(), 1);
        QCOMPARE(width.count(), 1);
        QSignalSpy deleted(&item, &GraphicsItem::deleted);
        item.on_actionDelete_triggered();
        QCOMPARE(deleted.count(), 1);
    }

    // Areas have 12-pixel handles, hide their label and keep their colour under the mouse. Objects
    // have 7-pixel handles, show the label and turn to the hover colour. An empty type counts as
    // an object.
    void areaAndObjectUnderTheMouse_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("labelShown");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("area") << "parent" << false << 12 << QColor(Qt::green);
        QTest::newRow("object") << "item" << true << 7 << QColor(Qt::red);
        QTest::newRow("object from a file") << "" << true << 7 << QColor(Qt::red);
    }

    void areaAndObjectUnderTheMouse()
    {
        QFETCH(QString, type);
        QFETCH(bool, labelShown);
        QFETCH(int, handle);
        QFETCH(QColor, fill);
        QGraphicsScene scene;
        GraphicsItem *item = makeItem(scene, type, true);
        QCOMPARE(paintedCentre(*item), QColor(Qt::green));
        hover(scene, item, QEvent::GraphicsSceneHoverEnter);
        QVERIFY(item->hovered());
        QCOMPARE(item->label()->isVisible(), labelShown);
        QVERIFY(item->grabber(2));
        QCOMPARE(item->grabber(2)->boundingRect(), QRectF(0, 0, handle, handle));
        // Handle 2 sits at the bottom right, 5 short of the 50 by 50 size, whatever the handle
        // size. Handle 0 is at the top left and handle 3 at the bottom left.
        QCOMPARE(item->grabber(2)->pos(), QPointF(45, 45));
        QCOMPARE(item->grabber(0)->pos(), QPointF(1, 2));
        QCOMPARE(item->grabber(3)->pos(), QPointF(1, 46));
        QCOMPARE(paintedCentre(*item), fill);
        hover(scene, item, QEvent::GraphicsSceneHoverLeave);
        QVERIFY(!item->hovered());
        // Leaving drops the handles, so a grabber pointer must not be kept past this event.
        QVERIFY(!item->grabber(2));
        QVERIFY(!item->label()->isVisible());
    }

    void resizeByTheCornerHandle()
    {
        QGraphicsScene scene;
        GraphicsItem *item = makeItem(scene, QStringLiteral("item"), true);
        item->setText(QStringLiteral("Sto"));
        // Created after setText(), so the count below covers the mouse events alone.
        QSignalSpy text(item, &GraphicsItem::textChanged);
        hover(scene, item, QEvent::GraphicsSceneHoverEnter);
        CornerGrabber *corner = item->grabber(2);
        QCOMPARE(corner->color(), QColor(Qt::blue));
        mouse(scene, corner, QEvent::GraphicsSceneMousePress, QPointF(3, 3));
        QCOMPARE(corner->mouseState(), 1);
        // The drag is measured from the press point: 33 - 3 = 30 and 23 - 3 = 20, so 50 by 50
        // grows to 80 by 70. The handle then moves to 5 short of the new size.
        mouse(scene, corner, QEvent::GraphicsSceneMouseMove, QPointF(33, 23));
        QCOMPARE(item->width(), 80);
        QCOMPARE(item->height(), 70);
        QCOMPARE(corner->pos(), QPointF(75, 65));
        // far past the origin: never below 20
        mouse(scene, corner, QEvent::GraphicsSceneMouseMove, QPointF(-200, -200));
        // The drag would give a negative size, so both sides stop at the minimum of 20.
        QCOMPARE(item->width(), 20);
        QCOMPARE(item->height(), 20);
        mouse(scene, corner, QEvent::GraphicsSceneMouseRelease, QPointF(0, 0));
        QCOMPARE(corner->mouseState(), 0);
        // One press, two moves and one release make four.
        QCOMPARE(text.count(), 4); // the label is laid out after every event
        QCOMPARE(item->label()->textWidth(), 17.0);
    }

    void outsideDesignerNothingEdits()
    {
        QGraphicsScene scene;
        GraphicsItem *item = makeItem(scene, QStringLiteral("item"), false);
        hover(scene, item, QEvent::GraphicsSceneHoverEnter);
        CornerGrabber *corner = item->grabber(2);
        // Handles are still created outside designer mode, but they are transparent and dragging
        // them has no effect.
        QCOMPARE(corner->color(), QColor(Qt::transparent));
        QCOMPARE(item->grabber(0)->color(), QColor(Qt::transparent));
        mouse(scene, corner, QEvent::GraphicsSceneMousePress, QPointF(3, 3));
        mouse(scene, corner, QEvent::GraphicsSceneMouseMove, QPointF(33, 33));
        QCOMPARE(item->width(), 50);
        wheel(scene, item, 120, Qt::ControlModifier);
        wheel(scene, item, 120, Qt::NoModifier);
        QCOMPARE(item->scale(), 1.0);
        // Both wheel paths are covered: with Ctrl for the scale, without it for the rotation.
        QCOMPARE(item->rotation(), 0.0);
        QGraphicsSceneMouseEvent twice(QEvent::GraphicsSceneMouseDoubleClick);
        scene.sendEvent(item, &twice);
        QVERIFY(!(item->label()->textInteractionFlags() & Qt::TextEditable));
    }

    void wheelScalesAndRotatesObjects()
    {
        QGraphicsScene scene;
        GraphicsItem *item = makeItem(scene, QStringLiteral("item"), true);
        wheel(scene, item, 120, Qt::ControlModifier);
        QCOMPARE(item->scale(), 1.05);
        // The origin is the centre of the 50 by 50 item, so scaling and rotating do not shift it
        // sideways.
        QCOMPARE(item->transformOriginPoint(), QPointF(25, 25));
        wheel(scene, item, -120, Qt::ControlModifier);
        QCOMPARE(item->scale(), 1.0);
        wheel(scene, item, 120, Qt::NoModifier);
        // The angle is the wheel delta divided by 8: 120 / 8 = 15. The next step takes off 7 and
        // leaves 8.
        QCOMPARE(item->rotation(), 15.0);
        wheel(scene, item, -60, Qt::NoModifier);
        QCOMPARE(item->rotation(), 8.0); // -60 / 8 truncates to -7
        // An area ignores the wheel even in designer mode.
        GraphicsItem *area = makeItem(scene, QStringLiteral("parent"), true);
        wheel(scene, area, 120, Qt::ControlModifier);
        QCOMPARE(area->scale(), 1.0);

        QGraphicsSceneMouseEvent twice(QEvent::GraphicsSceneMouseDoubleClick);
        scene.sendEvent(item, &twice);
        QVERIFY(item->label()->textInteractionFlags() & Qt::TextEditable);
    }

    void pressAndContextMenuSignal()
    {
        QGraphicsScene scene;
        GraphicsItem *item = makeItem(scene, QStringLiteral("item"), true);
        QSignalSpy selected(item, &GraphicsItem::selected);
        QSignalSpy menu(item, &GraphicsItem::contextMenuRequest);
        mouse(scene, item, QEvent::GraphicsSceneMousePress, QPointF(10, 10));
        QCOMPARE(selected.count(), 1);
        QGraphicsSceneContextMenuEvent context(QEvent::GraphicsSceneContextMenu);
        scene.sendEvent(item, &context);
        QCOMPARE(menu.count(), 1);
        // The signal carries the item itself, so one receiver can serve many items.
        QCOMPARE(menu.first().first().value<GraphicsItem *>(), item);
    }

    void pictureFollowsTheSize()
    {
        // Must exist before the picture is saved and loaded, because the item is given a bare file
        // name.
        TempWorkDir dir;
        QImage png(10, 10, QImage::Format_ARGB32);
        png.fill(Qt::blue);
        QVERIFY(png.save(dir.filePath("sto.png")));
        GraphicsItem item;
        item.setWidth(40);
        item.setImage(QStringLiteral("sto.png")); // relative to the working folder
        QVERIFY(item.picture());
        // The 10 by 10 picture is stretched to the item's 40 by 50 without keeping its
        // proportions.
        QCOMPARE(item.picture()->pixmap().size(), QSize(40, 50));
        // The negative value puts the picture below sibling items that have the default z value of
        // 0.
        QCOMPARE(item.picture()->zValue(), -1.0);
        item.setImage(QStringLiteral("sto.png"));
        int pictures = 0;
        // The children can be of other kinds too, so the cast picks out the pixmap items.
        for (QGraphicsItem *child : item.childItems())
            pictures += dynamic_cast<QGraphicsPixmapItem *>(child) ? 1 : 0;
        QCOMPARE(pictures, 1); // a new picture replaces the old one
        item.setImage(QStringLiteral("missing.png"));
        QCOMPARE(item.image(), QStringLiteral("missing.png"));
        // The picture item still exists after a failed load. It has an empty pixmap, and the item
        // keeps the name it was given.
        QVERIFY(item.picture()->pixmap().isNull());
    }

    void itemDialogShowsAndFills()
    {
        GraphicsItem item;
        item.setObjectName(QStringLiteral("Terasa"));
        item.setItemShape(QStringLiteral("elipse"));
        item.setWidth(120);
        item.setHeight(80);
        GraphicsItemForm form;
        form.setGraphicsItem(&item);
        QCOMPARE(form.graphicsItem(), &item);
        QCOMPARE(form.windowTitle(), QStringLiteral("Izaberi"));
        QCOMPARE(form.size(), QSize(270, 220));
        auto *shape = form.findChild<QComboBox *>("shape");
        auto *w = form.findChild<QLineEdit *>("w");
        auto *h = form.findChild<QLineEdit *>("h");
        auto *imageButton = form.findChild<QPushButton *>("imgButton");
        // The item stores "elipse" while the list shows "elipsa", so the form translates in both
        // directions. The check after fill() confirms that the stored spelling survives.
        QCOMPARE(shape->currentText(), QStringLiteral("elipsa"));
        QCOMPARE(w->text(), QStringLiteral("120"));
        QCOMPARE(h->text(), QStringLiteral("80"));
        QCOMPARE(imageButton->text(), QStringLiteral("Ucitaj"));
        QVERIFY(w->validator() && h->validator());
        h->clear();
        form.fill();
        QCOMPARE(item.width(), 120);
        // An empty field falls back to 50 instead of keeping the earlier height of 80.
        QCOMPARE(item.height(), 50);
        QCOMPARE(item.itemShape(), QStringLiteral("elipse"));
        // The text was never set on this item: fill() leaves it equal to the object name.
        QCOMPARE(item.text(), QStringLiteral("Terasa"));
        QVERIFY(!item.picture()); // no picture chosen: none made

        shape->setCurrentIndex(0);
        form.fill();
        QCOMPARE(item.itemShape(), QStringLiteral("rectangle"));

        LogCapture log;
        GraphicsItemForm empty;
        empty.setObjectName(QStringLiteral("forma"));
        empty.setGraphicsItem(nullptr);
        QVERIFY(log.contains(QtCriticalMsg, "Nije postavljen GraphicsItem"));
        // No check follows: the test passes if fill() copes with having no item.
        empty.fill();
    }

    void itemDialogPicture()
    {
        TempWorkDir dir;
        QVERIFY(QDir().mkpath("data/selector"));
        // The space and parentheses are deliberate test input, since the path later goes inside
        // url(...) in a style sheet.
        const QString path = dir.filePath("data/selector/sto (1).png");
        QImage png(4, 4, QImage::Format_ARGB32);
        png.fill(Qt::red);
        QVERIFY(png.save(path));

        GraphicsItem item;
        item.setImage(QStringLiteral("ab")); // two characters: not shown
        GraphicsItemForm form;
        form.setGraphicsItem(&item);
        auto *imageButton = form.findChild<QPushButton *>("imgButton");
        QCOMPARE(imageButton->text(), QStringLiteral("Ucitaj"));

        // Must be set up before the click, because the file dialog is modal and the click does not
        // return until it closes. The path is captured by value.
        ModalHelper::onNextModal([path](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Otvori sliku"));
            dialog->selectFile(path);
            // accept() is protected in QFileDialog, so it is invoked by name through the
            // meta-object system.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QTest::mouseClick(imageButton, Qt::LeftButton);
        QCOMPARE(imageButton->text(), QString());
        // The chosen picture appears as the button's border image and the caption is cleared. The
        // item itself is not touched until fill().
        QCOMPARE(imageButton->styleSheet(), QStringLiteral("border-image:url(") + path + QStringLiteral(");"));
        // The dialog is left with "Izadji": the item keeps its picture.
        form.reject();
        QCOMPARE(item.image(), QStringLiteral("ab"));
        // Accepted: a path with "(" arrives whole.
        form.fill();
        QCOMPARE(item.image(), path);
        // The 4 by 4 file is stretched to the default item size of 50 by 50.
        QCOMPARE(item.picture()->pixmap().size(), QSize(50, 50));
    }
};

QTEST_MAIN(TestFloorPlan)
#include "tst_floorplan.moc"
