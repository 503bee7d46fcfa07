/*
 * Checks how GraphicsSelector reads and writes a floor plan as JSON. A plan goes from a file on
 * disk through the selector into GraphicsItem objects, area buttons and colours, and the tests
 * compare those with the values in planText. One test also runs the other way: it saves a loaded
 * plan, lets python parse the result and then loads it again. File names are mostly relative to
 * the current directory, so a TempWorkDir is created before any file is touched. Each test builds
 * its own selector.
 */
#include "DialogAnswerer.h"
#include "GraphicsItem.h"
#include "GraphicsSelector.h"
#include "LogCapture.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Two areas (ids 4 and 9) with three objects (12, 13 and 7), so a full read gives five ids.
// Several values are edge cases: the one-character image, the rotation of 22.5, the missing scale,
// shape and image, and colours with and without alpha. The tests below repeat these numbers, so a
// change here has to be carried through to them.
const char planText[] = R"({
  "area": [
    { "id": 4, "name": "Sala", "shape": "rectangle", "x": 10, "y": 20, "w": 400, "h": 300,
      "scale": 1, "image": "x",
      "object": [
        { "id": 12, "name": "Sto 1", "shape": "elipse", "x": 30, "y": 40, "w": 60, "h": 50,
          "rotation": 15, "scale": 1.05, "image": "" },
        { "id": 13, "name": "Sto 2", "shape": "rectangle", "x": 100, "y": 40, "w": 60, "h": 50,
          "rotation": 22.5 }
      ] },
    { "id": 9, "name": "Terasa", "shape": "elipse", "x": 500, "y": 0, "w": 200, "h": 100,
      "object": [ { "id": 7, "name": "Sto 3", "w": 20, "h": 20, "scale": 2 } ] }
  ],
  "palette": [
    { "id": 1, "color": "#ff112233" }, { "id": 2, "color": "#80445566" },
    { "id": 3, "color": "black" }, { "id": 4, "color": "#123" }, { "id": 5, "color": "#fffafafa" },
    { "id": 9, "color": "#ffffffff" }
  ]
})";

// Creates missing parent folders first, because QFile::open() does not. The result is true only if
// the whole text was accepted, and the destructor closes the file on return, so a caller can load
// it straight away.
bool writeFile(const QString &name, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(text) == text.size();
}

// Walks the item-to-id map and returns the first item with that name, or nullptr. If a name
// repeats, the map's order decides which item comes back, so tests should look up unique names.
GraphicsItem *byName(GraphicsSelector &selector, const QString &name)
{
    const auto ids = selector.ids();
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
        if (it.key()->objectName() == name)
            return it.key();
    }
    return nullptr;
}

} // namespace

class TestFloorPlanFile : public QObject
{
    Q_OBJECT

private slots:
    void readsAPlan()
    {
        TempWorkDir dir;
        QVERIFY(writeFile("data/selector/conf.json", planText));
        GraphicsSelector selector;
        // The default name again reads nothing.
        selector.setConfigFile(QStringLiteral("data/selector/conf.json"));
        // The file already exists here, so the empty map shows that setConfigFile() with an
        // unchanged name does not load. loadConfigFile() with the same name does.
        QVERIFY(selector.ids().isEmpty());
        selector.loadConfigFile(QStringLiteral("data/selector/conf.json"));

        // Two areas plus three objects: both kinds share one map.
        QCOMPARE(selector.ids().size(), 5);
        QCOMPARE(selector.areas().size(), 2);
        QCOMPARE(selector.highestId(), 13); // object ids only
        GraphicsItem *hall = byName(selector, "Sala");
        QVERIFY(hall);
        QCOMPARE(selector.ids().value(hall), 4);
        QCOMPARE(hall->itemType(), QStringLiteral("parent"));
        QCOMPARE(hall->pos(), QPointF(10, 20));
        QCOMPARE(hall->image(), QString()); // one character: ignored
        // Areas take palette entry 4. Objects take entries 1, 2 and 3 for their normal, hovered
        // and text colours, as checked below.
        QCOMPARE(hall->color(), QColor("#123"));
        QCOMPARE(selector.areaButtons().size(), 2);
        QCOMPARE(selector.areaButtons().first()->text(), QStringLiteral("Sala"));

        GraphicsItem *one = byName(selector, "Sto 1");
        QCOMPARE(selector.ids().value(one), 12);
        QCOMPARE(one->parentItem(), hall);
        QCOMPARE(one->pos(), QPointF(30, 40));
        QCOMPARE(one->rotation(), 15.0);
        QCOMPARE(one->scale(), 1.05);
        // Half of 60 by 50, so rotation and scaling work about the middle of the object.
        QCOMPARE(one->transformOriginPoint(), QPointF(30, 25));
        QCOMPARE(one->text(), QStringLiteral("Sto 1"));
        QCOMPARE(one->itemType(), QString());
        QCOMPARE(one->color(), QColor("#ff112233"));
        QCOMPARE(one->colorHovered(), QColor("#80445566"));
        QCOMPARE(one->colorText(), QColor(Qt::black));
        GraphicsItem *two = byName(selector, "Sto 2");
        QCOMPARE(two->rotation(), 0.0); // 22.5 is not whole degrees
        QCOMPARE(two->scale(), 1.0);   // no scale: shown at its size
        QCOMPARE(byName(selector, "Terasa")->scale(), 1.0);
        // Palette entry 5 goes both to the view's brush and to backgroundColor().
        QCOMPARE(selector.view()->backgroundBrush().color(), QColor("#fffafafa"));
        QCOMPARE(selector.backgroundColor(), QColor("#fffafafa"));
        // Nothing in this test switched the designer on: it is the default and survives loading.
        QVERIFY(selector.designerOn());
        QVERIFY(one->flags() & QGraphicsItem::ItemIsMovable);
        QVERIFY(one->designer());
    }

    // A till configured without the designer keeps it off after reading.
    void configuredDesignerModeHolds()
    {
        TempWorkDir dir;
        QVERIFY(writeFile("plan.json", planText));
        GraphicsSelector selector;
        QSignalSpy spy(&selector, &GraphicsSelector::designerOnChanged);
        selector.setDesignerOn(false);
        // This name differs from the default one, so setConfigFile() reads the file itself.
        selector.setConfigFile(QStringLiteral("plan.json"));
        QVERIFY(!selector.designerOn());
        // The one signal comes from setDesignerOn(false); a second would mean that reading had
        // switched the mode.
        QCOMPARE(spy.count(), 1);
        GraphicsItem *one = byName(selector, "Sto 1");
        QVERIFY(!(one->flags() & QGraphicsItem::ItemIsMovable));
        QVERIFY(!one->designer());
        // Toggling also has to reach items that were created before it.
        selector.toggleDesigner();
        QVERIFY(one->flags() & QGraphicsItem::ItemIsMovable);
    }

    // A load replaces items and buttons even when the new file has none, while colours stay if it
    // brings no palette.
    void secondFileReplacesTheFirst()
    {
        TempWorkDir dir;
        QVERIFY(writeFile("a.json", planText));
        QVERIFY(writeFile("b.json", R"({"area":[{"id":0,"name":"Bašta","w":50,"h":50,"scale":1,
            "object":[{"id":3,"name":"S","w":5,"h":5,"scale":1}]}]})"));
        QVERIFY(writeFile("palette.json", R"({"palette":[{"id":4,"color":"#ff00ff00"}]})"));
        GraphicsSelector selector;
        selector.loadConfigFile("a.json");
        selector.loadConfigFile("b.json");
        QCOMPARE(selector.ids().size(), 2);
        QCOMPARE(selector.areaButtons().size(), 1);
        QCOMPARE(selector.areaButtons().first()->text(), QStringLiteral("Bašta"));
        // The ids in b.json reach only 3, yet the 13 from a.json stays: loading a smaller plan
        // does not lower the highest id.
        QCOMPARE(selector.highestId(), 13);
        QCOMPARE(selector.zoneColor(), QColor("#123")); // no palette: colours kept
        // A file without "area" is still a valid plan with no items, so the two items from b.json
        // go.
        selector.loadConfigFile("palette.json");
        QVERIFY(selector.ids().isEmpty());
        QVERIFY(selector.areaButtons().isEmpty());
        QCOMPARE(selector.zoneColor(), QColor("#ff00ff00"));
        selector.loadConfigFile("missing.json");
        QVERIFY(selector.ids().isEmpty());
        LogCapture log;
        QVERIFY(writeFile("bad.json", "{ not json"));
        selector.loadConfigFile("bad.json");
        QVERIFY(log.contains(QtWarningMsg, "bad.json"));
    }

    // Written by the selector, read by python: items, ids, colours and scale.
    void writesWhatPythonReads()
    {
        TempWorkDir dir;
        QVERIFY(writeFile("data/selector/conf.json", planText));
        // An empty file is enough, since only the path is compared and not the picture.
        QVERIFY(writeFile("data/selector/sto.png", QByteArray()));
        GraphicsSelector selector;
        selector.loadConfigFile("data/selector/conf.json");
        GraphicsItem *one = byName(selector, "Sto 1");
        // Set as an absolute path, but expected in the saved plan relative to the current
        // directory, as data/selector/sto.png.
        one->setImage(QDir::current().absoluteFilePath("data/selector/sto.png"));
        // Positions are saved as whole numbers cut towards zero: 30.9 becomes 30 and -4.7 becomes
        // -4, where rounding would give 31 and -5.
        one->setPos(30.9, -4.7);
        selector.saveConfigFile("data/selector/out.json");

        // Keys are read with [] and not get(), so a missing one raises KeyError and the exit code
        // is no longer 0. Objects are sorted by id, the first element of each row, which keeps
        // their order in the file out of the comparison. Areas stay in file order, because their
        // new ids depend on it.
        static const char script[] = R"PY(
import json, sys
plan = json.load(open(sys.argv[1], encoding="utf-8"))
out = {"palette": [[p["id"], p["color"]] for p in plan["palette"]], "areas": []}
for a in plan["area"]:
    out["areas"].append({"id": a["id"], "name": a["name"], "x": a["x"], "y": a["y"], "w": a["w"], "h": a["h"],
        "scale": a["scale"], "shape": a["shape"], "image": a["image"],
        "objects": sorted([[o["id"], o["name"], o["x"], o["y"], o["w"], o["h"], o["rotation"], o["scale"], o["shape"], o["image"]]
                           for o in a["object"]])})
print(json.dumps(out))
)PY";
        // Starts at a failing value, so a run that leaves it unset cannot pass for 0.
        int code = -1;
        const QByteArray out = TestEnv::run(TestEnv::python(), {"-c", script, "data/selector/out.json"}, {}, &code);
        QCOMPARE(code, 0);
        const QJsonObject plan = QJsonDocument::fromJson(out).object();
        // Colours are written as #aarrggbb whatever form they were read in: "black" becomes
        // #ff000000 and "#123" becomes #ff112233. The order, with id 2 ahead of 1, is part of the
        // check, and entry 9 from the input is not written back.
        QCOMPARE(plan.value("palette").toArray(),
                 QJsonDocument::fromJson(R"([[2,"#80445566"],[1,"#ff112233"],[3,"#ff000000"],[4,"#ff112233"],[5,"#fffafafa"]])").array());
        const QJsonArray areas = plan.value("areas").toArray();
        QCOMPARE(areas.size(), 2);
        const QJsonObject hall = areas.at(0).toObject();
        QCOMPARE(hall.value("id").toInt(), 0); // renumbered in list order
        QCOMPARE(hall.value("name").toString(), QStringLiteral("Sala"));
        QCOMPARE(hall.value("x").toInt(), 10);
        QCOMPARE(hall.value("w").toInt(), 400);
        QCOMPARE(hall.value("shape").toString(), QStringLiteral("rectangle"));
        // Object ids survive saving, unlike area ids. For "Sto 2" the unusable rotation comes out
        // as 0, the absent scale as 1 and the absent image as an empty string.
        QCOMPARE(hall.value("objects").toArray(), QJsonDocument::fromJson(R"([
            [12,"Sto 1",30,-4,60,50,15,1.05,"elipse","data/selector/sto.png"],
            [13,"Sto 2",100,40,60,50,0,1,"rectangle",""]])").array());
        const QJsonObject terrace = areas.at(1).toObject();
        QCOMPARE(terrace.value("id").toInt(), 1);
        QCOMPARE(terrace.value("scale").toDouble(), 1.0);
        // Index 7 of a row is the scale, after id, name, x, y, w, h and rotation.
        QCOMPARE(terrace.value("objects").toArray().at(0).toArray().at(7).toDouble(), 2.0);

        // and it reads back into the same plan
        GraphicsSelector again;
        again.loadConfigFile("data/selector/out.json");
        QCOMPARE(again.ids().size(), 5);
        QCOMPARE(again.ids().value(byName(again, "Sto 1")), 12);
        QCOMPARE(byName(again, "Sto 1")->scale(), 1.05);
    }

    // Covers two ways a save can fail: an empty name is only logged, while a missing folder is
    // reported in a message box.
    void failedWritesKeepThePlan()
    {
        TempWorkDir dir;
        GraphicsSelector selector;
        LogCapture log;
        selector.saveConfigFile(QString());
        QVERIFY(log.contains(QtCriticalMsg, "fileName prazan, nije sacuvano"));
        // No folder data/selector: a message box, nothing created.
        DialogAnswerer::instance()->answer(QString(), QStringLiteral("Ok"));
        // The answer has to be queued before this call, because save() opens the box itself.
        // pending() back at 0 then shows that the box did appear.
        selector.save();
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QVERIFY(!QFile::exists("data/selector/conf.json"));
        QVERIFY(!QDir("data").exists());
    }
};

// Q_OBJECT inside a .cpp file needs the generated .moc included after the class, or the test does
// not link.
QTEST_MAIN(TestFloorPlanFile)
#include "tst_floorplanfile.moc"
