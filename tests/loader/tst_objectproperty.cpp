/*
 * Checks the table model over the stored property rows: what it shows for each row, and how an
 * edit of the value column goes to both the database and the live component. The setup fills a
 * temporary database and loads the components before the model is first used. The slots share that
 * model, the components and the active mask, so an edit made in one slot is still there in the
 * next. The last slot checks that the form shows the same model.
 */
#include "ActiveMask.h"
#include "LoaderFixture.h"
#include "LogCapture.h"
#include "ObjectModel.h"
#include "ObjectPropertiesForm.h"
#include "ObjectPropertyModel.h"

#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

class TestObjectProperty : public QObject
{
    Q_OBJECT

    LoaderDatabase *db = nullptr;

    // Searches column 0 for the property id, so the tests do not depend on the order of rows. The
    // result -1 gives an invalid index.
    static int rowOf(ObjectPropertyModel *m, int id)
    {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toInt() == id)
                return r;
        return -1;
    }

    static QString stored(int id)
    {
        QSqlQuery q(QSqlDatabase::database());
        q.prepare("SELECT value FROM object_property WHERE id = ?");
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return QStringLiteral("<none>");
        return q.value(0).toString();
    }

private slots:
    void initTestCase()
    {
        db = new LoaderDatabase;
        QVERIFY(db->isOpen());
        Object::registerClass(&FixturePort::staticMetaObject);
        const QStringList rows = {
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (1, '/port', 'P', 'FixturePort', 'Port', 1)",
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (2, NULL, 'P', 'FixturePort', 'Bez putanje', 1)",
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (3, '/off', 'P', 'FixturePort', 'Iskljucen', 0)",
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (4, '/other', 'P', 'FixturePort', 'Drugi', 4)",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (10, 1, 'baudRate', '9600')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (11, 1, '', 'setTarget(x)')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (12, 1, 'invoke', 'open()')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (13, 2, 'address', 'COM1')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (14, 3, 'address', 'COM2')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (15, 4, 'address', 'COM3')",
        };
        for (const QString &r : rows)
            QVERIFY2(db->exec(r), qPrintable(r));
        // The mask has to be set before the load. With 3, objects 1 and 2 are created, while /off
        // (active 0) and /other (active 4) are not.
        ActiveMask::setText("3");
        ObjectModel::instance()->loadObjects();
    }

    void columnsIconsAndFlags()
    {
        ObjectPropertyModel *m = ObjectPropertyModel::instance();
        // All six property rows are listed, including those of the two components that were not
        // loaded.
        QCOMPARE(m->rowCount(), 6);
        QCOMPARE(m->columnCount(), 4);
        QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QString("value"));
        const int r = rowOf(m, 10);
        // One cell has two faces: the component's name for display and its numeric object id for
        // editing.
        QCOMPARE(m->index(r, 1).data(Qt::DisplayRole).toString(), QString("Port"));
        QCOMPARE(m->index(r, 1).data(Qt::EditRole).toInt(), 1);
        QVERIFY(m->flags(m->index(r, 3)) & Qt::ItemIsEditable);
        QVERIFY(!(m->flags(m->index(r, 2)) & Qt::ItemIsEditable));

        // The icon is asked for anew on each call, so a changed mask must show without a reload.
        // Equal cache keys mean the same icon data, not merely the same picture.
        auto icon = [&](int id) { return m->index(rowOf(m, id), 1).data(Qt::DecorationRole).value<QIcon>().cacheKey(); };
        // Row 10 belongs to active 1, and 1 & 3 is not zero. Row 14 belongs to active 0. Row 15
        // belongs to active 4, and 4 & 3 is zero.
        QCOMPARE(icon(10), ObjectPropertyModel::stateIcon(":/RES/Apply.png").cacheKey());
        QCOMPARE(icon(14), ObjectPropertyModel::stateIcon(":/RES/Error.png").cacheKey());
        QCOMPARE(icon(15), ObjectPropertyModel::stateIcon(":/RES/unknown.png").cacheKey());
        // Now 1 & 2 is zero, so row 10 changes to the icon of another profile although its
        // component is still loaded.
        ActiveMask::setText("2");
        QCOMPARE(icon(10), ObjectPropertyModel::stateIcon(":/RES/unknown.png").cacheKey());
        ActiveMask::setText("3");
    }

    void editsReachComponentAndDatabase()
    {
        ObjectPropertyModel *m = ObjectPropertyModel::instance();
        auto *port = qobject_cast<FixturePort *>(Object::findObject("/port"));
        QVERIFY(port);

        QVERIFY(m->setData(m->index(rowOf(m, 10), 3), "19200"));
        QCOMPARE(port->baudRate(), 19200);
        QCOMPARE(stored(10), QString("19200"));

        // Row 11 has an empty name, so the edited value is run as a call and also stored as text.
        QVERIFY(m->setData(m->index(rowOf(m, 11), 3), "open()"));
        QVERIFY(port->calls.contains("open()"));
        QCOMPARE(stored(11), QString("open()"));

        // "invoke" counts as a property name here, not as a call marker.
        port->calls.clear();
        QVERIFY(m->setData(m->index(rowOf(m, 12), 3), "open()"));
        QVERIFY(!port->calls.contains("open()"));
        // FixturePort declares no "invoke" property, so the text ends up as a dynamic property,
        // and setData still returns true.
        QCOMPARE(port->property("invoke").toString(), QString("open()"));

        // NULL path: the component registered under "/" and its id.
        auto *unnamed = qobject_cast<FixturePort *>(Object::findObject("/2"));
        QVERIFY(m->setData(m->index(rowOf(m, 13), 3), "COM7"));
        QCOMPARE(unnamed->address(), QString("COM7"));

        // A component that was not loaded: only the row changes.
        LogCapture log;
        QVERIFY(m->setData(m->index(rowOf(m, 14), 3), "COM8"));
        QCOMPARE(stored(14), QString("COM8"));

        // Edits are refused outside the value column, and in it for any role tried here other than
        // the default edit role.
        QVERIFY(!m->setData(m->index(rowOf(m, 10), 2), "x"));
        QVERIFY(!m->setData(m->index(rowOf(m, 10), 3), "x", Qt::DisplayRole));
    }

    void editOfComponentInAnotherThreadIsQueued()
    {
        ObjectPropertyModel *m = ObjectPropertyModel::instance();
        auto *port = qobject_cast<FixturePort *>(Object::findObject("/port"));
        QThread thread;
        thread.start();
        // moveToThread must be called from the thread the object lives in, so the port is handed
        // over here, before the edit.
        port->moveToThread(&thread);
        QVERIFY(m->setData(m->index(rowOf(m, 10), 3), "38400"));
        // The database row is written at once, while the component's own write may still be
        // queued.
        QCOMPARE(stored(10), QString("38400"));
        // Queued calls run in order: once this one returns, the write is done.
        QMetaObject::invokeMethod(port, [] {}, Qt::BlockingQueuedConnection);
        // Only the worker thread may give the port back, so the move runs there. The blocking call
        // makes sure it has happened before the thread is stopped.
        QMetaObject::invokeMethod(port, [port] { port->moveToThread(QCoreApplication::instance()->thread()); },
                                  Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        QCOMPARE(port->baudRate(), 38400);
    }

    void form()
    {
        ObjectPropertiesForm form;
        QCOMPARE(form.windowTitle(), QString("Parametri"));
        auto *view = form.findChild<QTableView *>("tableView");
        QVERIFY(view);
        QCOMPARE(view->model(), ObjectPropertyModel::instance());
        // Column 0 holds the property id; it is hidden from the user but stays in the model.
        QVERIFY(view->isColumnHidden(0));
    }
};

QTEST_MAIN(TestObjectProperty)
#include "tst_objectproperty.moc"
