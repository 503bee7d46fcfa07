// The windows that list rows beside the sales screen never lock the till
// out of its own database. The till is the "pos" installation, on an SQLite
// file or (PELKARI_REVIEWLOCK_ENGINE "mysql") on a database of the test
// MariaDB, running in this process; its FP700 on "/fp-port" is the imitated
// Datecs device behind a pty pair. The database holds more documents and
// shifts than Qt's models read at once.
//  - with "Pregled prodaje" open, another program or one of the till's pool
//    threads writes the document table, and the next sale is stored and
//    closed;
//  - each window that lists rows from the till's connection leaves no
//    statement reading on it once it is shown (SQLite);
//  - a save refused because another connection holds the database says so
//    on the screen, and the sale goes through once it is let go (SQLite).
#include "Baza.h"
#include "DatecsLine.h"
#include "DbFixture.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "InstalledTill.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "PosCore.h"
#include "ProgramShutdown.h"
#include "Retail.h"
#include "RetailForm.h"
#include "RunningClock.h"
#include "SqlQuery.h"
#include "SqliteClient.h"
#include "TempWorkDir.h"
#include "TestEnv.h"
#include "TimeSource.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Three digits crossed: 0 to 999, for rows made by one statement on either
// engine.
const char *const numbers = "(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
                            "UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL "
                            "SELECT 9)";

QWidget *openWindow(const char *className)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits(className) && top->isVisible())
            return top;
    }
    return nullptr;
}

// Closes the windows shown since `before` was taken.
void closeWindowsSince(const QList<QWidget *> &before)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && !before.contains(top))
            top->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<QWidget *> shownWindows()
{
    QList<QWidget *> shown;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            shown << top;
    }
    return shown;
}

// The windows shown while it lives are closed when it goes.
struct WindowsOpenedHere
{
    const QList<QWidget *> before = shownWindows();
    ~WindowsOpenedHere() { closeWindowsSince(before); }
};

} // namespace

class TestReviewLock : public QObject
{
    Q_OBJECT

    const bool m_mysql = qEnvironmentVariable("PELKARI_REVIEWLOCK_ENGINE") == QLatin1String("mysql");
    TempWorkDir m_dir;
    QString m_file;
    std::unique_ptr<TestEnv::MysqlDatabase> m_database;
    QDateTime m_now;
    DatecsLine m_fp700;
    DatecsImitator &m_device = m_fp700.device;
    Retail *m_screen = nullptr;

    // What another program reads and writes: the engine's own client, a
    // line a row, the columns joined by "|".
    QStringList sql(const QString &query) const { return InstalledTill::rowsOn(m_database.get(), m_file, query); }

    QString stored(const QDateTime &moment) const
    {
        const QDateTime utc = moment.toUTC();
        return m_mysql ? utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : utc.toString(Qt::ISODate);
    }

    void scan(const QString &code)
    {
        m_screen->form()->searchString->setText(code);
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
    }

    void closeSale()
    {
        withRunningClock(m_now, [this] { m_screen->on_printDocument_clicked(); });
    }

    QString storedSale(int id) const
    {
        return sql(QStringLiteral("SELECT d.status, CASE WHEN d.fiscal_id > 0 THEN 'fiscal' ELSE 'none' END, "
                                  "(SELECT CAST(SUM(i.quantity) AS SIGNED) FROM document_item i WHERE i.document_id = d.id) FROM "
                                  "document d "
                                  "WHERE d.id = %1;")
                       .arg(id))
            .value(0);
    }

    // A sale of one coffee paid in cash and closed; its id.
    int sellCoffee()
    {
        scan(QStringLiteral("1001"));
        m_screen->payCash();
        const int id = m_screen->document()->id();
        closeSale();
        return id;
    }

    QAction *menuEntry(const QString &text) const
    {
        auto *menu = qobject_cast<QMenu *>(Object::findObject(QStringLiteral("/pos-menu")));
        for (QAction *candidate : menu ? menu->actions() : QList<QAction *>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    QAction *namedAction(const QString &name) const
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *action = window->findChild<QAction *>(name))
                return action;
        }
        return nullptr;
    }

    // "Pregled prodaje" as the cashier opens it from the sales menu.
    QWidget *openReview() { return openFrom(menuEntry(QStringLiteral("Pregled prodaje")), "SalesForShiftForm"); }

    // Statements left reading on the till's own connection (SQLite only).
    QStringList reading() const { return SqliteClient::activeStatements(Baza::instance()->database()); }
    // The same, joined; nothing on MariaDB, whose client reads every result whole.
    QString stillReading() const { return m_mysql ? QString() : reading().join(QStringLiteral(" | ")); }

    // The window of a class that a menu entry opens.
    QWidget *openFrom(QAction *entry, const char *className)
    {
        if (!entry)
            return nullptr;
        entry->trigger();
        QCoreApplication::processEvents();
        return openWindow(className);
    }

private slots:
    void initTestCase()
    {
        if (m_mysql)
            REQUIRE_MYSQL();
        m_now = QDateTime(QDate::currentDate(), QTime(12, 0));
        TimeSource::setNow(m_now);
        QVERIFY(m_fp700.isOpen());

        QVariantMap answers = InstalledTill::offline();
        answers.insert(QStringLiteral("Serijski port za fiskalni stampac"), m_fp700.port());
        if (m_mysql)
            m_database.reset(new TestEnv::MysqlDatabase(QStringLiteral("reviewlock")));
        else
            m_file = m_dir.filePath(QStringLiteral("data/pelkari.sqlite"));
        QVERIFY(InstalledTill::installOn(m_database.get(), m_file, QStringLiteral("pos"), answers));
        QCOMPARE(sql(InstalledTill::readmeRows), QStringList());
        // Earlier today's documents and earlier shifts, more than a model
        // reads at once (255).
        const QString n = QString::fromLatin1(numbers);
        QCOMPARE(sql(QStringLiteral("INSERT INTO document (type_id, type, status, issue_date, note) SELECT 13, "
                                    "'advance', 'ok', '%1', 'arhiva' FROM %2 a, %2 b, %2 c WHERE a.d * 100 + b.d * 10 "
                                    "+ c.d < 300;")
                         .arg(stored(m_now.addSecs(-3600)), n)),
                 QStringList());
        QCOMPARE(sql(QStringLiteral("INSERT INTO shift (user_id, start, end) SELECT (SELECT MIN(id) FROM user), '%1', "
                                    "'%2' FROM %3 a, %3 b, %3 c WHERE a.d * 100 + b.d * 10 + c.d < 300;")
                         .arg(stored(m_now.addDays(-2)), stored(m_now.addDays(-1)), n)),
                 QStringList());
        const QString error = InstalledTill::start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_screen = qobject_cast<Retail *>(Object::findObject(QStringLiteral("/gui/tab/1h/1retail")));
        QVERIFY(m_screen);
        m_screen->setUserConfirm(false);
        DialogAnswerer::instance()->setRejectUnanswered(true);
        bool started = false;
        withRunningClock(m_now, [&started] { started = PosCore::instance()->startFiscalPeriod(0); });
        QVERIFY2(started, qPrintable(PosCore::instance()->lastError()));
    }

    // The review stays open while the document table is written from
    // outside the till's connection; the next sale is stored and closed
    // with its receipt, and the write stands.
    void saleWithReviewOpen_data()
    {
        QTest::addColumn<bool>("poolThread");
        QTest::newRow("another program") << false;
        QTest::newRow("the till's pool thread") << true;
    }
    void saleWithReviewOpen()
    {
        QFETCH(bool, poolThread);
        const int earlier = sellCoffee();
        QCOMPARE(storedSale(earlier), QStringLiteral("ok|fiscal|1"));
        const WindowsOpenedHere opened;
        QWidget *review = openReview();
        QVERIFY(review);
        QVERIFY(review->findChild<QTabWidget *>(QStringLiteral("tableTab")));

        const QString write = QStringLiteral("UPDATE document SET note = 'x' WHERE id = %1").arg(earlier);
        if (poolThread) {
            // As the push writes a sale's remote id: a task of the global
            // pool on a connection of its own thread.
            QThread *main = QThread::currentThread();
            QFuture<QString> written = QtConcurrent::run(QThreadPool::globalInstance(), [write, main] {
                if (QThread::currentThread() == main)
                    return QStringLiteral("ran on the main thread");
                Baza *baza = Baza::instance();
                baza->createThreadConnection();
                QString error;
                {
                    QSqlQuery query = sqlQuery(baza->database());
                    if (!query.exec(write))
                        error = query.lastError().text();
                }
                baza->closeThreadConnection();
                return error;
            });
            // Not waitForFinished(): a task not yet started would be taken
            // off the pool and run here, on the main thread's connection.
            QTRY_VERIFY_WITH_TIMEOUT(written.isFinished(), 30000);
            QCOMPARE(written.result(), QString());
        } else {
            QCOMPARE(sql(write + QLatin1Char(';')), QStringList());
        }

        const int id = sellCoffee();
        QVERIFY2(m_screen->lastError().isEmpty(), qPrintable(m_screen->lastError()));
        QCOMPARE(storedSale(id), QStringLiteral("ok|fiscal|1"));
        QCOMPARE(sql(QStringLiteral("SELECT note FROM document WHERE id = %1;").arg(earlier)),
                 QStringList{QStringLiteral("x")});
        QVERIFY(openWindow("SalesForShiftForm"));
    }

    // Each window of the sales menu that lists rows from the till's
    // connection, every page of the review, and the administration's table
    // view leave nothing reading.
    void windowsLeaveNothingReading_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::newRow("Pregled prodaje") << QStringLiteral("Pregled prodaje") << QStringLiteral("SalesForShiftForm");
        QTest::newRow("Pretraga dokumenata")
            << QStringLiteral("Pretraga dokumenata") << QStringLiteral("DocumentSearchForm");
        QTest::newRow("Stanje magacina") << QStringLiteral("Stanje magacina") << QStringLiteral("StoreStockForm");
        QTest::newRow("Kartica artikla") << QStringLiteral("Kartica artikla") << QStringLiteral("ItemHistoryForm");
        QTest::newRow("Izlaz robe") << QStringLiteral("Izlaz robe") << QStringLiteral("DocumentForm");
        // "Administracija Baze" → the document table, by its entry's name.
        QTest::newRow("Administracija Baze: document")
            << QStringLiteral("#tableAdministrationMenu_document") << QStringLiteral("TableAdministrationForm");
    }
    void windowsLeaveNothingReading()
    {
        if (m_mysql)
            QSKIP("MariaDB's client reads every result whole: no statement holds a snapshot between events");
        QFETCH(QString, entry);
        QFETCH(QString, window);
        QAction *action = entry.startsWith(QLatin1Char('#')) ? namedAction(entry.mid(1)) : menuEntry(entry);
        QVERIFY(action);
        // Closed on every way out, so that a window found reading here is
        // not blamed on the next one.
        const WindowsOpenedHere opened;
        action->trigger();
        QCoreApplication::processEvents();
        QWidget *shown = openWindow(qPrintable(window));
        QVERIFY(shown);
        QVERIFY2(reading().isEmpty(), qPrintable(reading().join(QStringLiteral(" | "))));
        // The review's pages each run their own query; the history runs its
        // own on the button.
        if (auto *pages = shown->findChild<QTabWidget *>(QStringLiteral("tableTab"))) {
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                QCoreApplication::processEvents();
                QVERIFY2(reading().isEmpty(),
                         qPrintable(pages->tabText(page) + QStringLiteral(": ") + reading().join(QStringLiteral(" | "))));
            }
        }
        if (shown->inherits("ItemHistoryForm")) {
            QVERIFY(QMetaObject::invokeMethod(shown, "on_showHistory_clicked"));
            QVERIFY2(reading().isEmpty(), qPrintable(reading().join(QStringLiteral(" | "))));
        }
    }

    // The windows that list the years' documents read them in pages and
    // still reach the last one: the administration's list scrolled to its
    // end holds every document, and the document search sorted by a column
    // over every document shows the last one by it first. No page leaves a
    // statement reading.
    void windowsReachTheLastDocument()
    {
        const WindowsOpenedHere opened;
        const QString count = sql(QStringLiteral("SELECT COUNT(*) FROM document;")).value(0);
        const QString newest = sql(QStringLiteral("SELECT MAX(id) FROM document;")).value(0);
        QVERIFY(count.toInt() > 300);

        QWidget *admin = openFrom(namedAction(QStringLiteral("tableAdministrationMenu_document")), "TableAdministrationForm");
        QVERIFY(admin);
        QWidget *records = admin->findChild<QWidget *>(QStringLiteral("recordSelectForm"));
        QVERIFY(records);
        auto *list = records->findChild<QTableView *>(QStringLiteral("table"));
        QVERIFY(list && list->model());
        QAbstractItemModel *rows = list->model();
        QVERIFY(rows->rowCount() < count.toInt());
        while (rows->canFetchMore(QModelIndex())) {
            rows->fetchMore(QModelIndex());
            QVERIFY2(stillReading().isEmpty(), qPrintable(stillReading()));
        }
        QCOMPARE(rows->rowCount(), count.toInt());
        QCOMPARE(rows->index(rows->rowCount() - 1, 0).data().toString(), newest);

        QWidget *search = openFrom(menuEntry(QStringLiteral("Pretraga dokumenata")), "DocumentSearchForm");
        QVERIFY(search);
        auto *found = search->findChild<QTableView *>(QStringLiteral("tableView"));
        QVERIFY(found && found->model());
        // Sorted by the id ascending, then descending: the newest comes first.
        found->sortByColumn(0, Qt::AscendingOrder);
        found->sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(found->model()->index(0, 0).data().toString(), newest);
        QVERIFY2(stillReading().isEmpty(), qPrintable(stillReading()));
    }

    // Another connection holds the SQLite file in a write transaction: a
    // line scanned meanwhile, and F10, say on the screen that the sale was
    // not stored and why. Once it lets go, F10 stores the sale with both
    // lines.
    void refusedSaveIsTold()
    {
        if (m_mysql)
            QSKIP("A MariaDB till waits for row locks instead; the refused begin is SQLite's");
        scan(QStringLiteral("1001"));
        Document *sale = m_screen->document();
        QVERIFY(sale);
        const int id = sale->id();
        QVERIFY(id != 0);
        const QString told = QString::fromUtf8("Dokument nije sačuvan: bazu drži drugi program ili prozor");
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(m_file);
            QVERIFY(holder.open());
            QSqlQuery hold(holder);
            QVERIFY2(hold.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(hold.lastError().text()));

            scan(QStringLiteral("1001"));
            QVERIFY2(m_screen->lastError().startsWith(told), qPrintable(m_screen->lastError()));
            QVERIFY(m_screen->form()->lastError->isVisibleTo(m_screen));
            m_screen->setLastError(QString());
            m_screen->payCash();
            closeSale();
            QVERIFY2(m_screen->lastError().startsWith(told), qPrintable(m_screen->lastError()));
            QCOMPARE(m_screen->document(), sale);

            QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
            hold = QSqlQuery();
            holder.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        QCOMPARE(storedSale(id), QStringLiteral("open|none|1"));

        closeSale();
        QVERIFY2(m_screen->lastError().isEmpty(), qPrintable(m_screen->lastError()));
        QCOMPARE(storedSale(id), QStringLiteral("ok|fiscal|2"));
    }

    void cleanupTestCase() { ProgramShutdown::run(); }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestReviewLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reviewlock.moc"
