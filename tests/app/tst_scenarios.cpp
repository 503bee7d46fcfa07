// The standard installations: every scenario script runs on a fresh SQLite
// file and on MariaDB with all its variables given, and writes the
// components the installation kind is made of.
#include "ActiveMask.h"
#include "Baza.h"
#include "DbFixture.h"
#include "HttpMessageServer.h"
#include "LogCapture.h"
#include "LogOnly.h"
#include "Object.h"
#include "ObjectModel.h"
#include "Record.h"
#include "RegisteredClasses.h"
#include "ScreenNotices.h"
#include "SqlScript.h"
#include "StoredTime.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

QString scriptText(const QString &engine, const QString &names)
{
    QStringList texts;
    for (const QString &name : names.split(',')) {
        QFile file(":/sql/sql/" + engine + "/" + name.trimmed() + ".sql");
        if (file.open(QIODevice::ReadOnly))
            texts << QString::fromUtf8(file.readAll());
    }
    return texts.join(";\n");
}

// Gives every variable of the scripts its default, then the overrides.
void giveVariables(const QString &engine, const QString &names, const QVariantMap &overrides = {})
{
    for (const SqlScript::Variable &v : SqlScript::variables(scriptText(engine, names)))
        Baza::sqlVariables.insert(v.label, v.defaultValue);
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        Baza::sqlVariables.insert(it.key(), it.value());
}

QString engineName(const DbFixture &db)
{
    return db.engine() == DbFixture::Sqlite ? "QSQLITE" : "QMYSQL";
}

} // namespace

class TestScenarios : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerCreatableClasses(); }

    void scenarios_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("names");
        QTest::addColumn<int>("objects");
        // Rows of the Parts' tables: "id path class name active" (id "-" when the script gives none).
        QTest::addColumn<QStringList>("expected");
        const int lite = DbFixture::Sqlite, my = DbFixture::Mysql;
        const QStringList pelkari = {
            "- /log CoreMessageHandler|Log Poruke|1", "- /updater Updater|Update Manager|2", "- /tray SystemTrayIcon|Tray|2",
            "- /gui/form/2log MessageLoggerForm|Poruke|2", "- /gui/form StackedWidget|central widget|2", "- /gui MainWindow|POS|2",
            "- /table-menu TableAdministrationMenu|Administracija Baze|2", "- /tools ToolsMenu|Alati|2"};
        const QStringList pos = {
            "1 /log MessageHandler|Log Poruke|1", "2 /updater Updater|Update Manager|1", "3 /tray SystemTrayIcon|Tray|1",
            "4 /gui/tab/2log MessageLoggerForm|Poruke|1", "5 /gui/tab StackedWidget|central widget|1",
            "6 /fp-port SerialPort|Serijski port za fiskalni|1", "7 /fp FP700|FP700|1", "8 /pos-sync PosSync|PosSync|1",
            "9 /gui MainWindow|POS|1", "10 /on-logger PowerLogger|Loger aktivnosti aplikacije|0",
            "11 /table-menu TableAdministrationMenu|Administracija Baze|1", "12 / |Main App|0",
            "13 /gui/tab/1h/2tab/1touch ItemPickerForm|Izbor Artikala|0", "14 /tools ToolsMenu|Alati|1",
            "15 /gui/tab/1h/1retail Retail|Prodaja|1", "17 /bc KeyPad|BarCode adapter|1",
            "18 /bc-port SerialPort|Serijski port za barcode|0", "19 /gui/tab/1h/2tab/2scan ItemSimpleSearchForm|Pretraga Artikala|0",
            "20 /gui/tab/1h Splitter|Prodaja|1", "21 /gui/tab/1h/2tab TabWidget|Izbor TAB|1",
            "23 /fp-menu FiscalPrinterMenu|Fiskalni štampac|1", "24 /pos-menu RetailMenu|Pregled Prodaje|1",
            "25 /gui/tab/1h/2tab/2touch CollectionPickerForm|Pregled artikala po grupama|1",
            "26 /pos-sync-menu PosSyncMenu|Sinhronizacija|1", "27 /crps CRPSClient|CRPS|1"};
        const QStringList me = {"6 /fp-port SerialPort|Port za štampač|0", "7 /efi VostranaFiscalizer|VostranaFiscalizer|1",
                                "23 /fp-menu FiscalPrinterMenu|Fiskalizacija|1", "28 /cipher OpenSSLCipher|OpenSSLCipher|1",
                                "29 /fp EFIThermalPrinter|EFIThermalPrinter|1", "27 /crps CRPSClient|CRPS|1"};
        const QStringList rs = {"7 /efi RSFiscalizer|LPFR|1", "27 /crps NBSClient|NBS|1", "28 /cipher OpenSSLCipher|OpenSSLCipher|0",
                                "29 /fp ESIRThermalPrinter|ESIRThermalPrinter|1"};
        const QStringList collector = {"2 /updater Updater|Update Manager|0", "15 /gui/form/1retail Retail|Prodaja|1",
                                       "20 /gui/tab/1h Splitter|Prodaja|0", "26 /pos-sync-menu PosSyncMenu|Sinhronizacija|1"};
        const QStringList pn532 = {"1 /log MessageHandler|Log Poruke|1", "2 /updater Updater|Updater|1",
                                   "4 /gui MainWindow|ParkingPOS|1", "10 /rf PN532Reader|PN532 Citac|1",
                                   "11 /rf-port SerialPort|PN532 Port|1"};
        for (int engine : {lite, my}) {
            const QString e = engine == lite ? "sqlite: " : "mysql: ";
            QTest::newRow(qPrintable(e + "pelkari")) << engine << "pelkari" << 8 << pelkari;
            QTest::newRow(qPrintable(e + "pos")) << engine << "pos" << 25 << pos;
            QTest::newRow(qPrintable(e + "pos_me")) << engine << "pos_me" << 27 << me;
            QTest::newRow(qPrintable(e + "pn532")) << engine << "pn532" << 11 << pn532;
        }
        QTest::newRow("mysql: pelkari,retail") << my << "pelkari,retail" << 20
                                               << (pelkari + QStringList{"- /gui/form/1h Splitter|Prodaja|1",
                                                                         "- /gui/form/1h/1retail Retail|Prodaja|1",
                                                                         "- /pos-menu-sync PosSyncMenu|Sinhronizacija|1"});
        QTest::newRow("sqlite: pelkari,retail") << lite << "pelkari,retail" << 20
                                                << QStringList{"- /gui/tab/1h/1retail Retail|Prodaja|1", "- /sync-menu PosSyncMenu|Sinhronizacija|1"};
        QTest::newRow("sqlite: pos_rs") << lite << "pos_rs" << 27 << rs;
        QTest::newRow("sqlite: collector") << lite << "collector" << 21 << collector;
        QTest::newRow("sqlite: pelkari,fiscal") << lite << "pelkari,fiscal" << 14
                                                << QStringList{"- /fp-server FiscalWSS|Fiscal (WebSocket) Server |1",
                                                               "- /fp-server-test HttpServer|HTTP Fiskalni tester|0"};
        QTest::newRow("sqlite: vostrasms") << lite << "vostrasms" << 11
                                           << QStringList{"9 /sms AndroidSMS|SMS Gateway|1", "11 /vostrasms VostranaSMS|VostranaSMS|1"};
        QTest::newRow("sqlite: web2sms") << lite << "web2sms" << 2
                                         << QStringList{"1 /sms TMobileSMS|TMSMS|1", "2 /gui SMSGatewayForm|SMSForm|1"};
    }
    // The open shift a till scenario writes starts in the form the program
    // writes every date-time, so the shift's later saves keep one form in
    // the column (and text comparisons of dates hold).
    void shiftStartInTheProgramsForm()
    {
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        giveVariables("QSQLITE", "pos");
        QVERIFY2(Baza::instance()->runScenario("pos").clean(), qPrintable(Baza::instance()->lastError()));
        QSqlQuery query(Baza::instance()->database());
        QVERIFY(query.exec("SELECT start FROM shift") && query.next());
        const QString text = query.value(0).toString();
        QVERIFY2(StoredTime::isStoredText(text), qPrintable(text));
        const QDateTime start = StoredTime::parse(text);
        QVERIFY2(start.isValid(), qPrintable(text));
        QCOMPARE(StoredTime::text(start), text);
        QVERIFY(qAbs(start.secsTo(QDateTime::currentDateTime())) < 120);
    }

    // The installer offers a serial device of this platform, not "COM1".
    void serialPortDefaultIsThePlatforms()
    {
        for (const QString &engine : {"QSQLITE", "QMYSQL"}) {
            for (const QString &scenario : {"pos", "retail"}) {
                QString offered;
                for (const SqlScript::Variable &v : SqlScript::variables(scriptText(engine, scenario))) {
                    if (v.label == "Serijski port za fiskalni stampac")
                        offered = v.defaultValue;
                }
                QCOMPARE(offered, QString("/dev/ttyUSB0"));
            }
        }
    }

    void scenarios()
    {
        QFETCH(QString, names);
        QFETCH(int, objects);
        QFETCH(QStringList, expected);
        ENGINE_FIXTURE(db);
        giveVariables(engineName(db), names);
        LogCapture log;
        QVERIFY2(Baza::instance()->runScenario(names).clean(), qPrintable(Baza::instance()->lastError()));
        QVERIFY(Baza::sqlVariables.isEmpty());
        QVERIFY2(!log.contains(QtCriticalMsg, "Error executing query"), qPrintable(log.dump()));

        const QStringList rows = db.clientRows("SELECT id, path, class, name, active FROM object ORDER BY id");
        QCOMPARE(rows.size(), objects);
        QStringList got;
        for (const QString &row : rows) {
            const QStringList c = row.split('\t');
            got << c.at(0) + " " + c.at(1) + " " + c.at(2) + "|" + c.at(3) + "|" + c.at(4);
        }
        for (QString want : expected) {
            if (want.startsWith("- ")) {
                // Scripts without ids: any id will do.
                const QString tail = want.mid(2);
                QVERIFY2(std::any_of(got.cbegin(), got.cend(), [&](const QString &g) { return g.section(' ', 1) == tail; }),
                         qPrintable(want + "\n" + got.join('\n')));
            } else {
                QVERIFY2(got.contains(want), qPrintable(want + "\n" + got.join('\n')));
            }
        }
        // Every property and connection names a component of the script.
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM object_property p WHERE NOT EXISTS "
                               "(SELECT 1 FROM object o WHERE o.id = p.object_id)"),
                 QStringList{"0"});
        // Every setting names a property its component's class has, or the
        // loader refuses it at each start ("cannot be set").
        for (const QString &row : db.clientRows("SELECT o.path, o.class, p.name FROM object_property p "
                                                "JOIN object o ON o.id = p.object_id ORDER BY p.id")) {
            const QStringList c = row.split('\t');
            const QString name = c.value(2).trimmed();
            if (name.isEmpty() || name == "invoke" || name.endsWith("()") || name.contains("::"))
                continue; // method calls, and settings of a component's own parts
            const QMetaObject *meta = Object::metaObjectOfClass(c.at(1));
            if (!meta)
                continue; // a class this build lacks is refused as a whole when loaded
            QVERIFY2(meta->indexOfProperty(name.toLatin1().constData()) >= 0, qPrintable(row));
        }
        if (names != "web2sms") {
            // The updater, where there is one, starts its check once everything is wired.
            const QStringList updaterCalls = db.clientRows("SELECT p.value FROM object_property p JOIN object o ON o.id = p.object_id "
                                                           "WHERE o.class = 'Updater' AND p.name = ''");
            QVERIFY(updaterCalls.isEmpty() || updaterCalls == QStringList{"update()"});
        }
    }

    void referenceRows_data() { DbFixture::addEngineRows(); }
    void referenceRows()
    {
        ENGINE_FIXTURE(db);
        giveVariables(engineName(db), "pos", {{"ID Magacina", -7}, {"ID Preduzeca", 31}, {"ID Korisnika", 5}});
        QVERIFY(Baza::instance()->runScenario("pos").clean());
        QCOMPARE(db.clientRows("SELECT id, type FROM subject ORDER BY id"), (QStringList{"-7\tstore", "31\tcompany"}));
        QCOMPARE(db.clientRows("SELECT id, username, flags FROM user"), QStringList{"5\tadmin\t1"});
        QCOMPARE(db.clientRows("SELECT user_id FROM shift WHERE `end` IS NULL"), QStringList{"5"});
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM migration WHERE apply_time IS NULL"), QStringList{"0"});
        QCOMPARE(db.clientRows("SELECT iso_alpha_2 FROM country ORDER BY id"), (QStringList{"ME", "RS", "BA"}));
        QVERIFY(db.clientRows("SELECT path FROM report").contains("/data/report/invoice.lrxml"));
        QCOMPARE(db.clientRows("SELECT value FROM object_property WHERE object_id = 8 AND name = 'storeId'"), QStringList{"-7"});
    }

    // The complete tills, as their scripts leave a fresh database: every
    // standard document type under the id the program gives itself (with
    // the kind the screens and fiscalizers look at), numbered deposits and
    // withdrawals, what each fiscal device takes, the templates and the
    // exemption the types name, and payment types with cash first.
    void standardTypes_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("names");
        // "id:fiscal" of every type with a nonzero fiscal value.
        QTest::addColumn<QString>("fiscal");
        // Whether the review screen offers copies (type 17 active).
        QTest::addColumn<bool>("copies");
        // "id:fiscal kind" of the payment types the till offers (mask 3).
        QTest::addColumn<QString>("payments");
        const int lite = DbFixture::Sqlite, my = DbFixture::Mysql;
        const QString fp = "1:3 2:3 3:3 8:3 9:1 10:2 13:3 15:3";
        const QString efi = "1:3 2:3 3:3 8:3 9:1 10:2 12:4 13:3 14:4 15:3";
        const QString paid = "1:0 2:4 3:3 4:4 5:3 6:5";
        for (int engine : {lite, my}) {
            const QString e = engine == lite ? "sqlite: " : "mysql: ";
            QTest::newRow(qPrintable(e + "pos")) << engine << "pos" << fp << false << paid;
            QTest::newRow(qPrintable(e + "pos_me")) << engine << "pos_me" << efi << false << paid;
        }
        QTest::newRow("sqlite: pos_rs") << lite << "pos_rs" << "1:3 4:3 13:3 16:3 17:3" << true
                                        << "1:0 2:4 3:3 6:5 7:7 8:8 9:-1";
        QTest::newRow("sqlite: collector") << lite << "collector" << "" << false << paid;
    }
    void standardTypes()
    {
        QFETCH(QString, names);
        QFETCH(QString, fiscal);
        QFETCH(bool, copies);
        QFETCH(QString, payments);
        ENGINE_FIXTURE(db);
        giveVariables(engineName(db), names);
        QVERIFY2(Baza::instance()->runScenario(names).clean(), qPrintable(Baza::instance()->lastError()));

        QCOMPARE(db.clientRows("SELECT id, name, type FROM document_type ORDER BY id"),
                 (QStringList{"1\tRAČUN\tinvoice", "2\tRAČUN BEZ PDV-A\tinvoice", "3\tPOVRAT OD KUPCA\tinvoice",
                              "4\tPREDRAČUN\testimate", "5\tPOPIS\tinventory", "6\tLISTA ARTIKALA\titems",
                              "7\tREVERS\ttrial", "8\tRAČUN - REALIZACIJA REVERSA\tinvoice", "9\tDEPOZIT\tdeposit",
                              "10\tISPLATA PROMETA\twithdraw", "11\tNARUDŽBA\torder", "12\tSUMARNI RAČUN\tsummary",
                              "13\tAVANSNI RAČUN\tadvance", "14\tKOREKTIVNI RAČUN\tcorrective",
                              "15\tRAČUN - NALOG ZA SERVIS\tinvoice", "16\tRAČUN OBUKE\tinvoice",
                              "17\tKOPIJA RAČUNA\tinvoice", "18\tNALOG ZA SERVIS\tservice"}));
        QCOMPARE(db.clientRows("SELECT id, fiscal FROM document_type WHERE fiscal <> 0 ORDER BY id")
                     .join(' ')
                     .replace('\t', ':'),
                 fiscal);
        // The period's deposits and withdrawals are numbered, each in a
        // series of its own, and carry no lines to pay.
        QCOMPARE(db.clientRows("SELECT id, item, payment FROM document_type WHERE id IN (9, 10) AND code <> 0 AND "
                               "code NOT IN (SELECT code FROM document_type WHERE id NOT IN (9, 10)) ORDER BY id"),
                 (QStringList{"9\t0\t0", "10\t0\t0"}));
        QVERIFY(db.clientRows("SELECT code FROM document_type WHERE id = 9")
                != db.clientRows("SELECT code FROM document_type WHERE id = 10"));
        // Sales may be made: the first type, the default of a new document,
        // takes payments for its lines and is offered on the screen.
        QCOMPARE(db.clientRows("SELECT item <> 0, payment, active & 1 FROM document_type WHERE id = 1"),
                 QStringList{"1\t1\t1"});
        QCOMPARE(db.clientRows("SELECT active <> 0 FROM document_type WHERE id = 17"),
                 QStringList{copies ? "1" : "0"});
        // What the types name exists.
        QCOMPARE(db.clientRows("SELECT t.id FROM document_type t WHERE t.report <> 0 AND NOT EXISTS "
                               "(SELECT 1 FROM report r WHERE r.id = t.report)"),
                 QStringList());
        QVERIFY(db.clientRows("SELECT report FROM document_type WHERE id IN (1, 9) AND report = 0").isEmpty());
        QCOMPARE(db.clientRows("SELECT e.code FROM document_type t JOIN tax_exempt e ON e.id = t.exempt "
                               "WHERE t.exempt <> 0"),
                 QStringList{"VAT_CL30"});
        QCOMPARE(db.clientRows("SELECT id FROM document_type WHERE exempt <> 0"), QStringList{"2"});

        // Cash is the first kind, the one the panels preselect and the
        // payments model merges.
        QCOMPARE(db.clientRows("SELECT id, fiscal_id FROM payment_type WHERE active & 3 <> 0 ORDER BY id")
                     .join(' ')
                     .replace('\t', ':'),
                 payments);
        // Card payments name a terminal, and there is one to name.
        QVERIFY(!db.clientRows("SELECT id FROM payment_terminal").isEmpty());
    }

    // A database that holds types of its own keeps them: the scripts add
    // theirs only to empty tables.
    void existingTypesKept_data() { standardTypes_data(); }
    void existingTypesKept()
    {
        QFETCH(QString, names);
        ENGINE_FIXTURE(db);
        QSqlQuery query(db.db());
        QVERIFY2(query.exec("INSERT INTO document_type (id, name, type, customer, stock, item, payment, code, report, "
                            "fiscal, sync, active) VALUES (1, 'Prodaja', 'invoice', 0, 0, 1, 1, 1, 0, 0, 0, 1), "
                            "(9, 'Polog', 'deposit', 0, 0, 0, 0, 5, 0, 0, 0, 2)"),
                 qPrintable(query.lastError().text()));
        QVERIFY2(query.exec("INSERT INTO payment_type (id, name, fiscal_id, `change`) VALUES (1, 'Keš', 0, 1), "
                            "(4, 'Ček', 2, 0)"),
                 qPrintable(query.lastError().text()));
        QVERIFY(query.exec("INSERT INTO payment_terminal (id, name) VALUES (3, 'Banka')"));
        const QString documentTypes = "SELECT * FROM document_type ORDER BY id";
        const QString paymentTypes = "SELECT * FROM payment_type ORDER BY id";
        const QString terminals = "SELECT * FROM payment_terminal ORDER BY id";
        const QStringList types = db.clientRows(documentTypes);
        const QStringList kinds = db.clientRows(paymentTypes);
        const QStringList terminal = db.clientRows(terminals);
        QCOMPARE(types.size(), 2);
        giveVariables(engineName(db), names);
        LogCapture log;
        QVERIFY2(Baza::instance()->runScenario(names).clean(), qPrintable(Baza::instance()->lastError()));
        QVERIFY2(!log.contains(QtCriticalMsg, "Error executing query"), qPrintable(log.dump()));
        QCOMPARE(db.clientRows(documentTypes), types);
        QCOMPARE(db.clientRows(paymentTypes), kinds);
        QCOMPARE(db.clientRows(terminals), terminal);
    }

    void optionalLogServer_data()
    {
        QTest::addColumn<QString>("httpLogger");
        QTest::addColumn<QStringList>("server");
        QTest::addColumn<int>("connections");
        QTest::newRow("left at --") << "--" << QStringList() << 1;
        QTest::newRow("cleared") << "" << QStringList{"HttpMessageServer\t1"} << 3;
    }
    void optionalLogServer()
    {
        QFETCH(QString, httpLogger);
        QFETCH(QStringList, server);
        QFETCH(int, connections);
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        giveVariables("QSQLITE", "pelkari", {{"HttpLogger", httpLogger}});
        QVERIFY(Baza::instance()->runScenario("pelkari").clean());
        QCOMPARE(db.clientRows("SELECT class, active FROM object WHERE path = '/log-http'"), server);
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM object_connection"), QStringList{QString::number(connections)});
        if (server.isEmpty())
            return;
        QCOMPARE(db.clientRows("SELECT p.value FROM object_property p JOIN object o ON o.id = p.object_id "
                               "WHERE o.path = '/log-http' AND p.name = 'port'"),
                 QStringList{"8080"});

        // The log, the tray and the log page loaded and wired as the program
        // does (no window; the page on a port of its own). The page lists
        // every warning and critical line, notes for the log alone too; the
        // tray, here the status bar's notices, shows only what the user is
        // to read, also when the line comes queued from another thread.
        QSqlQuery query(db.db());
        QVERIFY(query.exec("UPDATE object SET active = 0 WHERE path NOT IN ('/log', '/tray', '/log-http')"));
        QVERIFY(query.exec("UPDATE object_property SET value = '0' WHERE name = 'port'"));
        ObjectModel *model = ObjectModel::instance();
        QVERIFY(model->loadObjects());
        model->loadConnections();
        model->loadProperties();
        const QPointer<QObject> handler = Object::findObject("/log");
        const QPointer<QObject> tray = Object::findObject("/tray");
        const QPointer<HttpMessageServer> page = qobject_cast<HttpMessageServer *>(Object::findObject("/log-http"));
        const auto unload = qScopeGuard([&] {
            delete page;
            delete tray;
            delete handler;
        });
        QVERIFY(handler && tray && page);
        QSignalSpy notices(ScreenNotices::instance(), &ScreenNotices::posted);
        qCCritical(logOnly) << "HITNO NAPRAVITI ovdje";
        qCWarning(logOnly) << "TODO provjeriti";
        std::unique_ptr<QThread> worker(QThread::create([] { qCCritical(logOnly) << "HITNO NAPRAVITI u niti"; }));
        worker->start();
        QVERIFY(worker->wait(10000));
        qCritical() << "Stampac ne odgovara";
        // The tray was wired first: its queued call came before the page's.
        QTRY_VERIFY(page->messages().contains("HITNO NAPRAVITI u niti"));
        QVERIFY(page->messages().contains("HITNO NAPRAVITI ovdje"));
        QVERIFY(page->messages().contains("TODO provjeriti"));
        QVERIFY(page->messages().contains("Stampac ne odgovara"));
        QStringList shown;
        for (const QList<QVariant> &notice : notices)
            shown << notice.at(1).toString();
        QCOMPARE(shown.filter("Stampac ne odgovara").size(), 1);
        QVERIFY2(shown.filter("HITNO").isEmpty() && shown.filter("TODO").isEmpty(), qPrintable(shown.join('\n')));
    }

    void switchedOffPort()
    {
        // pos_me with its port left off: neither the port nor its wiring loads.
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        giveVariables("QSQLITE", "pos_me");
        QVERIFY(Baza::instance()->runScenario("pos_me").clean());
        QCOMPARE(db.clientRows("SELECT active FROM object WHERE path = '/fp-port'"), QStringList{"0"});
        QCOMPARE(db.clientRows("SELECT id FROM object_connection WHERE active != 0 ORDER BY id"), (QStringList{"1", "9"}));
    }

    void pollerInterval()
    {
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        giveVariables("QSQLITE", "vostrasms");
        QVERIFY(Baza::instance()->runScenario("vostrasms").clean());
        QCOMPARE(db.clientRows("SELECT value FROM object_property WHERE object_id = 11 AND name = 'interval'"), QStringList{"30000"});
    }

private:
    // Nothing else holds the serial ports a load made (the program keeps
    // its components to the end): the test lets them go before it loads
    // the same paths again, and at its end.
    static void releasePorts()
    {
        const QList<QObject *> ports = Object::objectsOfClass("SerialPort");
        for (QObject *port : QSet<QObject *>(ports.begin(), ports.end()))
            if (!port->parent())
                delete port;
    }

private slots:
    void loadingSkipsUnknownClasses()
    {
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // The synchronisation component pushes on load: never to the real
        // central server from a test.
        giveVariables("QSQLITE", "pelkari,retail",
                      {{"Url za sinhronizaciju", "http://127.0.0.1:9/pelkari/csync.php"}});
        QVERIFY(Baza::instance()->runScenario("pelkari,retail").clean());

        // An instance with the mask "1" runs only the log.
        const QString mask = ActiveMask::text();
        ActiveMask::setText("1");
        ObjectModel::instance()->loadObjects();
        QVERIFY(Object::findObject("/log"));
        QVERIFY(!Object::findObject("/updater"));

        // The full mask: the classes of this build are made, the others are
        // skipped with a line that names them. (The log component would take
        // the log lines over, so it stays out of this load.)
        ActiveMask::setText(mask);
        releasePorts();
        // The keypad runs under both masks: the load below makes it again
        // under the same path, so the first one goes now.
        delete Object::findObject("/bc");
        QVERIFY(QSqlQuery(db.db()).exec("UPDATE object SET active = 0 WHERE path = '/log'"));
        LogCapture log;
        ObjectModel::instance()->loadObjects();
        QCOMPARE(QString(Object::findObject("/updater")->metaObject()->className()), QString("Updater"));
        QCOMPARE(QString(Object::findObject("/gui/tab/1h")->metaObject()->className()), QString("Splitter"));
        // The scenario's classes that this build lacks are named in the log
        // and their components left out; the ones it has are made without
        // such a line.
        for (const QString &name : {"PosSync", "Retail", "RetailMenu", "CollectionPickerForm"}) {
            if (Object::metaObjectOfClass(name)) {
                QVERIFY2(!log.contains(QtCriticalMsg, "Class " + name + " does not exist"), qPrintable(log.dump()));
                continue;
            }
            QVERIFY2(log.contains(QtCriticalMsg, "Class " + name + " does not exist")
                         || log.contains(QtCriticalMsg, "Ne moze se kreirati objekat klase  \"" + name + "\""),
                     qPrintable(name + "\n" + log.dump()));
        }
        QCOMPARE(Object::findObject("/pos") != nullptr, Object::metaObjectOfClass("PosSync") != nullptr);
        releasePorts();
    }
};

QTEST_MAIN(TestScenarios)
#include "tst_scenarios.moc"
