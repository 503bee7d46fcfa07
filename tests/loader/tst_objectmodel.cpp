/*
 * Takes one set of database rows through the loader in stages: objects are created, connected and
 * given their properties, then values are saved and the profile mask is changed. Qt Test runs the
 * slots in the order they are declared, and the later ones use the components, connections and
 * values left by the earlier ones, so the stages cannot be reordered freely. The slots on percent
 * decoding, the configuration string, threads and pass phrases build their own components and do
 * not need the loaded set.
 */
#include "ActiveMask.h"
#include "LoaderFixture.h"
#include "LogCapture.h"
#include "ObjectModel.h"
#include "TestEnv.h"
#include "Timer.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

// A component with a pass phrase among its settings, and a secret whose
// name does not tell, listed by its class.
class Keyholder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString password READ password WRITE setPassword)
    Q_PROPERTY(QString licence MEMBER licence)
    Q_CLASSINFO("secretProperties", "licence")

public:
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    // A MEMBER property has no setter: the property system writes straight into this field.
    QString licence;

private:
    QString m_password;
};

class TestObjectModel : public QObject
{
    Q_OBJECT

    LoaderDatabase *db = nullptr;

    // Gives null for a path that is not registered, so the tests also use it to prove that a
    // component was not created.
    static QObject *at(const QString &path) { return Object::objects().value(path, nullptr); }

private slots:
    void initTestCase()
    {
        db = new LoaderDatabase;
        QVERIFY(db->isOpen());
        // The loader creates components by class name, so the classes are registered before any
        // load. NoSuchClass stays unregistered on purpose, which makes row 5 fail.
        Object::registerClass(&FixturePort::staticMetaObject);
        Object::registerClass(&FixtureDisplay::staticMetaObject);
        Object::registerClass(&Timer::staticMetaObject);

        // A small composition: ports, a display lending its port, a timer,
        // a NULL path, an unknown class and rows of other profiles.
        const QStringList rows = {
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (3, '/b-port', 'Portovi', 'FixturePort', 'Port B', 1)",
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (1, '/a-port', 'Portovi', 'FixturePort', 'Port A', 2)",
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (7, NULL, 'Portovi', 'FixturePort', 'Bez putanje', 1)",
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (4, '/display', 'Gui', 'FixtureDisplay', 'Displej', 1)",
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (5, '/ghost', 'Gui', 'NoSuchClass', 'Duh', 1)",
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (6, '/off', 'Gui', 'FixturePort', 'Iskljucen', 0)",
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (8, '/other', 'Gui', 'FixturePort', 'Drugi profil', 4)",
            "INSERT INTO object (id, path, `group`, class, name, active) VALUES (9, '/timer', 'Gui', 'Timer', 'Tajmer', 1)",
            // property rows in id order, deliberately interleaving components
            "INSERT INTO object_property (id, object_id, name, value) VALUES (10, 3, ' start() ', 'open()')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (11, 3, 'address', 'COM3')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (12, 3, 'baudRate', ' 9600 ')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (13, 1, '', 'open()')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (14, 3, 'parity', '2')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (15, 3, 'text', 'a%3Db%1B%21%C5%A1')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (16, 3, 'undeclared', '42')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (17, 4, '', 'Port::setTarget(/b-port)')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (18, 4, 'Port::address', 'COM9')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (19, 4, 'Nope::address', 'x')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (20, 9, 'QTimer::singleShot', 'true')",
            "INSERT INTO object_property (id, object_id, name, value) VALUES (21, 9, 'interval', '2000')",
            "INSERT INTO object_connection (id, emiter_id, `signal`, receiver_id, `slot`, active) VALUES (1, '/a-port', '2received(QByteArray)', '/b-port', '1write(QByteArray)', 1)",
            "INSERT INTO object_connection (id, emiter_id, `signal`, receiver_id, `slot`, active) VALUES (2, '7', 'received(QByteArray)', '/b-port', '1write(QByteArray)', 1)",
            "INSERT INTO object_connection (id, emiter_id, `signal`, receiver_id, `slot`, active) VALUES (3, '/ghost', '2received(QByteArray)', '/b-port', '1write(QByteArray)', 1)",
            "INSERT INTO object_connection (id, emiter_id, `signal`, receiver_id, `slot`, active) VALUES (4, '/b-port', '2received(QByteArray)', '/a-port', '1write(QByteArray)', 4)",
        };
        // Rows go in one at a time so that a failure names its statement. Object 3 is inserted
        // before object 1, so insertion order cannot pass for id order.
        for (const QString &r : rows)
            QVERIFY2(db->exec(r), qPrintable(r));
    }

    void loadsActiveRowsInIdOrder()
    {
        LogCapture log;
        // The expected result fits a bitwise test of active against the mask: 1 & 3 and 2 & 3 are
        // not zero and load, while 0 & 3 and 4 & 3 are zero and leave out /off and /other.
        ActiveMask::setText("3");
        ObjectModel::instance()->loadObjects();

        // Row 5 passes the mask but has no class to create. The failure is logged and the load
        // goes on, since rows 7 and 9 are still created.
        QVERIFY(log.contains(QtCriticalMsg, "Class NoSuchClass does not exist"));
        QVERIFY(log.contains(QtCriticalMsg, "Ne moze se kreirati objekat klase "));
        QStringList created;
        for (const auto &line : log.lines())
            if (line.text.startsWith("Kreiran objekat klase "))
                created << line.text;
        // The port inside the display is built by the display's constructor, not from a row, so it
        // adds no line here.
        QCOMPARE(created.size(), 5); // ids 1, 3, 4, 7, 9

        auto *a = qobject_cast<FixturePort *>(at("/a-port"));
        QVERIFY(a);
        QCOMPARE(a->objectName(), QString("Port A"));
        QCOMPARE(a->id(), 1);
        // Row 7 has a NULL path and is registered as "/" plus its id. The bare id "7" finds the
        // same object.
        QVERIFY(qobject_cast<FixturePort *>(at("/7")));
        QCOMPARE(Object::findObject("7"), at("/7"));
        QVERIFY(!at("/ghost"));
        QVERIFY(!at("/off"));
        QVERIFY(!at("/other"));
        // children of a non-widget component are registered under its path
        QVERIFY(qobject_cast<FixturePort *>(at("/display/port")));

        ObjectModel *model = ObjectModel::instance();
        // Rows stand for created database objects: /display/port is registered but has no row, and
        // the failed id 5 is missing too.
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(model->columnCount(), 0);
        QVERIFY(model->row(7));
        QVERIFY(!model->row(5));
        QCOMPARE(ObjectModel::pathOf(model->row(7)), QString("/7"));
    }

    void connectsRows()
    {
        LogCapture log;
        // Qt's SIGNAL and SLOT macros put "2" and "1" before a signature, and the stored texts
        // carry the same digits. Connection 1 has both and works. Connection 2 finds its emitter
        // by the id 7 but lacks the "2", so it fails. Connection 3 names an emitter that was never
        // created.
        ObjectModel::instance()->loadConnections();
        QVERIFY(log.contains(QtCriticalMsg, "error connecting signal received(QByteArray) of 7 to slot 1write(QByteArray) of /b-port, connection 2 failed "));
        QVERIFY(log.contains(QtCriticalMsg, " emiter object id: /ghost not found"));

        auto *a = qobject_cast<FixturePort *>(at("/a-port"));
        auto *b = qobject_cast<FixturePort *>(at("/b-port"));
        // No event loop runs between the emit and the check, so the slot must be called directly.
        // Exactly one entry also proves that the connection was made once.
        emit a->received("abc");
        QCOMPARE(b->written, QList<QByteArray>{"abc"});
        emit b->received("x"); // the row of profile 4 was not loaded
        QVERIFY(a->written.isEmpty());
    }

    void appliesPropertiesInPathThenIdOrder()
    {
        LogCapture log;
        // The list is static, so entries from earlier open() calls would otherwise spoil the
        // comparison.
        FixturePort::order.clear();
        // Two row forms lead to a call here: row 10 is named " start() " with spaces around it,
        // and row 13 has an empty name. In both the value "open()" is what runs. The spaces in "
        // 9600 " of row 12 must not keep the number from being read.
        ObjectModel::instance()->loadProperties();

        auto *a = qobject_cast<FixturePort *>(at("/a-port"));
        auto *b = qobject_cast<FixturePort *>(at("/b-port"));
        // path order: /a-port before /b-port, although its row came later
        QCOMPARE(FixturePort::order, (QStringList{"Port A:open", "Port B:open"}));
        // id order within a component: open() ran before the address was set
        QCOMPARE(b->calls.mid(0, 3), (QStringList{"open()", "address=COM3", "baudRate=9600"}));
        QCOMPARE(b->parity(), FixturePort::EvenParity);           // numeric retry for an enum
        // The stored text is a%3Db%1B%21%C5%A1: %3D gives "=", %1B the escape character, %21 "!",
        // and the two bytes %C5%A1 together give the single letter š.
        QCOMPARE(b->text(), QString::fromUtf8("a=b\x1b!š"));   // percent-decoded as UTF-8
        QVERIFY(log.contains(QtCriticalMsg, " property `undeclared` cannot be set to `42`, does this prperty exist?"));
        // QObject::setProperty returns false for an undeclared name but still keeps the value as a
        // dynamic property, so the error is logged and 42 can be read back.
        QCOMPARE(b->property("undeclared").toInt(), 42);
        QVERIFY(a->calls.contains("open()"));

        auto *display = qobject_cast<FixtureDisplay *>(at("/display"));
        // The "Port::" prefix sends rows 17 and 18 to the inner port. Row 17 comes first, so its
        // call precedes the address, and its argument arrives as the plain text "/b-port".
        QCOMPARE(display->port->calls.first(), QString("setTarget:/b-port"));
        QCOMPARE(display->port->address(), QString("COM9"));
        // Row 19 uses the prefix "Nope", under which the display lends nothing.
        QVERIFY(log.contains(QtCriticalMsg, "Nije Klasa "));

        auto *timer = qobject_cast<Timer *>(at("/timer"));
        // Row 20 has a class name as its prefix instead of a lent interface, and the setting lands
        // on the timer itself. The texts "true" and "2000" are converted to the property types.
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 2000);
    }

    void percentDecodingMatchesPython()
    {
        // Mixes the separators "=" and ";", a slash, a space, a bare percent sign, a control
        // character and letters that take two bytes in UTF-8.
        const QString original = QString::fromUtf8("šifra=1;x/ž %\x1b");
        // Starts at -1 so that a run which never sets the exit code cannot pass as success.
        int code = -1;
        // With safe='' Python encodes "/" as well, which quote() leaves alone by default.
        const QByteArray encoded = TestEnv::run(TestEnv::python(),
            {"-c", "import sys, urllib.parse; sys.stdout.write(urllib.parse.quote(sys.argv[1], safe=''))", original}, {}, &code);
        QCOMPARE(code, 0);
        FixturePort p;
        QVERIFY(ObjectModel::setObjectProperty(&p, "text", QUrl::fromPercentEncoding(encoded)));
        QCOMPARE(p.text(), original);
    }

    void legacyConfigString()
    {
        LogCapture log;
        FixturePort p;
        // Items are split at ";" before they are decoded, so %3D and %3B can stand for "=" and ";"
        // inside a value: A%3DB becomes "A=B" and x%3By becomes "x;y". The empty item between ";;"
        // does no harm, and "open()" without "=" is a call. The bad item baudRate=1=2 does not
        // stop the text item after it.
        p.setProperty("configString", "address=A%3DB;;open();baudRate=1=2;text=x%3By;");
        ObjectModel::instance()->applyConfigString(&p);
        QCOMPARE(p.address(), QString("A=B"));
        QVERIFY(p.calls.contains("open()"));
        QCOMPARE(p.text(), QString("x;y"));
        // two "=" make the item a call text, which fails
        QVERIFY(log.contains(QtCriticalMsg, "not recognized"));
    }

    void propertyIntoAnotherThreadIsQueued()
    {
        QThread thread;
        thread.start();
        FixturePort p;
        p.moveToThread(&thread);
        // The result is true although the write may still be waiting in the other thread's event
        // queue.
        QVERIFY(ObjectModel::setObjectProperty(&p, "address", "COM5"));
        // Queued calls run in order: once this one returns, the write is done.
        QMetaObject::invokeMethod(&p, [] {}, Qt::BlockingQueuedConnection);
        // The thread is stopped before the address is read, so the two threads cannot touch the
        // port at the same time.
        thread.quit();
        thread.wait();
        QCOMPARE(p.address(), QString("COM5"));
        p.moveToThread(QThread::currentThread());
    }

    void saveProperty()
    {
        auto *b = at("/b-port");
        ObjectModel *model = ObjectModel::instance();
        // A row for "address" exists already and must be updated in place, hence the check further
        // down that there is no second row. "tables" has no row yet, so one must be added.
        QVERIFY(model->saveProperty(b, "address", "COM4"));
        QVERIFY(model->saveProperty(b, "tables", "*"));
        QSqlQuery q(QSqlDatabase::database());
        QVERIFY(q.exec("SELECT value FROM object_property WHERE object_id = 3 AND name = 'address'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("COM4"));
        QVERIFY(!q.next());
        QVERIFY(q.exec("SELECT count(*) FROM object_property WHERE object_id = 3 AND name = 'tables' AND value = '*'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // the component itself is not touched
        QCOMPARE(qobject_cast<FixturePort *>(b)->address(), QString("COM3"));
        // outside text with quotes stays data
        QVERIFY(model->saveProperty(b, "it's", "a'b"));
        // In an SQL literal a doubled quote stands for one, so this looks for the name it's.
        QVERIFY(q.exec("SELECT value FROM object_property WHERE name = 'it''s'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("a'b"));
    }

    void maskSelectsProfiles()
    {
        // Only row 8 has active 4; for the others active & 4 is zero. The count of 1 also shows
        // that a load replaces the model's earlier rows instead of adding to them.
        ActiveMask::setText("4");
        ObjectModel::instance()->loadObjects();
        QCOMPARE(ObjectModel::instance()->rowCount(), 1);
        QVERIFY(ObjectModel::instance()->row(8));
        ActiveMask::setText("0");
        ObjectModel::instance()->loadObjects();
        QCOMPARE(ObjectModel::instance()->rowCount(), 0);
        // text that is no number never reaches SQL
        LogCapture log;
        ActiveMask::setText("1) or (1=1");
        ObjectModel::instance()->loadObjects();
        QCOMPARE(ObjectModel::instance()->rowCount(), 0);
        // The mask is shared state that outlives the slot, so it is put back to the value used for
        // the first load.
        ActiveMask::setText("3");
    }

    // Pass phrases set from the component tables reach the component, never the log.
    void passPhraseNotLogged()
    {
        LogCapture log;
        Keyholder holder;
        // The two secrets are recognised in different ways: "password" by its name, "licence"
        // because the class lists it in secretProperties.
        QVERIFY(ObjectModel::setObjectProperty(&holder, "password", "Tajna-42"));
        QCOMPARE(holder.password(), QString("Tajna-42"));
        QVERIFY(ObjectModel::setObjectProperty(&holder, "licence", "Tajna-44"));
        QCOMPARE(holder.licence, QString("Tajna-44"));
        FixturePort port;
        // The port declares no apiKey, so setting it fails. The failure message has to hide the
        // value as well.
        QVERIFY(!ObjectModel::setObjectProperty(&port, "apiKey", "Tajna-43"));
        QVERIFY(log.contains("password"));
        QVERIFY(log.contains("***"));
        // "Tajna-4" begins all three values, so one check covers them.
        QVERIFY(!log.contains("Tajna-4"));
    }
};

// The classes with Q_OBJECT are declared in this .cpp, so the moc output has to be included after
// them.
QTEST_MAIN(TestObjectModel)
#include "tst_objectmodel.moc"
