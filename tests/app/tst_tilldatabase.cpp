// One database is one installation and one till. Started on a "pos"
// database that an earlier version left with till names in its shifts
// (written on another computer, or under another name), the program
// continues the newest shift and lists every open sale; each such start is
// a process of its own (this test run again). And a sale that another
// program on the database closes or deletes while it is on the screen (an
// administrator's script: this test run again) takes no typed line, no F10,
// no deleted line or payment and no clearing, and the screen says why. On
// SQLite, and on the test MariaDB when PELKARI_TILLS_ENGINE is "mysql"
// (CMakeLists.txt runs both).
#include "AppResources.h"
#include "Baza.h"
#include "Cashier.h"
#include "DbFixture.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "DocumentItemModel.h"
#include "InstalledTill.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "OpenDocumentModel.h"
#include "PaymentsForm.h"
#include "PosCore.h"
#include "ProgramShutdown.h"
#include "Retail.h"
#include "RetailForm.h"
#include "Shift.h"
#include "TempWorkDir.h"
#include "TestEnv.h"
#include "TimeSource.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QProcess>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

#include <cstdio>

namespace {

const char *const childMode = "PELKARI_TILLS_CHILD";
const char *const childArgument = "PELKARI_TILLS_ARG";
const char *const childEngine = "PELKARI_TILLS_DBTYPE";
const char *const childDatabase = "PELKARI_TILLS_DBNAME";

QStringList select(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(Baza::instance()->database());
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return {QStringLiteral("failed: ") + query.lastError().text()};
    QStringList rows;
    while (query.next()) {
        QStringList columns;
        for (int i = 0; i < query.record().count(); ++i)
            columns << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

bool execute(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(Baza::instance()->database());
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning() << sql << query.lastError().text();
        return false;
    }
    return true;
}

Retail *salesScreen()
{
    return qobject_cast<Retail *>(Object::findObject(QStringLiteral("/gui/tab/1h/1retail")));
}

// The other process: the program started on a database of its own, which
// reports its shift, the open sales it lists (those with lines) and the
// page its sales screen shows; or a process that closes or deletes one
// sale.
int runChild(const QString &mode)
{
    Baza::dbType = qEnvironmentVariable(childEngine);
    if (Baza::dbType == QLatin1String("QMYSQL"))
        DbFixture::useMysqlServer(qEnvironmentVariable(childDatabase), TestEnv::mysqlUser(),
                                  TestEnv::mysqlPassword());
    else
        Baza::dbName = qEnvironmentVariable(childDatabase);
    const int id = qEnvironmentVariableIntValue(childArgument);
    if (mode == QLatin1String("close"))
        return execute(QStringLiteral("UPDATE document SET status = 'ok', number = 999, code = ? WHERE id = ?"),
                       {QStringLiteral("DRUGA.%1").arg(id), id})
                   ? 0
                   : 2;
    if (mode == QLatin1String("delete"))
        return execute(QStringLiteral("DELETE FROM document_item WHERE document_id = ?"), {id})
                       && execute(QStringLiteral("DELETE FROM payment WHERE document_id = ?"), {id})
                       && execute(QStringLiteral("DELETE FROM document WHERE id = ?"), {id})
                   ? 0
                   : 2;
    TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 5)));
    initAppResources();
    QLocale::setDefault(QLocale(QStringLiteral("sr_Latn_ME")));
    const QString error = InstalledTill::start();
    DialogAnswerer::instance()->setRejectUnanswered(true);
    Retail *screen = salesScreen();
    PosCore *core = PosCore::instance();
    if (!error.isEmpty() || !screen || !screen->document() || !core) {
        std::fprintf(stdout, "FAILED %s\n", qPrintable(error));
        return 3;
    }
    QStringList listed;
    for (Record *row : qAsConst(core->openDocumentModel()->rows)) {
        auto *document = static_cast<Document *>(row);
        if (document->documentItemModel()->rowCount() > 0)
            listed << QString::number(document->id());
    }
    listed.sort();
    std::fprintf(stdout, "RESULT %d %s %d %d\n", Shift::instance()->id(), qPrintable(listed.join(QLatin1Char(','))),
                 Shift::openDocumentCount(), screen->form()->stackedWidget->currentIndex());
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestTillDatabase : public QObject
{
    Q_OBJECT

public:
    explicit TestTillDatabase(bool mysql)
        : m_mysql(mysql)
    {
    }

private:
    bool m_mysql;
    TempWorkDir m_dir;
    QScopedPointer<TestEnv::MysqlDatabase> m_database;
    QString m_databaseName;
    QList<QSharedPointer<TestEnv::MysqlDatabase>> m_earlier;
    Retail *m_screen = nullptr;

    // Points the database service at a database (a file on SQLite).
    void useDatabase(const QString &name)
    {
        // Opened again with the new name, not the one it was opened with.
        Baza::closeAllConnections();
        DbFixture::dropConnections();
        if (m_mysql) {
            DbFixture::useMysqlServer(name, TestEnv::mysqlUser(), TestEnv::mysqlPassword());
        } else {
            Baza::dbType = QStringLiteral("QSQLITE");
            Baza::dbName = name;
        }
    }

    // A fresh "pos" installation with the README's coffee; its name.
    QString installed(const QString &label)
    {
        QString name;
        if (m_mysql) {
            auto database = QSharedPointer<TestEnv::MysqlDatabase>::create(label);
            if (!database->isValid())
                return QString();
            m_earlier << database;
            name = database->name();
            useDatabase(name);
            if (!Baza::instance()->dbExecFile(QStringLiteral(":/sql/sql/QMYSQL.sql"))
                || !InstalledTill::installHere(QStringLiteral("pos"), InstalledTill::offline()))
                return QString();
        } else {
            name = m_dir.filePath(label + QStringLiteral(".sqlite"));
            Baza::closeAllConnections();
            DbFixture::dropConnections();
            if (!InstalledTill::install(name, QStringLiteral("pos"), InstalledTill::offline()))
                return QString();
        }
        useDatabase(name);
        for (const QString &statement : QString::fromUtf8(InstalledTill::readmeRows).split(QLatin1Char(';'))) {
            if (!statement.trimmed().isEmpty() && !execute(statement))
                return QString();
        }
        return name;
    }

    // Runs this program again in the given mode on a database (the test's
    // own by default); its standard output.
    QByteArray runOther(const QString &mode, int argument, int *exitCode, const QString &database = QString())
    {
        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(childMode), mode);
        environment.insert(QLatin1String(childArgument), QString::number(argument));
        environment.insert(QLatin1String(childEngine), m_mysql ? QStringLiteral("QMYSQL") : QStringLiteral("QSQLITE"));
        environment.insert(QLatin1String(childDatabase), database.isEmpty() ? m_databaseName : database);
        other.setProcessEnvironment(environment);
        // A folder of its own: its settings and log are not this test's.
        const QString folder = m_dir.filePath(QStringLiteral("other-%1-%2").arg(mode).arg(++m_runs));
        QDir().mkpath(folder);
        other.setWorkingDirectory(folder);
        other.setProcessChannelMode(QProcess::SeparateChannels);
        other.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!other.waitForFinished(120000)) {
            other.kill();
            other.waitForFinished();
        }
        *exitCode = other.exitStatus() == QProcess::NormalExit ? other.exitCode() : -1;
        if (*exitCode != 0)
            qWarning().noquote() << QString::fromUtf8(other.readAllStandardError().right(4000));
        return other.readAllStandardOutput();
    }
    int m_runs = 0;

    // The program on the test's own database, started once.
    bool started()
    {
        if (m_screen)
            return true;
        useDatabase(m_databaseName);
        const QString error = InstalledTill::start();
        if (!error.isEmpty()) {
            qWarning().noquote() << error;
            return false;
        }
        DialogAnswerer::instance()->setRejectUnanswered(true);
        m_screen = salesScreen();
        return m_screen && m_screen->document();
    }

    // A sale of one coffee on the screen, stored open; its id.
    int openSale(bool paid)
    {
        m_screen->form()->searchString->setText(QStringLiteral("1001"));
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        if (paid)
            m_screen->payCash();
        return m_screen->document() ? m_screen->document()->id() : 0;
    }

    // Lets the screen take the next sale after a refusal.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    static QVariant tillName(const QString &till)
    {
        return till.isEmpty() ? QVariant(QVariant::String) : QVariant(till);
    }

    // A shift row as an earlier version wrote it; its id.
    int earlierShift(const QString &till, bool open)
    {
        const QString start = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 07:00:00");
        const bool stored = open ? execute(QStringLiteral("INSERT INTO shift (user_id, active_user_id, `start`, till) "
                                                          "VALUES (1, 1, ?, ?)"),
                                           {start, tillName(till)})
                                 : execute(QStringLiteral("INSERT INTO shift (user_id, active_user_id, `start`, `end`, "
                                                          "till) VALUES (1, 1, ?, ?, ?)"),
                                           {start, start, tillName(till)});
        return stored ? select(QStringLiteral("SELECT MAX(id) FROM shift")).value(0).toInt() : 0;
    }

    // An open sale of one coffee in a shift (0: none); its id.
    int earlierSale(int shift)
    {
        const QString issued = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 08:00:00");
        if (!execute(QStringLiteral("INSERT INTO document (type_id, status, active, issue_date, shift_id) "
                                    "VALUES (1, 'open', 3, ?, ?)"),
                     {issued, shift == 0 ? QVariant(QVariant::Int) : QVariant(shift)}))
            return 0;
        const int id = select(QStringLiteral("SELECT MAX(id) FROM document")).value(0).toInt();
        if (!execute(QStringLiteral("INSERT INTO document_item (document_id, item_id, quantity, price, discount) "
                                    "VALUES (?, 1, 1, 1.50, 0)"),
                     {id}))
            return 0;
        return id;
    }

private slots:
    void initTestCase()
    {
        TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
        initAppResources();
        QLocale::setDefault(QLocale(QStringLiteral("sr_Latn_ME")));
        if (m_mysql) {
            REQUIRE_MYSQL();
            m_database.reset(new TestEnv::MysqlDatabase(QStringLiteral("tills")));
            QVERIFY(m_database->isValid());
            m_databaseName = m_database->name();
            DbFixture::useMysqlServer(m_databaseName, TestEnv::mysqlUser(), TestEnv::mysqlPassword());
            QVERIFY(Baza::instance()->dbExecFile(QStringLiteral(":/sql/sql/QMYSQL.sql")));
            QVERIFY2(InstalledTill::installHere(QStringLiteral("pos"), InstalledTill::offline()),
                     qPrintable(Baza::instance()->lastError()));
        } else {
            m_databaseName = m_dir.filePath(QStringLiteral("pelkari.sqlite"));
            QVERIFY(InstalledTill::install(m_databaseName, QStringLiteral("pos"), InstalledTill::offline()));
        }
        useDatabase(m_databaseName);
        // The newcomer's tax and coffee, as the README has them added.
        for (const QString &statement : QString::fromUtf8(InstalledTill::readmeRows).split(QLatin1Char(';'))) {
            if (!statement.trimmed().isEmpty())
                QVERIFY(execute(statement));
        }
        Baza::closeAllConnections();
    }

    // Whatever names an earlier version wrote into the shifts (the folder
    // moved to a new computer, the machine was renamed), the program goes
    // on with the newest shift, lists every open sale, counts them for the
    // end of the shift, and turns to their list at once.
    void startContinuesTheNewestShift_data()
    {
        // Each shift: a till name (empty: none) and "open" or "ended", the
        // first being the installation's own; the newest last.
        QTest::addColumn<QStringList>("shifts");
        // The shift of each open sale: its place in that list, -1 none.
        QTest::addColumn<QList<int>>("sales");
        QTest::newRow("a shift of another computer") << QStringList{"HOSTA:open"} << QList<int>{0};
        QTest::newRow("older shifts of no till, the newest of another")
            << QStringList{":ended", ":ended", "HOSTB:open"} << QList<int>{0, 1, 2, -1};
    }

    void startContinuesTheNewestShift()
    {
        QFETCH(QStringList, shifts);
        QFETCH(QList<int>, sales);
        const QString database = installed(QStringLiteral("earlier%1").arg(m_runs));
        QVERIFY(!database.isEmpty());
        // The installation's own shift, as the scenario wrote it.
        QList<int> shiftIds{select(QStringLiteral("SELECT MAX(id) FROM shift")).value(0).toInt()};
        QVERIFY(shiftIds.first() > 0);
        for (int i = 0; i < shifts.size(); ++i) {
            const QString till = shifts.at(i).section(QLatin1Char(':'), 0, 0);
            const bool open = shifts.at(i).section(QLatin1Char(':'), 1) == QLatin1String("open");
            if (i == 0) {
                QVERIFY(execute(QStringLiteral("UPDATE shift SET till = ?, `end` = ")
                                    + (open ? QStringLiteral("NULL") : QStringLiteral("`start`"))
                                    + QStringLiteral(" WHERE id = ?"),
                                {tillName(till), shiftIds.first()}));
            } else {
                shiftIds << earlierShift(till, open);
                QVERIFY(shiftIds.last() > 0);
            }
        }
        QStringList expected;
        for (int place : qAsConst(sales)) {
            const int sale = earlierSale(place < 0 ? 0 : shiftIds.at(place));
            QVERIFY(sale > 0);
            expected << QString::number(sale);
        }
        expected.sort();
        const QString shiftsBefore = select(QStringLiteral("SELECT COUNT(*) FROM shift")).value(0);
        Baza::closeAllConnections();

        int code = -1;
        const QString out = QString::fromUtf8(runOther(QStringLiteral("start"), 0, &code, database));
        QCOMPARE(code, 0);
        // The program's log shares the output: lines of its pool threads
        // may follow the result's.
        const QString line = out.mid(out.indexOf(QStringLiteral("RESULT "))).section(QLatin1Char('\n'), 0, 0).trimmed();
        const QStringList result = line.split(QLatin1Char(' '));
        QVERIFY2(result.size() == 5 && result.first() == QLatin1String("RESULT"),
                 qPrintable(line + QLatin1Char('\n') + out.right(3000)));
        QCOMPARE(result.at(1).toInt(), shiftIds.last());
        QCOMPARE(result.at(2), expected.join(QLatin1Char(',')));
        QCOMPARE(result.at(3).toInt(), sales.size());
        // The open documents' page, with the waiting sales on it.
        QCOMPARE(result.at(4).toInt(), 2);

        // No shift was opened, none ended, and the sales stay open.
        useDatabase(database);
        QCOMPARE(select(QStringLiteral("SELECT COUNT(*) FROM shift")).value(0), shiftsBefore);
        QCOMPARE(select(QStringLiteral("SELECT COUNT(*) FROM shift WHERE `end` IS NULL AND id = ?"), {shiftIds.last()}),
                 QStringList("1"));
        QCOMPARE(select(QStringLiteral("SELECT COUNT(*) FROM document WHERE status = 'open' AND id IN (")
                        + expected.join(QLatin1Char(',')) + QLatin1Char(')')),
                 QStringList(QString::number(sales.size())));
        Baza::closeAllConnections();
    }

    // A sale closed (numbered) or deleted by another program on the
    // database while on the screen: what the cashier does next changes
    // nothing stored, the screen says why and the sale goes on on a new
    // document.
    void saleClosedElsewhereStaysAsStored_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("action");
        QTest::newRow("closed, line typed") << "close" << "type";
        QTest::newRow("closed, F10") << "close" << "complete";
        QTest::newRow("closed, line deleted") << "close" << "deleteLine";
        QTest::newRow("closed, payment deleted") << "close" << "deletePayment";
        QTest::newRow("closed, cleared") << "close" << "clear";
        QTest::newRow("deleted, line typed") << "delete" << "type";
        QTest::newRow("deleted, F10") << "delete" << "complete";
    }

    void saleClosedElsewhereStaysAsStored()
    {
        QFETCH(QString, other);
        QFETCH(QString, action);
        QVERIFY(started());
        const bool paid = action == QLatin1String("complete") || action == QLatin1String("deletePayment");
        const int sale = openSale(paid);
        QVERIFY(sale > 0);
        const QStringList storedLines = QStringList("1|1");
        QCOMPARE(select(QStringLiteral("SELECT COUNT(*), SUM(quantity) = 1 FROM document_item WHERE document_id = ?"),
                        {sale}),
                 storedLines);
        const QStringList storedPayments =
            select(QStringLiteral("SELECT COUNT(*) FROM payment WHERE document_id = ?"), {sale});
        QCOMPARE(storedPayments, QStringList(paid ? "1" : "0"));

        int code = -1;
        runOther(other, sale, &code);
        QCOMPARE(code, 0);

        if (action == QLatin1String("type")) {
            m_screen->form()->searchString->setText(QStringLiteral("2*1001"));
            QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        } else if (action == QLatin1String("complete")) {
            Cashier cashier;
            m_screen->on_printDocument_clicked();
        } else if (action == QLatin1String("deleteLine")) {
            m_screen->form()->itemsTable->selectRow(0);
            m_screen->deleteItem();
        } else if (action == QLatin1String("deletePayment")) {
            auto *payments = m_screen->form()->paymentsForm;
            auto *table = payments->findChild<QTableView *>();
            QVERIFY(table);
            table->selectRow(0);
            QMetaObject::invokeMethod(payments, "deleteSelected", Qt::DirectConnection);
        } else {
            m_screen->on_clear_clicked();
        }
        const QString told = m_screen->lastError();
        const QString why = other == QLatin1String("close") ? QStringLiteral("Dokument je u međuvremenu zaključen")
                                                             : QStringLiteral("Dokument je u međuvremenu obrisan");
        QVERIFY2(told.startsWith(why), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("novom dokumentu")), qPrintable(told));
        QVERIFY(!m_screen->form()->lastError->isHidden());

        if (other == QLatin1String("close")) {
            QCOMPARE(select(QStringLiteral("SELECT status, number, code FROM document WHERE id = ?"), {sale}),
                     QStringList(QStringLiteral("ok|999|DRUGA.%1").arg(sale)));
            QCOMPARE(
                select(QStringLiteral("SELECT COUNT(*), SUM(quantity) = 1 FROM document_item WHERE document_id = ?"),
                       {sale}),
                storedLines);
            QCOMPARE(select(QStringLiteral("SELECT COUNT(*) FROM payment WHERE document_id = ?"), {sale}),
                     storedPayments);
        } else {
            QCOMPARE(select(QStringLiteral("SELECT COUNT(*) FROM document WHERE id = ?"), {sale}),
                     QStringList("0"));
            QCOMPARE(select(QStringLiteral("SELECT COUNT(*) FROM document_item WHERE document_id = ?"), {sale}),
                     QStringList("0"));
        }

        // The cashier goes on on a new sale, which takes lines again.
        settle();
        QVERIFY(m_screen->document());
        QVERIFY(m_screen->document()->id() != sale);
        QVERIFY2(m_screen->lastError().startsWith(why), qPrintable(m_screen->lastError()));
        const int next = openSale(false);
        QVERIFY(next > 0 && next != sale);
        QCOMPARE(select(QStringLiteral("SELECT status FROM document WHERE id = ?"), {next}), QStringList("open"));
        QCOMPARE(select(QStringLiteral("SELECT COUNT(*) FROM document_item WHERE document_id = ?"), {next}),
                 QStringList("1"));
        // Left for the next row: the screen's sale without lines.
        m_screen->form()->itemsTable->selectRow(0);
        m_screen->deleteItem();
        QCOMPARE(select(QStringLiteral("SELECT COUNT(*) FROM document_item WHERE document_id = ?"), {next}),
                 QStringList("0"));
    }

    // The program's own end for the till this process started.
    void cleanupTestCase() { ProgramShutdown::run(); }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QString mode = qEnvironmentVariable(childMode);
    if (!mode.isEmpty()) {
        const int code = runChild(mode);
        // Ended as the program ends, while the application still exists:
        // the start's push may still be under way, and the application's
        // destructor would wait for it when its threads can no longer end
        // an exchange.
        ProgramShutdown::run();
        return code;
    }
    TestTillDatabase test(qEnvironmentVariable("PELKARI_TILLS_ENGINE") == QLatin1String("mysql"));
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tilldatabase.moc"
