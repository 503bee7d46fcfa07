/*
 * Drives GraphicsSelector as a user would: mouse presses, context menus, the wheel, the colour
 * window and the dialogs. Events are built by hand and sent straight to the scene, the selector or
 * an item. Menus are built through createContextMenu() or caught as popups, and then their actions
 * are triggered. Dialogs block the call that opens them, so each answer is registered with
 * ModalHelper or DialogAnswerer before the step that needs it. Plans are either loaded from a
 * small JSON file or built up through the menus.
 */
#include "DialogAnswerer.h"
#include "GraphicsItem.h"
#include "GraphicsItemForm.h"
#include "GraphicsSelector.h"
#include "ModalHelper.h"
#include "Object.h"
#include "TempWorkDir.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

namespace {

// The object covers 50 to 110 in both directions inside a 400 by 300 area. So (70, 70) hits the
// object and the area below it, (300, 250) the area alone, and (1000, 1000) neither.
const char planText[] = R"({"area":[{"id":1,"name":"Sala","shape":"rectangle","x":0,"y":0,"w":400,"h":300,"scale":1,
  "object":[{"id":5,"name":"Sto","shape":"rectangle","x":50,"y":50,"w":60,"h":60,"scale":1}]}]})";

// Sends a press and its release to the scene without going through the view. The release matters:
// it ends the scene's mouse grab, which would otherwise draw the next press to the same item. Its
// buttons() stays empty, as no button is held any more.
void pressScene(QGraphicsScene *scene, QPointF at, Qt::MouseButton button)
{
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(at);
    press.setButton(button);
    press.setButtons(button);
    QApplication::sendEvent(scene, &press);
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setScenePos(at);
    release.setButton(button);
    QApplication::sendEvent(scene, &release);
}

// Returns the first item with this name or nullptr. With repeated names the result depends on the
// map's order, which objectNamedLikeAnAreaTakesItsButton() has to allow for.
GraphicsItem *byName(GraphicsSelector &selector, const QString &name)
{
    const auto ids = selector.ids();
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
        if (it.key()->objectName() == name)
            return it.key();
    }
    return nullptr;
}

// Fills in the item dialog that the next action opens.
void answerItemForm(const QString &name, bool accept)
{
    // The handler runs after this function has returned, so it captures by value.
    ModalHelper::onNextModal([name, accept](QWidget *widget) {
        auto *form = qobject_cast<GraphicsItemForm *>(widget);
        if (!form) {
            // An unexpected dialog is rejected so that the test fails on its checks and does not
            // hang in the dialog.
            qWarning() << "not the item dialog" << widget;
            if (auto *dialog = qobject_cast<QDialog *>(widget))
                dialog->reject();
            return;
        }
        form->findChild<QLineEdit *>("name")->setText(name);
        if (accept)
            form->accept();
        else
            form->reject();
    });
}

// Compares the exact text, trailing spaces included: "Dodaj objekat" in an item's menu does not
// match "Dodaj objekat " in the background menu. Returns nullptr when there is no such entry.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestGraphicsSelector : public QObject
{
    Q_OBJECT

private slots:
    // Builds the selector from its class name alone. newInstance() finds only constructors marked
    // Q_INVOKABLE, so both the one without arguments and the one taking a parent have to keep that
    // mark.
    void createdByClassName()
    {
        Object::registerClass(&GraphicsSelector::staticMetaObject);
        const QMetaObject *meta = Object::metaObjectOfClass(QStringLiteral("GraphicsSelector"));
        QVERIFY(meta);
        QScopedPointer<QObject> made(meta->newInstance());
        auto *selector = qobject_cast<GraphicsSelector *>(made.data());
        QVERIFY(selector);
        QCOMPARE(selector->objectName(), QStringLiteral("GraphicsSelector"));
        QCOMPARE(selector->windowTitle(), QStringLiteral("Konfiguracija"));
        QCOMPARE(selector->configFile(), QStringLiteral("data/selector/conf.json"));
        QVERIFY(selector->designerOn());
        QCOMPARE(selector->scene()->objectName(), QStringLiteral("Scena"));
        QCOMPARE(selector->view()->objectName(), QStringLiteral("graphicsView"));
        // Declared before child so that child is destroyed first. The other way round the parent
        // would delete the widget and the scoped pointer would delete it again.
        QWidget parent;
        QScopedPointer<QObject> child(meta->newInstance(Q_ARG(QWidget *, &parent)));
        QCOMPARE(qobject_cast<QWidget *>(child.data())->parentWidget(), &parent);
    }

    // With the designer on, a press stops at the object. With it off, the press goes on to the
    // area below, so two ids arrive, the topmost item's first.
    void pressesReportIds_data()
    {
        QTest::addColumn<bool>("designer");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("designer: the object only") << true << QList<int>{5};
        QTest::newRow("locked: object, then its area") << false << QList<int>{5, 1};
    }

    void pressesReportIds()
    {
        QFETCH(bool, designer);
        QFETCH(QList<int>, ids);
        TempWorkDir dir;
        QFile file("plan.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(planText);
        // Closing flushes the buffered text; the selector would otherwise read an empty or partial
        // file.
        file.close();
        GraphicsSelector selector;
        selector.setDesignerOn(designer);
        selector.loadConfigFile("plan.json");
        QSignalSpy spy(&selector, &GraphicsSelector::objectSelected);
        pressScene(selector.scene(), QPointF(70, 70), Qt::LeftButton);
        QList<int> got;
        for (const QList<QVariant> &call : spy)
            got << call.first().toInt();
        QCOMPARE(got, ids);
        spy.clear();
        // Only the area lies here, so both rows expect exactly one id.
        pressScene(selector.scene(), QPointF(300, 250), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), 1);
        // the press on the background switched dragging on, the release off
        QCOMPARE(selector.view()->dragMode(), QGraphicsView::NoDrag);
    }

    // Walks one plan through its whole life, so each step relies on the items left by the one
    // before. Ids are given out in order of creation: area 1, table 2, chair 3.
    void createsEditsAndDeletesItems()
    {
        GraphicsSelector selector;
        selector.resize(800, 600);
        selector.show();
        // The new area takes its size from the view, which has its final size only once the window
        // is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&selector));

        // A new area: as large as the view, fitted at once.
        answerItemForm(QStringLiteral("Sala"), true);
        QScopedPointer<QMenu> empty(selector.createContextMenu(nullptr));
        QCOMPARE(empty->actions().size(), 1);
        // trigger() returns only after the item dialog has closed, so the checks can follow
        // directly.
        empty->actions().first()->trigger();
        QCOMPARE(selector.areas().size(), 1);
        GraphicsItem *hall = selector.areas().first();
        QCOMPARE(hall->objectName(), QStringLiteral("Sala"));
        QCOMPARE(hall->itemType(), QStringLiteral("parent"));
        QCOMPARE(QSize(hall->width(), hall->height()), selector.view()->size());
        QCOMPARE(selector.ids().value(hall), 1);
        QCOMPARE(selector.areaButtons().size(), 1);
        QCOMPARE(hall->color(), selector.zoneColor());
        // Fitting the area changes the view's transform. The second condition allows for a
        // viewport as large as the view, where the fit may come to a scale of exactly 1.
        QVERIFY(!selector.view()->transform().isIdentity() || selector.view()->size() == selector.view()->viewport()->size());

        // An object where the menu was opened, inside the area.
        pressScene(selector.scene(), QPointF(120, 90), Qt::RightButton);
        QCOMPARE(selector.lastRightClick(), QPoint(120, 90));
        QScopedPointer<QMenu> areaMenu(selector.createContextMenu(hall));
        QCOMPARE(areaMenu->actions().size(), 3);
        QCOMPARE(areaMenu->actions().at(0)->text(), QStringLiteral("Sala"));
        answerItemForm(QStringLiteral("Sto 1"), true);
        menuAction(areaMenu.data(), "Dodaj objekat")->trigger();
        GraphicsItem *table = byName(selector, "Sto 1");
        QVERIFY(table);
        QCOMPARE(table->parentItem(), hall);
        QCOMPARE(table->scenePos(), QPointF(120, 90));
        // A new object gets a tenth of its parent area's width.
        QCOMPARE(table->width(), hall->width() / 10);
        QCOMPARE(table->itemType(), QStringLiteral("item"));
        QCOMPARE(selector.ids().value(table), 2);
        QCOMPARE(table->color(), selector.tableColor());

        // A cancelled dialog creates nothing.
        answerItemForm(QStringLiteral("Ne"), false);
        menuAction(areaMenu.data(), "Dodaj objekat")->trigger();
        // Still the area and the first table. The children are counted as well, because an item
        // could be left in the scene without an id.
        QCOMPARE(selector.ids().size(), 2);
        int objects = 0;
        // QGraphicsItem is not a QObject, so qobject_cast cannot be used here; dynamic_cast also
        // skips children of other kinds.
        for (QGraphicsItem *child : hall->childItems())
            objects += dynamic_cast<GraphicsItem *>(child) ? 1 : 0;
        QCOMPARE(objects, 1);

        // An object inside the object: two levels below the area.
        QScopedPointer<QMenu> tableMenu(selector.createContextMenu(table));
        answerItemForm(QStringLiteral("Stolica"), true);
        menuAction(tableMenu.data(), "Dodaj objekat")->trigger();
        GraphicsItem *chair = byName(selector, "Stolica");
        QVERIFY(chair);
        QCOMPARE(selector.ids().value(chair), 3);

        // Renaming through the first entry.
        answerItemForm(QStringLiteral("Sto A"), true);
        // Taken by position, because the text of this entry is the item's name and is about to
        // change.
        tableMenu->actions().at(0)->trigger();
        QCOMPARE(table->objectName(), QStringLiteral("Sto A"));
        QCOMPARE(table->text(), QStringLiteral("Sto A"));

        // "No" keeps everything.
        QScopedPointer<QMenu> again(selector.createContextMenu(hall));
        DialogAnswerer::instance()->answer(QString(), QStringLiteral("No"));
        menuAction(again.data(), "Izbrisi")->trigger();
        // Area, table and chair are all still there.
        QCOMPARE(selector.ids().size(), 3);

        // Deleting the area takes every id below it, however deep.
        DialogAnswerer::instance()->answer(QString(), QStringLiteral("Yes"));
        menuAction(again.data(), "Izbrisi")->trigger();
        QVERIFY(selector.ids().isEmpty());
        QVERIFY(selector.areas().isEmpty());
        // Ids, areas and scene items are gone as soon as trigger() returns; the button is checked
        // only after the next step.
        QCOMPARE(selector.scene()->items().size(), 0);
        // The button is removed through a deferred delete. No event loop runs between these lines,
        // so the delete has to be delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(selector.areaButtons().isEmpty());
        QVERIFY(selector.ids().isEmpty());

        // A deletion from an item's own signal finds no item: nothing goes.
        answerItemForm(QStringLiteral("Bašta"), true);
        QScopedPointer<QMenu> fresh(selector.createContextMenu(nullptr));
        fresh->actions().first()->trigger();
        GraphicsItem *garden = selector.areas().first();
        DialogAnswerer::instance()->answer(QString(), QStringLiteral("Yes"));
        // Called directly and not through a menu, so the selector has no item to act on and the
        // area stays.
        garden->on_actionDelete_triggered();
        QCOMPARE(selector.areas().size(), 1);
    }

    // Buttons are matched by name. Deleting the object "Terasa" therefore removes the button of
    // the area "Terasa", while both areas stay in the plan.
    void objectNamedLikeAnAreaTakesItsButton()
    {
        TempWorkDir dir;
        QFile file("plan.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"area":[{"id":1,"name":"Sala","w":400,"h":300,"scale":1,
            "object":[{"id":5,"name":"Terasa","w":60,"h":60,"scale":1}]},
            {"id":2,"name":"Terasa","w":100,"h":100,"scale":1}]})");
        file.close();
        GraphicsSelector selector;
        selector.loadConfigFile("plan.json");
        QCOMPARE(selector.areaButtons().size(), 2);
        GraphicsItem *object = byName(selector, "Terasa");
        // byName() may return the area or the object. If it is the area, the object is taken from
        // the children of "Sala", where it is the last one.
        if (object->itemType() == QLatin1String("parent"))
            object = static_cast<GraphicsItem *>(byName(selector, "Sala")->childItems().last());
        QScopedPointer<QMenu> menu(selector.createContextMenu(object));
        DialogAnswerer::instance()->answer(QString(), QStringLiteral("Yes"));
        menuAction(menu.data(), "Izbrisi")->trigger();
        // Delivers the button's deferred delete before the buttons are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(selector.areaButtons().size(), 1);
        QCOMPARE(selector.areaButtons().first()->text(), QStringLiteral("Sala"));
        QCOMPARE(selector.areas().size(), 2);
    }

    void contextMenuFollowsWhatIsUnderTheMouse()
    {
        TempWorkDir dir;
        QFile file("plan.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(planText);
        file.close();
        GraphicsSelector selector;
        selector.loadConfigFile("plan.json");
        QStringList seen;
        // Notes the texts and closes the popup, so that it does not stay open over the next event.
        // seen is captured by reference and outlives both uses.
        auto readMenu = [&seen](QWidget *popup) {
            for (QAction *action : popup->actions())
                seen << action->text();
            popup->close();
        };
        ModalHelper::onNextPopup(readMenu);
        QGraphicsSceneContextMenuEvent background(QEvent::GraphicsSceneContextMenu);
        background.setScenePos(QPointF(1000, 1000));
        QApplication::sendEvent(selector.scene(), &background);
        QCOMPARE(seen, QStringList{"Dodaj objekat "});
        seen.clear();
        ModalHelper::onNextPopup(readMenu);
        QGraphicsSceneContextMenuEvent overTable(QEvent::GraphicsSceneContextMenu);
        overTable.setScenePos(QPointF(70, 70));
        QApplication::sendEvent(selector.scene(), &overTable);
        // The extra parentheses keep the commas in the braces from being read as further macro
        // arguments.
        QCOMPARE(seen, (QStringList{"Sto", "Dodaj objekat", "Izbrisi"}));
        // only the object's menu: the area under it stays quiet
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

    // One wheel step of 120 scales the view by 1.1 and a step back undoes it. While an item is
    // hovered the wheel leaves the view alone.
    void wheelZoomsUnlessAnItemIsHovered()
    {
        TempWorkDir dir;
        QFile file("plan.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(planText);
        file.close();
        GraphicsSelector selector;
        selector.loadConfigFile("plan.json");
        auto turn = [&selector](int delta) {
            QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            // Sent to the selector and not to its view, so the selector's own wheel handling is
            // what is tested.
            QApplication::sendEvent(&selector, &event);
        };
        turn(120);
        QCOMPARE(selector.view()->transform().m11(), 1.1);
        turn(-120);
        // Going up and down by 1.1 may leave a rounding error, so the scale is compared with a
        // tolerance.
        QVERIFY(qFuzzyCompare(selector.view()->transform().m11(), 1.0));
        GraphicsItem *table = byName(selector, "Sto");
        QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
        // The hover event goes straight to the item; no mouse has to move. No leave event follows,
        // so the table still counts as hovered at the next turn.
        selector.scene()->sendEvent(table, &enter);
        turn(120);
        QVERIFY(qFuzzyCompare(selector.view()->transform().m11(), 1.0));
        // Has no check of its own: it only has to run with a loaded plan.
        selector.actionShowAll();
    }

    // The window holds the chosen colours in the Button role of its buttons' palettes, and saving
    // reads them from there. Buttons 0 to 4 stand for background, area, object, hovered object and
    // text; 5 leaves and 6 saves.
    void colourWindow()
    {
        TempWorkDir dir;
        QFile file("plan.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(planText);
        file.close();
        GraphicsSelector selector;
        selector.loadConfigFile("plan.json");
        // Before any colours are applied the view keeps its own background.
        GraphicsSelector fresh;
        QCOMPARE(fresh.view()->backgroundBrush().style(), Qt::NoBrush);

        selector.colorPicker();
        QWidget *first = selector.colorWindow();
        selector.colorPicker();
        QWidget *second = selector.colorWindow();
        // A second call builds a new window and leaves the first one alive, so the test deletes
        // that one at the end.
        QVERIFY(first != second);
        QCOMPARE(second->windowTitle(), QStringLiteral("Podesavanje boja"));
        const QList<QPushButton *> buttons = selector.colorButtons();
        QCOMPARE(buttons.size(), 7);
        const QList<QColor> colours = {Qt::yellow, Qt::cyan, Qt::magenta, Qt::darkRed, Qt::darkBlue};
        // Sets the colours on the buttons directly, which avoids a colour dialog for each of the
        // five.
        for (int i = 0; i < 5; ++i) {
            QPalette palette = buttons.at(i)->palette();
            palette.setColor(QPalette::Button, colours.at(i));
            buttons.at(i)->setPalette(palette);
        }
        // A cancelled colour dialog changes nothing and brings the window back.
        DialogAnswerer::instance()->answer(QString(), QStringLiteral("Cancel"));
        // Opens the colour dialog, which takes the queued "Cancel"; the yellow set above has to
        // survive.
        buttons.at(0)->click();
        QCOMPARE(buttons.at(0)->palette().color(QPalette::Button), QColor(Qt::yellow));
        QVERIFY(second->isVisible());
        // Saving leaves the window open, so button 5 can still be clicked afterwards.
        buttons.at(6)->click(); // "Snimi"
        QCOMPARE(selector.view()->backgroundBrush().color(), QColor(Qt::yellow));
        QCOMPARE(byName(selector, "Sala")->color(), QColor(Qt::cyan));
        QCOMPARE(byName(selector, "Sto")->color(), QColor(Qt::magenta));
        QCOMPARE(byName(selector, "Sto")->colorHovered(), QColor(Qt::darkRed));
        QCOMPARE(byName(selector, "Sala")->colorText(), QColor(Qt::darkBlue));
        buttons.at(5)->click(); // "Izadji"
        QVERIFY(!second->isVisible());
        delete first;
    }

    void saveAsAppendsJson()
    {
        TempWorkDir dir;
        // The target folder has to exist before the dialog selects a file in it.
        QVERIFY(QDir().mkpath("data/selector"));
        GraphicsSelector selector;
        const QString target = dir.filePath("data/selector/nova");
        ModalHelper::onNextModal([target](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (!dialog)
                return;
            dialog->selectFile(target);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        selector.saveAs();
        QVERIFY(QFile::exists(target + ".json"));
        // Saving under another name writes a copy; the selector goes on using its own
        // configuration file.
        QCOMPARE(selector.configFile(), QStringLiteral("data/selector/conf.json"));
    }
};

QTEST_MAIN(TestGraphicsSelector)
#include "tst_graphicsselector.moc"
