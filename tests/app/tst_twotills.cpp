// Two tills on one freshly installed "pos" database, each a process of its
// own: this test is till "kasa1", and runs itself again as till "kasa2" or
// as another process that closes or deletes a sale behind the first
// till's back. The second till sells in a shift and on a document of its
// own; a sale closed or deleted elsewhere while on the first till's screen
// takes no typed line, no F10, no deleted line or payment, and the screen
// says why. On SQLite, and on the test MariaDB when PELKARI_TILLS_ENGINE is
// "mysql" (CMakeLists.txt runs both).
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
#include "PaymentsForm.h"
#include "Retail.h"
#include "RetailForm.h"
#include "Shift.h"
#include "TempWorkDir.h"
#include "TestEnv.h"
#include "TimeSource.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScopedPointer>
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

// The other process: a second till that starts on the database and sells
// one coffee, or a process that closes or deletes one sale.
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
    Shift::setTill(QStringLiteral("kasa2"));
    const QString error = InstalledTill::start();
    DialogAnswerer::instance()->setRejectUnanswered(true);
    Retail *screen = salesScreen();
    if (!error.isEmpty() || !screen || !screen->document()) {
        std::fprintf(stdout, "FAILED %s\n", qPrintable(error));
        return 3;
    }
    screen->form()->searchString->setText(QStringLiteral("1001"));
    QTest::keyClick(screen->form()->searchString, Qt::Key_Return);
    std::fprintf(stdout, "RESULT %d %d %s\n", Shift::instance()->id(), screen->document()->id(),
                 qPrintable(screen->lastError()));
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestTwoTills : public QObject
{
    Q_OBJECT

public:
    explicit TestTwoTills(bool mysql)
        : m_mysql(mysql)
    {
    }

private:
    bool m_mysql;
    TempWorkDir m_dir;
    QScopedPointer<TestEnv::MysqlDatabase> m_database;
    QString m_databaseName;
    Retail *m_screen = nullptr;

    // Runs this program again in the given mode; its standard output.
    QByteArray runOther(const QString &mode, int argument, int *exitCode)
    {
        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(childMode), mode);
        environment.insert(QLatin1String(childArgument), QString::number(argument));
        environment.insert(QLatin1String(childEngine), Baza::dbType);
        environment.insert(QLatin1String(childDatabase), m_databaseName);
        other.setProcessEnvironment(environment);
        // A folder of its own: its settings and log are not this till's.
        const QString folder = m_dir.filePath(QStringLiteral("other-") + mode);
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

    // A sale of one coffee on this till's screen, stored open; its id.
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
        // The newcomer's tax and coffee, as the README has them added.
        for (const QString &statement : QString::fromUtf8(InstalledTill::readmeRows).split(QLatin1Char(';'))) {
            if (!statement.trimmed().isEmpty())
                QVERIFY(execute(statement));
        }
        // The installation's shift names no till.
        QCOMPARE(select(QStringLiteral("SELECT COUNT(*) FROM shift WHERE till IS NULL")), QStringList("1"));
        Shift::setTill(QStringLiteral("kasa1"));
        const QString error = InstalledTill::start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        DialogAnswerer::instance()->setRejectUnanswered(true);
        m_screen = salesScreen();
        QVERIFY(m_screen);
        QVERIFY(m_screen->document());
    }

    // The first till takes the installation's shift; the second, started
    // after it, opens a shift of its own and sells on a document of its
    // own, and the first till's sale keeps its line.
    void secondTillSellsInItsOwnShift()
    {
        const int shift = Shift::instance()->id();
        QVERIFY(shift > 0);
        QCOMPARE(select(QStringLiteral("SELECT till FROM shift WHERE id = ?"), {shift}), QStringList("kasa1"));
        const int mine = openSale(false);
        QVERIFY(mine > 0);

        int code = -1;
        const QString out = QString::fromUtf8(runOther(QStringLiteral("sell"), 0, &code));
        QCOMPARE(code, 0);
        const QStringList result = out.mid(out.indexOf(QStringLiteral("RESULT "))).split(QLatin1Char(' '));
        QVERIFY2(result.size() >= 3 && result.first() == QLatin1String("RESULT"), qPrintable(out));
        const int otherShift = result.at(1).toInt();
        const int otherSale = result.at(2).trimmed().toInt();
        QVERIFY2(otherShift > 0 && otherShift != shift, qPrintable(out));
        QVERIFY2(otherSale > 0 && otherSale != mine, qPrintable(out));
        QCOMPARE(select(QStringLiteral("SELECT till, `end` IS NULL FROM shift WHERE id = ?"), {otherShift}),
                 QStringList("kasa2|1"));
        QCOMPARE(select(QStringLiteral("SELECT shift_id, status FROM document WHERE id = ?"), {otherSale}),
                 QStringList(QString::number(otherShift) + QStringLiteral("|open")));
        QCOMPARE(select(QStringLiteral("SELECT COUNT(*), SUM(quantity) = 1 FROM document_item WHERE document_id = ?"),
                        {otherSale}),
                 QStringList("1|1"));
        // The first till's shift and sale are as it left them.
        QCOMPARE(select(QStringLiteral("SELECT till, `end` IS NULL FROM shift WHERE id = ?"), {shift}),
                 QStringList("kasa1|1"));
        QCOMPARE(select(QStringLiteral("SELECT shift_id, status FROM document WHERE id = ?"), {mine}),
                 QStringList(QString::number(shift) + QStringLiteral("|open")));
        QCOMPARE(select(QStringLiteral("SELECT COUNT(*) FROM document_item WHERE document_id = ?"), {mine}),
                 QStringList("1"));
        QCOMPARE(m_screen->document()->id(), mine);
        // The next sale starts without lines.
        m_screen->form()->itemsTable->selectRow(0);
        m_screen->deleteItem();
        QCOMPARE(select(QStringLiteral("SELECT COUNT(*) FROM document_item WHERE document_id = ?"), {mine}),
                 QStringList("0"));
    }

    // A sale closed (numbered) or deleted by another process while on this
    // till's screen: what the cashier does next changes nothing stored, the
    // screen says why and the sale goes on on a new document.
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
        const QString why = other == QLatin1String("close") ? QStringLiteral("Dokument je zaključen na drugoj kasi")
                                                             : QStringLiteral("Dokument je obrisan na drugoj kasi");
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
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QString mode = qEnvironmentVariable(childMode);
    if (!mode.isEmpty())
        return runChild(mode);
    TestTwoTills test(qEnvironmentVariable("PELKARI_TILLS_ENGINE") == QLatin1String("mysql"));
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twotills.moc"
