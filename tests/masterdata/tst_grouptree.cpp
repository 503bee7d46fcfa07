// The group tree: built from the link models, shown as a tree, walked by
// the membership tests, safe against cycles in server data, and rebuilt on
// the model's own thread when the synchronisation runs elsewhere.
#include "Collection.h"
#include "CollectionGraphModel.h"
#include "CollectionItemModel.h"
#include "CollectionModel.h"
#include "ItemGraphModel.h"
#include "ItemModel.h"
#include "LogCapture.h"
#include "MasterDataResources.h"
#include "MasterFixture.h"
#include "TempWorkDir.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QImage>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

namespace {

// What the point-of-sale core does with the group models: it obtains them
// in its order, keeps a group-to-group link model of its own, and its
// `load` reloads the links and the groups and rebuilds the tree.
class FakeCore : public QObject
{
public:
    FakeCore()
    {
        groups = CollectionModel::instance();
        links = new CollectionGraphModel(this);
        groups->setGraphModel(links);
        ItemModel::instance();
        ItemGraphModel::instance();
        CollectionItemModel::instance();
    }
    void load()
    {
        links->load();
        groups->load();
        groups->loadTree();
    }

    CollectionModel *groups = nullptr;
    CollectionGraphModel *links = nullptr;
};

Collection *group(int id)
{
    return static_cast<Collection *>(CollectionModel::instance()->rowsById.value(id));
}

Item *item(int id)
{
    return static_cast<Item *>(ItemModel::instance()->rowsById.value(id));
}

QStringList names(const QList<Collection *> &groups)
{
    QStringList list;
    for (const Collection *g : groups)
        list << g->name();
    return list;
}

QImage imageOf(const QVariant &decoration)
{
    return decoration.value<QIcon>().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Groups: A(-1) at the top with B(-2) and C(-3) below it, D(-4) beside A,
// E(-5) empty under D. Items 1, 2 in A; 3, 4, 5 in B; 6..9 in C; 10 at the
// top (no group).
const char *shop = "INSERT INTO item (id, type_id, name) VALUES (-1, 0, 'A'), (-2, 0, 'B'), (-3, 0, 'C'), "
                   "(-4, 0, 'D'), (-5, 0, 'E');"
                   "INSERT INTO item (id, type_id, name, price) VALUES (1, 1, 'i1', 1), (2, 1, 'i2', 1), "
                   "(3, 1, 'i3', 1), (4, 1, 'i4', 1), (5, 1, 'i5', 1), (6, 1, 'i6', 1), (7, 1, 'i7', 1), "
                   "(8, 1, 'i8', 1), (9, 1, 'i9', 1), (10, 1, 'i10', 1);"
                   "INSERT INTO item_graph (id, layer, parent_id, child_id, weight) VALUES "
                   "(1, 'collection', NULL, -1, 0), (2, 'collection', -1, -2, 0), (3, 'collection', -1, -3, 0), "
                   "(4, 'collection', NULL, -4, 0), (5, 'collection', -4, -5, 0), "
                   "(11, 'collection', -1, 1, 1), (12, 'collection', -1, 2, 1), (13, 'collection', -2, 3, 1), "
                   "(14, 'collection', -2, 4, 1), (15, 'collection', -2, 5, 1), (16, 'collection', -3, 6, 1), "
                   "(17, 'collection', -3, 7, 1), (18, 'collection', -3, 8, 1), (19, 'collection', -3, 9, 1), "
                   "(20, 'collection', NULL, 10, 1)";

} // namespace

class TestGroupTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MasterDataResources::ensure(); }

    void treeShape()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(shop));
        FakeCore core;
        CollectionModel *model = core.groups;
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->rowCount(), 0); // no tree before the first rebuild
        core.load();

        QCOMPARE(model->rowCount(), 2);
        const QModelIndex a = model->index(0, 0);
        QCOMPARE(a.data().toString(), QStringLiteral("A (9)"));
        QCOMPARE(model->rowCount(a), 2);
        QCOMPARE(model->rowCount(model->index(0, 1)), 0);
        const QModelIndex b = model->index(0, 0, a);
        QCOMPARE(b.data().toString(), QStringLiteral("B (3)"));
        QCOMPARE(model->parent(b), a);
        QVERIFY(!model->parent(a).isValid());
        QCOMPARE(model->index(0, 3, a).data().toInt(), 3);
        QCOMPARE(model->index(0, 1, a).data().toInt(), -2);
        QCOMPARE(group(-1)->row(), 0);
        QCOMPARE(group(-3)->row(), 1);

        // Pictures by content.
        const QModelIndex d = model->index(1, 0);
        QCOMPARE(imageOf(a.data(Qt::DecorationRole)), imageOf(QIcon(":/RES/Collection.png")));
        QCOMPARE(imageOf(d.data(Qt::DecorationRole)), imageOf(QIcon(":/RES/FolderMulti.png")));
        QCOMPARE(imageOf(model->index(0, 0, d).data(Qt::DecorationRole)), imageOf(QIcon(":/RES/FolderHidden.png")));

        // The item filed at the top is in the Home root, not a tree row.
        QCOMPARE(Collection::home()->items, QList<Item *>{item(10)});
        QCOMPARE(item(10)->parents, QList<Collection *>{Collection::home()});

        // Membership walks up the tree.
        QVERIFY(item(3)->isInCollection(-2));
        QVERIFY(item(3)->isInCollection(-1));
        QVERIFY(!item(3)->isInCollection(-4));
        QVERIFY(!group(-2)->isInCollection(-2));
        QVERIFY(group(-2)->isInCollection(-1));
        // Each group, then everything above it, the Home root included.
        QCOMPARE(names(item(4)->collections()), (QStringList{"B", "A", "Home"}));

        // A second rebuild gives the same tree, nothing doubled.
        model->loadTree();
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("A (9)"));
        QCOMPARE(group(-1)->children.size(), 2);
        QCOMPARE(item(3)->parents.size(), 1);
    }

    void linksThatFindNothing()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(shop));
        QVERIFY(db.exec("INSERT INTO item (id, type_id, name) VALUES (-6, 0, 'F'), (-7, 0, 'G');"
                        "INSERT INTO item_graph (id, layer, parent_id, child_id, weight) VALUES "
                        "(30, 'collection', -1, -99, 0), (31, 'collection', -98, -6, 0), "
                        "(32, 'collection', -1, -7, 0), (33, 'collection', -4, -7, 0), "
                        "(34, 'collection', -97, 1, 1)"));
        FakeCore core;
        LogCapture log;
        core.load();
        QCOMPARE(log.count(QtWarningMsg, "Nije pronadjen child id"), 1);
        QCOMPARE(log.count(QtWarningMsg, "Greska ucitavanja stabla: parent "), 1);
        // F's parent is unknown: F is left out, silently.
        QVERIFY(group(-6)->parents.isEmpty());
        // G under two parents: shown under both, placed under the first.
        QCOMPARE(group(-7)->parents, (QList<Collection *>{group(-1), group(-4)}));
        const QModelIndex underD = core.groups->index(1, 0, core.groups->index(1, 0));
        QCOMPARE(underD.data().toString(), QStringLiteral("G (0)"));
        QCOMPARE(core.groups->parent(underD), core.groups->index(0, 0));
    }

    void groupPictureWinsOverIcon()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        TempWorkDir work;
        QVERIFY(QDir().mkpath("data/files"));
        QVERIFY(QIcon(":/RES/home.png").pixmap(32, 32).save("data/files/h.png"));
        QVERIFY(db.exec("INSERT INTO item (id, type_id, name) VALUES (-1, 0, 'A');"
                        "INSERT INTO item_graph (id, layer, parent_id, child_id, weight) VALUES "
                        "(1, 'collection', NULL, -1, 0);"
                        "INSERT INTO file (id, name, size, path) VALUES (1, 'h.png', 1, 'data/h.png');"
                        "INSERT INTO item_image (id, item_id, file_id, sort) VALUES (1, -1, 1, 1)"));
        FakeCore core;
        core.load();
        group(-1)->setValue("icon", ":/RES/broom.png");
        QCOMPARE(imageOf(core.groups->index(0, 0).data(Qt::DecorationRole)), imageOf(QIcon("data/files/h.png")));
        QVERIFY(imageOf(QIcon("data/files/h.png")) != imageOf(QIcon(":/RES/broom.png")));
    }

    void cyclesFromTheServer()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(shop));
        FakeCore core;
        core.load();
        // The server sends A under B while B is under A, and C under itself.
        LogCapture log;
        core.links->update(jsonArray(R"([
            {"id": 1, "layer": "collection", "child_id": -1, "weight": 0},
            {"id": 2, "layer": "collection", "parent_id": -1, "child_id": -2, "weight": 0},
            {"id": 3, "layer": "collection", "parent_id": -1, "child_id": -3, "weight": 0},
            {"id": 6, "layer": "collection", "parent_id": -2, "child_id": -1, "weight": 0},
            {"id": 7, "layer": "collection", "parent_id": -3, "child_id": -3, "weight": 0}
        ])"), true);
        core.groups->loadTree();
        QCOMPARE(log.count(QtWarningMsg, "pravi krug"), 2);
        QCOMPARE(core.groups->index(0, 0).data().toString(), QStringLiteral("A (9)"));
        QVERIFY(!item(3)->isInCollection(-4));

        // Lists that hold a cycle anyway (built by hand) are walked to an end.
        group(-1)->parents.append(group(-2));
        group(-2)->children.append(group(-1));
        group(-3)->parents.append(group(-3));
        group(-3)->children.append(group(-3));
        QCOMPARE(group(-1)->itemCount(), 9);
        QCOMPARE(names(group(-2)->ancestors()), (QStringList{"A", "Home"}));
        QVERIFY(!item(6)->isInCollection(-4));
        QVERIFY(item(6)->isInCollection(-2));
        core.groups->loadTree();
    }

    void rebuildFromAPoolThread()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(shop));
        FakeCore core;
        core.load();
        QAbstractItemModelTester tester(core.groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<QThread *> resetThreads;
        connect(core.groups, &QAbstractItemModel::modelReset, this,
                [&resetThreads] { resetThreads << QThread::currentThread(); }, Qt::DirectConnection);

        // The synchronisation's pull: groups, links, items and the rebuild,
        // all from a job on the global pool.
        QFuture<void> pull = QtConcurrent::run(QThreadPool::globalInstance(), [&core] {
            core.groups->update(jsonArray(R"([
                {"id": -1, "type_id": 0, "name": "A2", "version": 2},
                {"id": -2, "type_id": 0, "name": "B"}, {"id": -3, "type_id": 0, "name": "C"},
                {"id": -4, "type_id": 0, "name": "D"}, {"id": -5, "type_id": 0, "name": "E"}])"),
                                true);
            ItemModel::instance()->loadJson(jsonArray(R"([{"id": 3, "type_id": 1, "name": "i3 nova", "price": 2}])"),
                                            false);
            core.groups->loadTree();
            Baza::instance()->closeThreadConnection();
        });
        while (!pull.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QVERIFY(!resetThreads.isEmpty());
        for (QThread *thread : qAsConst(resetThreads))
            QCOMPARE(thread, QThread::currentThread());
        QCOMPARE(core.groups->index(0, 0).data().toString(), QStringLiteral("A2 (9)"));
        // The replaced item objects are the ones in the tree now.
        QVERIFY(group(-2)->items.contains(item(3)));
        QCOMPARE(item(3)->name(), QStringLiteral("i3 nova"));
    }

    void mergesDropTheTreeUntilTheRebuild()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(shop));
        FakeCore core;
        core.load();
        // Replaced item objects must not stay in the groups' lists.
        ItemModel::instance()->loadJson(jsonArray(R"([{"id": 1, "type_id": 1, "name": "i1", "price": 3}])"), false);
        QVERIFY(group(-1)->items.isEmpty());
        QCOMPARE(core.groups->rowCount(), 0);
        core.groups->loadTree();
        QVERIFY(group(-1)->items.contains(item(1)));
    }
};

QTEST_MAIN(TestGroupTree)
#include "tst_grouptree.moc"
