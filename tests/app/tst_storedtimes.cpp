// Every writer of a date-time column, run on SQLite in UTC and in
// Montenegro's zone across the autumn change, leaves UTC text in the one
// stored form whose text order is time order; and the same sale has the same
// times on SQLite and on MariaDB.
#include "Access.h"
#include "Baza.h"
#include "Card.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentPayment.h"
#include "File.h"
#include "Fiscal.h"
#include "FiscalClosure.h"
#include "FiscalPending.h"
#include "Installment.h"
#include "ItemStock.h"
#include "MasterFixture.h"
#include "Record.h"
#include "StoredTime.h"
#include "StoredTimeModel.h"
#include "TestEnv.h"
#include "TimeSource.h"
#include "User.h"
#include "ValueLogger.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QtTest>

#include <ctime>
#include <functional>

namespace {

// Changes the zone of the whole process, so it outlasts the test that calls it. The C library
// caches the zone, and without tzset() local conversions could go on using the previous TZ.
void setZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

// Around 2026-10-25 01:00 UTC, when Montenegro's clocks go back from 03:00
// to 02:00: local 02:30 comes twice, and local text order is not time order.
QList<QDateTime> instants()
{
    // The four moments in UTC are 01:30, 00:55, 00:30 and 01:05, deliberately unsorted. In time
    // order their local clock readings are 02:30, 02:55, 02:05 and 02:30, so a writer that stored
    // local text would give both a wrong order and two equal texts.
    const QDateTime change(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC);
    return {change.addSecs(30 * 60), change.addSecs(-5 * 60), change.addSecs(-30 * 60), change.addSecs(5 * 60)};
}

// One of the program's writers: writes the n-th row at `at`.
struct Writer {
    // A plain C string, so that it can be handed directly to QVERIFY2 as the failure message.
    const char *table;
    QStringList columns;
    // Has to add a new row on each call, because the test expects one stored text per moment. A
    // false return means the write failed, with the reason already logged.
    std::function<bool(int n, const QDateTime &at)> write;
};

// A template, so that the plain Record and the classes with their own setters share one path. The
// error is logged here because the caller's failure message names only the table.
template<class T>
bool saved(T &row)
{
    if (row.dbSave())
        return true;
    qWarning() << row.tableName() << row.lastError();
    return false;
}

// Builds the list afresh on each call and writes nothing until a write function is run. A writer
// uses n where its rows get distinct values and leaves it unnamed where they can be alike.
QList<Writer> writers()
{
    return {
        {"document", {"issue_date", "receipt_date", "due_date", "payment_date"},
         [](int n, const QDateTime &at) {
             Document document;
             document.setSupplierId(1);
             // A completed, coded document keeps the issue date it is given.
             document.setStatus(QStringLiteral("ok"));
             // The codes run from T-0 to T-3, so each moment gets a document of its own.
             document.setValue(QStringLiteral("code"), QStringLiteral("T-%1").arg(n));
             document.setIssueDate(at);
             document.setReceiptDate(at);
             document.setDueDate(at);
             document.setPaymentDate(at);
             return saved(document);
         }},
        {"payment", {"due_date"},
         [](int, const QDateTime &at) {
             DocumentPayment payment;
             payment.setValue(QStringLiteral("document_id"), 1);
             payment.setValue(QStringLiteral("payment_type_id"), 1);
             payment.setValue(QStringLiteral("type"), 0);
             payment.setValue(QStringLiteral("price"), 1);
             payment.setDueDate(at);
             return saved(payment);
         }},
        {"installment", {"due_date"},
         [](int, const QDateTime &at) {
             Installment installment;
             installment.setValue(QStringLiteral("document_id"), 1);
             installment.setValue(QStringLiteral("amount"), 1);
             installment.setValue(QStringLiteral("due_date"), at);
             return saved(installment);
         }},
        {"document_item", {"produced", "expires"},
         [](int, const QDateTime &at) {
             DocumentItem line;
             line.setValue(QStringLiteral("document_id"), 1);
             line.setValue(QStringLiteral("quantity"), 1);
             line.setValue(QStringLiteral("price"), 1);
             line.setValue(QStringLiteral("discount"), 0);
             line.setProduced(at);
             line.setExpires(at);
             return saved(line);
         }},
        {"item_stock", {"produced", "expires"},
         [](int n, const QDateTime &at) {
             ItemStock stock;
             // The id is given by the test and starts at 1: n from 0 to 3 gives the ids 1 to 4,
             // with item ids to match.
             stock.setValue(QStringLiteral("id"), n + 1);
             stock.setValue(QStringLiteral("subject_id"), 1);
             stock.setValue(QStringLiteral("item_id"), n + 1);
             stock.setValue(QStringLiteral("quantity"), 1);
             stock.setProduced(at);
             stock.setExpires(at);
             return saved(stock);
         }},
        {"card", {"valid_from", "valid_until"},
         [](int n, const QDateTime &at) {
             Card card;
             card.setValue(QStringLiteral("code"), QStringLiteral("C%1").arg(n));
             card.setValidFrom(at);
             card.setValidUntil(at);
             return saved(card);
         }},
        {"fiscal", {"issue_date", "fiscal_date"},
         [](int, const QDateTime &at) {
             Fiscal fiscal;
             fiscal.setIssueDate(at);
             fiscal.setFiscalDate(at);
             return saved(fiscal);
         }},
        {"fiscal_closure", {"started_at", "closed_at"},
         [](int, const QDateTime &at) {
             FiscalClosure closure;
             closure.setStartedAt(at);
             closure.setClosedAt(at);
             return saved(closure);
         }},
        {"access", {"access_time"},
         [](int, const QDateTime &at) {
             Access access;
             access.setAccessTime(at);
             return saved(access);
         }},
        {"shift", {"start", "end"},
         [](int, const QDateTime &at) {
             Record shift;
             // The plain Record has to be told its table before any value is set or saved.
             shift.setTableName(QStringLiteral("shift"));
             shift.setValue(QStringLiteral("user_id"), 1);
             shift.setValue(QStringLiteral("start"), at);
             shift.setValue(QStringLiteral("end"), at);
             return saved(shift);
         }},
        {"file", {"modified"},
         [](int n, const QDateTime &at) {
             File file;
             file.setValue(QStringLiteral("name"), QStringLiteral("f%1").arg(n));
             file.setValue(QStringLiteral("path"), QStringLiteral("f%1").arg(n));
             file.setValue(QStringLiteral("modified"), at);
             return saved(file);
         }},
        {"user", {"created_at", "updated_at"},
         [](int n, const QDateTime &at) {
             User user;
             user.setValue(QStringLiteral("username"), QStringLiteral("u%1").arg(n));
             user.setValue(QStringLiteral("password_hash"), QStringLiteral("x"));
             user.setValue(QStringLiteral("created_at"), at);
             user.setValue(QStringLiteral("updated_at"), at);
             return saved(user);
         }},
        {"fiscal_pending", {"started_at"},
         [](int n, const QDateTime &at) {
             // This insert takes no time argument, so the moment is supplied through the program's
             // clock. The clock is put back before returning on success and failure alike, or
             // later writers would run on a frozen time.
             TimeSource::setNow(at);
             QString error;
             const bool ok = FiscalPending::insert(Baza::instance()->database(), n + 1, QString(), QStringLiteral("open"), &error);
             TimeSource::reset();
             // The comma expression logs the error and then yields false, so it runs only when the
             // insert failed.
             return ok || (qWarning() << error, false);
         }},
        {"variable_record", {"record_date"},
         [](int n, const QDateTime &at) {
             TimeSource::setNow(at);
             // Constructing the logger is the only step taken under the set clock, so the row must
             // be written there. One written later, for instance by the destructor, would carry
             // the real time and fail the comparison.
             ValueLogger logger(QStringLiteral("v%1").arg(n), n);
             TimeSource::reset();
             return logger.lastError().isEmpty() || (qWarning() << logger.lastError(), false);
         }},
    };
}

// Converts first, so a local and a UTC value of one moment give the same text. Milliseconds are
// dropped: 00:30:15.250 becomes 2026-10-25T00:30:15Z.
QString utcText(const QDateTime &at)
{
    return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

} // namespace

// The first test reads the stored text itself, the second compares what two engines store and give
// back, and the third goes through a table model. Each sets the zone it needs rather than relying
// on the test before it.
class TestStoredTimes : public QObject
{
    Q_OBJECT

private slots:
    // The tests below leave Podgorica's zone set. This sets UTC and does not restore the zone the
    // process started with.
    void cleanupTestCase() { setZone("UTC"); }

    void everyWriterStoresTheOneForm_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // In UTC, local and UTC clock readings agree, so this row mainly proves the text form; the
        // Podgorica row is the one that exposes a missing conversion.
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("Europe/Podgorica") << QByteArray("Europe/Podgorica");
    }
    void everyWriterStoresTheOneForm()
    {
        QFETCH(QByteArray, zone);
        // Must come before the toLocalTime() calls below, which convert by the zone in force at
        // that moment.
        setZone(zone);
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // Rejects a space in place of the T, fractions of a second and a numeric offset, each of
        // which would break comparison by text.
        const QRegularExpression oneForm(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"));
        const QList<QDateTime> moments = instants();
        const QSet<QString> covered = [] {
            QSet<QString> tables;
            for (const Writer &writer : writers())
                tables.insert(QString::fromLatin1(writer.table));
            return tables;
        }();
        // Every table of the schema with a date-time column has its writer here.
        for (const QString &table : Baza::instance()->database().tables(QSql::Tables)) {
            // The check goes by table. A date-time column added to a table already covered is
            // tested only once it is also listed in that writer's columns.
            if (!Record::dateTimeColumns(table).isEmpty())
                QVERIFY2(covered.contains(table), qPrintable(table));
        }

        // All writers share one database, and each query reads its whole table. A writer therefore
        // needs its table empty at its turn, and none may add rows to the table of a later one.
        for (const Writer &writer : writers()) {
            // Written as local time, in an order that is not time order.
            for (int n = 0; n < moments.size(); ++n)
                QVERIFY2(writer.write(n, moments.at(n).toLocalTime()), writer.table);
            for (const QString &column : writer.columns) {
                QSqlQuery query(Baza::instance()->database());
                // The column name is quoted because shift has a column called end, which is an SQL
                // keyword.
                QVERIFY(query.exec(QStringLiteral("SELECT \"%1\" FROM %2 ORDER BY \"%1\"").arg(column, writer.table)));
                QStringList texts;
                while (query.next())
                    texts << query.value(0).toString();
                QStringList expected;
                QList<QDateTime> sorted = moments;
                // QDateTime compares by moment, so this gives 00:30, 00:55, 01:05 and 01:30 UTC.
                std::sort(sorted.begin(), sorted.end());
                for (const QDateTime &at : sorted)
                    expected << utcText(at);
                const QString where = QString::fromLatin1(writer.table) + QLatin1Char('.') + column;
                // Checked before the comparison so that a wrong form is reported with its table
                // and column. The comparison then also catches missing or surplus rows.
                for (const QString &text : texts)
                    QVERIFY2(oneForm.match(text).hasMatch(), qPrintable(where + ": " + text));
                // Text order is the order of the moments.
                QCOMPARE(texts, expected);
            }
        }
    }

    // One sale written on both engines: the same moments read back, UTC
    // fields on MariaDB, even for the hour a spring change skips locally.
    void sameSaleOnBothEngines()
    {
        REQUIRE_MYSQL();
        setZone("Europe/Podgorica");
        // The first two read 02:30:15 on the local clock, an hour apart in fact. The third is
        // 04:30 local, but its UTC fields, 02:30, name a local time that does not exist that day,
        // so reading them as local would shift it.
        const QList<QDateTime> moments{QDateTime(QDate(2026, 10, 25), QTime(0, 30, 15, 250), Qt::UTC),
                                       QDateTime(QDate(2026, 10, 25), QTime(1, 30, 15), Qt::UTC),
                                       QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::UTC)};
        // One list per engine, SQLite first, each holding the issue date and due date of every
        // moment in turn.
        QList<QList<QDateTime>> read;
        for (DbFixture::Engine engine : {DbFixture::Sqlite, DbFixture::Mysql}) {
            MasterFixture db(engine);
            QVERIFY2(db.isValid(), qPrintable(db.error()));
            QVERIFY(db.exec("INSERT INTO subject (id, name) VALUES (1, 'Radnja')"));
            QList<QDateTime> back;
            for (const QDateTime &at : moments) {
                Document sale;
                sale.setSupplierId(1);
                sale.setStatus(QStringLiteral("ok"));
                // The list grows by two per sale, so the codes are R-0, R-2 and R-4.
                sale.setValue(QStringLiteral("code"), QStringLiteral("R-%1").arg(back.size()));
                sale.setIssueDate(at.toLocalTime());
                sale.setDueDate(at.toLocalTime());
                QVERIFY2(sale.dbSave(), qPrintable(sale.lastError()));
                // Reads the column text past the Document class, so that matching mistakes in
                // saving and loading cannot cancel out. With no row, value(0) is empty and the
                // comparison fails.
                const QString stored = db.cli(QStringLiteral("SELECT issue_date, due_date FROM document WHERE id = %1")
                                                  .arg(sale.id()))
                                           .value(0);
                const QString fields = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                // For the first moment SQLite holds 2026-10-25T00:30:15Z and MariaDB 2026-10-25
                // 00:30:15.
                const QString expected = engine == DbFixture::Sqlite ? utcText(at) : fields;
                QCOMPARE(stored, expected + QLatin1Char('|') + expected);
                Document loaded;
                loaded.dbLoad(sale.id());
                // Equality of QDateTime looks at the moment alone, so a value returned in UTC
                // would pass the later comparisons unnoticed.
                QCOMPARE(loaded.issueDate().timeSpec(), Qt::LocalTime);
                QCOMPARE(loaded.dueDate().timeSpec(), Qt::LocalTime);
                back << loaded.issueDate() << loaded.dueDate();
            }
            read << back;
        }
        QCOMPARE(read.at(0), read.at(1));
        // Index 2 * i picks the issue dates. Whole seconds are compared because the 250 ms of the
        // first moment are not stored.
        for (int i = 0; i < moments.size(); ++i)
            QCOMPARE(read.at(0).at(2 * i).toSecsSinceEpoch(), moments.at(i).toSecsSinceEpoch());
    }

    // A table model fills its edit cache from what its views were shown: a
    // row with one cell edited still shows, and stores, its own moments.
    void editedRowKeepsItsMoments()
    {
        setZone("Europe/Podgorica");
        for (DbFixture::Engine engine : {DbFixture::Sqlite, DbFixture::Mysql}) {
            // Leaves out only the MariaDB round, so the SQLite round still counts on a machine
            // without a server.
            if (engine == DbFixture::Mysql && !TestEnv::hasMysql())
                continue;
            MasterFixture db(engine);
            QVERIFY2(db.isValid(), qPrintable(db.error()));
            QVERIFY(db.exec("INSERT INTO subject (id, name) VALUES (1, 'Radnja')"));
            const QDateTime at(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC);
            Document sale;
            sale.setSupplierId(1);
            sale.setStatus(QStringLiteral("ok"));
            sale.setValue(QStringLiteral("code"), QStringLiteral("R-1"));
            sale.setIssueDate(at.toLocalTime());
            QVERIFY2(sale.dbSave(), qPrintable(sale.lastError()));

            // Declared after the fixture, so it is destroyed first and lets go of the connection
            // before the fixture ends.
            StoredTimeModel<QSqlTableModel> model(nullptr, Baza::instance()->database());
            model.setTable(QStringLiteral("document"));
            // Keeps edits in the model's cache until submitAll(), so the checks in between see the
            // cached row and not a freshly selected one.
            model.setEditStrategy(QSqlTableModel::OnManualSubmit);
            QVERIFY2(model.select(), qPrintable(model.lastError().text()));
            const int date = model.fieldIndex(QStringLiteral("issue_date"));
            const int note = model.fieldIndex(QStringLiteral("description"));
            QVERIFY(date >= 0 && note >= 0);
            QCOMPARE(model.index(0, date).data().toDateTime(), at);
            QVERIFY(model.setData(model.index(0, note), QStringLiteral("izmjena")));
            // The moment is 12:00 local in July, so a wrong conversion on the way into the cache
            // would show as a two-hour shift.
            QCOMPARE(model.index(0, date).data().toDateTime(), at);
            // The date cell committed as shown stores the same moment.
            QVERIFY(model.setData(model.index(0, date), model.index(0, date).data()));
            QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
            Document loaded;
            // Loaded through Document rather than the model, so the result does not depend on the
            // model's own conversion.
            loaded.dbLoad(sale.id());
            QCOMPARE(loaded.issueDate(), at);
        }
    }
};

QTEST_MAIN(TestStoredTimes)
#include "tst_storedtimes.moc"
