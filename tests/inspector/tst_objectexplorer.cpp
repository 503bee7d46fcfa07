/*
 * Drives the object explorer window: it lists registered objects, narrows the list by a text and
 * opens an inspector for the picked row. initTestCase fills the static registry once with two
 * objects and a timer, and the tests then build their own explorers on top of it. The helpers
 * rows, pick and filter reach the window's widgets by object name, so those names are part of what
 * is tested. Because the registry is shared by the whole run, a test that registers more objects
 * deletes them itself.
 */
#include "AdminRight.h"
#include "GenericWidget.h"
#include "Object.h"
#include "ObjectExplorer.h"

#include <QAbstractItemModel>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class TestObjectExplorer : public QObject
{
    Q_OBJECT

    Object *kasa = nullptr;
    Object *printer = nullptr;
    QTimer *timer = nullptr;

    static QStringList rows(ObjectExplorer &explorer)
    {
        QAbstractItemModel *model = explorer.findChild<QListView *>("objekat")->model();
        QStringList out;
        for (int i = 0; i < model->rowCount(); ++i)
            out << model->index(i, 0).data().toString();
        return out;
    }

    // The row counts within the list as currently filtered, not within the whole registry.
    static void pick(ObjectExplorer &explorer, int row)
    {
        auto *view = explorer.findChild<QListView *>("objekat");
        view->setCurrentIndex(view->model()->index(row, 0));
    }

    // setText emits textChanged but not textEdited, so the explorer has to react to the former.
    static void filter(ObjectExplorer &explorer, const QString &text)
    {
        explorer.findChild<QLineEdit *>("filter")->setText(text);
    }

private slots:
    void initTestCase()
    {
        AdminRight::setGranted(true);
        // Inspector titles end in the thread's name, as in "Kasa (MainThread)", so it must be
        // fixed here.
        QThread::currentThread()->setObjectName("MainThread");
        // Parented to the test object, so the registered pointers stay valid through every test.
        kasa = new Object(this);
        kasa->setObjectName("Kasa");
        printer = new Object(this);
        printer->setObjectName("Stampac");
        timer = new QTimer(this);
        timer->setObjectName("tajmer");
        Object::registerObject("/kasa", kasa);
        Object::registerObject("/printer", printer);
        // Registered last but sorted first, since "3" comes before the letters; insertion order
        // would fail the list test.
        Object::registerObject("/3-timer", timer);
    }

    void listsRegistryInPathOrder()
    {
        ObjectExplorer explorer;
        QVERIFY(explorer.isWindow());
        QCOMPARE(explorer.windowTitle(), QString("Objekti"));
        QCOMPARE(rows(explorer),
                 QStringList({"tajmer /3-timer (QTimer)", "Kasa /kasa (Object)", "Stampac /printer (Object)"}));
        // No inspector exists until a row is picked.
        QVERIFY(!explorer.findChild<GenericWidget *>());
    }

    void filterIgnoresCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("class") << "object" << QStringList({"Kasa /kasa (Object)", "Stampac /printer (Object)"});
        QTest::newRow("name") << "KAS" << QStringList({"Kasa /kasa (Object)"});
        QTest::newRow("path") << "/3-T" << QStringList({"tajmer /3-timer (QTimer)"});
        QTest::newRow("nothing") << "zzz" << QStringList();
        QTest::newRow("empty") << "" << QStringList({"tajmer /3-timer (QTimer)", "Kasa /kasa (Object)",
                                                     "Stampac /printer (Object)"});
    }

    void filterIgnoresCase()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        ObjectExplorer explorer;
        // "x" matches no row and empties the list first. Without it the "empty" case would set the
        // text already there, and no change signal would be sent.
        filter(explorer, "x");
        filter(explorer, text);
        QCOMPARE(rows(explorer), expected);
    }

    void pickShowsObjectOfFilteredRow()
    {
        ObjectExplorer explorer;
        filter(explorer, "stamp");
        // Row 0 is the printer only under the filter; in the full list it is the timer.
        pick(explorer, 0);
        // QPointer turns null when the inspector is destroyed, which the later checks rely on.
        QPointer<GenericWidget> first = explorer.findChild<GenericWidget *>();
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QString("Stampac (MainThread)"));
        QCOMPARE(explorer.windowTitle(), QString("Stampac (MainThread)"));
        QCOMPARE(first->parentWidget(), explorer.findChild<QFrame *>("frame"));
        QCOMPARE(first->findChild<QLineEdit *>("path")->text(), QString("/printer"));

        // No match: the list empties, the inspector stays.
        filter(explorer, "zzz");
        QVERIFY(rows(explorer).isEmpty());
        QVERIFY(first);

        filter(explorer, "");
        pick(explorer, 1);
        // Keeps the event loop running while it waits, so the old inspector may go by deferred
        // deletion.
        QTRY_VERIFY(!first);
        QCOMPARE(explorer.findChildren<GenericWidget *>().size(), 1);
        QCOMPARE(explorer.findChild<QFrame *>("frame")->layout()->count(), 1);
        QCOMPARE(explorer.windowTitle(), QString("Kasa (MainThread)"));
    }

    void registryChangesDoNotShiftPicks()
    {
        ObjectExplorer explorer;
        auto *early = new Object;
        early->setObjectName("Prvi");
        // Sorts ahead of everything, but after the explorer was built: its row 0 must still mean
        // the timer.
        Object::registerObject("/0-early", early);
        pick(explorer, 0);
        QCOMPARE(explorer.windowTitle(), QString("tajmer (MainThread)"));
        delete early;

        auto *gone = new Object;
        gone->setObjectName("Nestao");
        Object::registerObject("/9-gone", gone);
        ObjectExplorer second;
        filter(second, "Nestao");
        // The object dies between listing and picking, so the pick must open nothing rather than
        // use a dead pointer.
        delete gone;
        pick(second, 0);
        QVERIFY(!second.findChild<GenericWidget *>());
    }

    void closeButtonClosesAndClassCreates()
    {
        Object::registerClass(&ObjectExplorer::staticMetaObject);
        Object::registerClass(&GenericWidget::staticMetaObject);
        QObject *created = Object::metaObjectOfClass("ObjectExplorer")->newInstance();
        auto *explorer = qobject_cast<ObjectExplorer *>(created);
        QVERIFY(explorer);
        explorer->show();
        QVERIFY(explorer->isVisible());
        explorer->findChild<QToolButton *>("toolButton")->click();
        // The window must survive its own closing, because it is still queried here and deleted
        // below.
        QVERIFY(!explorer->isVisible());
        delete explorer;

        QObject *inspector = Object::metaObjectOfClass("GenericWidget")->newInstance();
        QVERIFY(qobject_cast<GenericWidget *>(inspector));
        delete inspector;
    }
};

QTEST_MAIN(TestObjectExplorer)
#include "tst_objectexplorer.moc"
