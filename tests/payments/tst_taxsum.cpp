// Sales per tax rate and exemption on both engines: which documents count,
// the period's bounds, the store, and exempt lines apart from taxed ones.
#include "LogCapture.h"
#include "MasterFixture.h"
#include "StoredTime.h"
#include "TaxSumModel.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <cmath>

namespace {

// Document 1 is issued at exactly this moment, so the rows that start here test that the lower
// bound is inclusive.
const QDateTime jan10(QDate(2026, 1, 10), QTime(10, 0));
// Midnight opening the day, and the issue time of document 3: a period that stops here must leave
// that document out.
const QDateTime jan20(QDate(2026, 1, 20), QTime(0, 0));

// Issue dates go in as bound date-times, the way the program writes them.
bool addDocument(int id, int typeId, const char *status, int store, const QDateTime &issued)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO document (id, type_id, status, supplier_id, issue_date) "
                                 "VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(id);
    query.addBindValue(typeId);
    query.addBindValue(QString::fromLatin1(status));
    query.addBindValue(store);
    query.addBindValue(StoredTime::bound(query.driver(), issued));
    // The database's own message goes to the log, because the caller's QVERIFY only sees false.
    if (!query.exec()) {
        qWarning() << query.lastError().text();
        return false;
    }
    return true;
}

// Sales type 1 is fiscal (3), estimate type 2 is not. Rates 21 and 7;
// exemption 1 keeps the full-rate tax in tax_amount.
const char *master = "INSERT INTO subject (id, name) VALUES (10, 'Radnja A'), (11, 'Radnja B');"
                     "INSERT INTO item (id, code, name, price) VALUES (1, 'A', 'Artikal', 10);"
                     "INSERT INTO tax (id, name, percent) VALUES (1, 'PDV 21', 21), (2, 'PDV 7', 7);"
                     "INSERT INTO tax_exempt (id, code, name) VALUES (1, 'CL17', 'Oslobodjeno');"
                     "INSERT INTO document_type (id, name, type, customer, stock, payment, code, report, fiscal, sync)"
                     " VALUES (1, 'Racun', 'racun', 0, 1, 1, 1, 0, 3, 1), (2, 'Predracun', 'predracun', 0, 0, 0, 1, 0, 0, 1)";

// Document 1 at the period's start in store 10, 2 in store 11, 3 exactly at
// its end, 4 still open, 5 an estimate.
const char *lines = "INSERT INTO document_item (id, document_id, item_id, quantity, price, discount, tax_id, tax_amount,"
                    " tax_exempt_id) VALUES"
                    " (1, 1, 1, 2, 12.10, 0, 1, 4.20, NULL), (2, 1, 1, 1, 10.70, 0.70, 2, 0.65, NULL),"
                    " (3, 1, 1, 1, 121, 0, 1, 21, 1), (4, 2, 1, 1, 24.20, 0, 1, 4.20, NULL),"
                    " (5, 3, 1, 1, 100, 0, 1, 17.36, NULL), (6, 4, 1, 1, 50, 0, 1, 8.68, NULL),"
                    " (7, 5, 1, 1, 60, 0, 1, 10.41, NULL)";

// Flattens each model row to "rate|exemption code|amount|tax", for example "21||24.2|4.2" for a
// taxed group, where the code is empty.
QStringList sums(const TaxSumModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells{QString::number(model.index(row, 0).data().toDouble()),
                          model.index(row, 1).data().toString()};
        // Sums of doubles can be off in the last digits, so both money columns are rounded to
        // cents before they become text. Trailing zeros vanish: 24.20 reads "24.2".
        for (int column = 2; column < 4; ++column)
            cells << QString::number(std::round(model.index(row, column).data().toDouble() * 100) / 100);
        rows << cells.join(QLatin1Char('|'));
    }
    // Makes the comparison independent of the model's row order. The sort is by text, so "21"
    // comes before "7", and the expected lists must be written in that order.
    rows.sort();
    return rows;
}

} // namespace

// The first test checks the sums against a table of periods and stores on each engine; the second
// makes the model's query fail and checks the warning.
class TestTaxSum : public QObject
{
    Q_OBJECT

private slots:
    // Each case is added once per engine. A home of 0 selects every store, and invalid date-times
    // leave the period open at both ends.
    void sumsPerRateAndExemption_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("stop");
        QTest::addColumn<int>("home");
        QTest::addColumn<QStringList>("expected");
        const QStringList store10{"0|CL17|100|0", "21||24.2|4.2", "7||10|0.65"};
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const QByteArray name = engine == DbFixture::Sqlite ? "sqlite " : "mysql ";
            QTest::newRow(name + "one store, start in, stop out") << engine << jan10 << jan20 << 10 << store10;
            // Document 2 of store 11 adds its 24.20 and 4.20 to the 21 rate: 48.4 and 8.4.
            QTest::newRow(name + "every store") << engine << jan10 << jan20 << 0
                                                << QStringList{"0|CL17|100|0", "21||48.4|8.4", "7||10|0.65"};
            QTest::newRow(name + "other store") << engine << jan10 << jan20 << 11 << QStringList{"21||24.2|4.2"};
            // Without bounds document 3 joins in: 24.20 + 100 = 124.2 and 4.20 + 17.36 = 21.56.
            // Open document 4 and estimate 5 still count nothing.
            QTest::newRow(name + "no bounds") << engine << QDateTime() << QDateTime() << 10
                                              << QStringList{"0|CL17|100|0", "21||124.2|21.56", "7||10|0.65"};
            // Starting one second after document 1 and ending a day later, the period holds no
            // document at all, so the model must have no rows rather than rows of zeros.
            QTest::newRow(name + "no sale in period")
                << engine << jan10.addSecs(1) << jan10.addDays(1) << 10 << QStringList();
        }
    }
    void sumsPerRateAndExemption()
    {
        QFETCH(int, engine);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, stop);
        QFETCH(int, home);
        QFETCH(QStringList, expected);
        // Asked only for the MySQL rows and before the fixture is built, so the SQLite rows do not
        // depend on a server.
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        MasterFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // Rows go in parents first: stores, item, rates and types, then the documents that name
        // them, then the lines that name the documents.
        QVERIFY2(db.exec(master), qPrintable(db.error()));
        QVERIFY(addDocument(1, 1, "ok", 10, jan10));
        QVERIFY(addDocument(2, 1, "ok", 11, jan10.addDays(5)));
        QVERIFY(addDocument(3, 1, "ok", 10, jan20));
        QVERIFY(addDocument(4, 1, "open", 10, jan10.addDays(2)));
        QVERIFY(addDocument(5, 2, "ok", 10, jan10.addDays(2)));
        QVERIFY2(db.exec(lines), qPrintable(db.error()));

        TaxSumModel model;
        QCOMPARE(model.rowCount(), 0);
        model.load(start, stop, home);
        QCOMPARE(sums(model), expected);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Oslob. PDV"));
    }

    // One engine is enough here, as the subject is the model's reaction to a failed statement and
    // not the SQL itself.
    void failedStatementWarnsAndEmpties()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // Takes away a table the model's query reads, so that load() fails on an otherwise valid
        // schema.
        QVERIFY(db.exec("DROP TABLE tax_exempt"));
        TaxSumModel model;
        // Must exist before load(), or the warning would be issued with nothing capturing it.
        LogCapture log;
        model.load(jan10, jan20, 0);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Greska pretrage modela poreza za period")));
    }
};

// The test class with Q_OBJECT lives in this .cpp, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestTaxSum)
#include "tst_taxsum.moc"
