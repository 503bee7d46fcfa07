// The cash flow and the payment sums of a period on both engines: which
// documents and payments count, the bounds, the store, open ends.
#include "CashFlowModel.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "PaymentSumModel.h"
#include "SalesData.h"
#include "StoredTime.h"

#include <QSqlDatabase>
#include <QtTest>

using namespace SalesData;

namespace {

// A deposit or withdrawal of store 10 as the till stores it, by where its
// registration stands ("kind state amount"): "printer" registered by a
// fiscal printer (closed, numbered, its fiscal id, no code), "efiscal"
// registered by the tax service (its code too), "refused" (kept deleted,
// unnumbered, with the reason), "pending" (under way: open, unnumbered,
// marked in fiscal_pending). Each one an hour after the one before.
bool addCash(int id, const QString &spec)
{
    const QStringList part = spec.split(QLatin1Char(' '));
    const int type = part.at(0) == QLatin1String("deposit") ? 9 : 10;
    const QString state = part.at(1);
    const double amount = part.at(2).toDouble();
    const QDateTime issued = day.addSecs((7 + id) * 3600);
    const bool registered = state == QLatin1String("printer") || state == QLatin1String("efiscal");
    const char *status = registered ? "ok" : state == QLatin1String("refused") ? "deleted" : "open";
    if (!addDocument(id, type, status, 10, issued))
        return false;
    const QVariant none(QVariant::String);
    const QVariant stamped = StoredTime::bound(QSqlDatabase::database(), issued);
    if (!run(QStringLiteral("INSERT INTO fiscal (id, document_id, amount, issue_date, code, error) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {id, id, amount, stamped, state == QLatin1String("efiscal") ? QVariant(QStringLiteral("FIC-%1").arg(id)) : none,
              state == QLatin1String("refused") ? QVariant(QStringLiteral("NIJE FISKALIZOVAN Odbijeno")) : none}))
        return false;
    if (registered)
        return run(QStringLiteral("UPDATE document SET number = ?, fiscal_id = ? WHERE id = ?"), {id, id, id});
    if (state == QLatin1String("pending"))
        return run(QStringLiteral("INSERT INTO fiscal_pending (document_id, till, started_at, reference) "
                                  "VALUES (?, 'kasa', ?, '0')"),
                   {id, stamped});
    return true;
}

// Store 10 on day 10: deposits 1 (older) and 2 (newer), an unregistered
// deposit 3, sales 4 (cash 30 + card 20) and 5 (cash 12.5), a cash refund
// 6 (-5), an open sale 7, an estimate 8, a registered withdrawal 9 (70)
// and an unregistered one 10. Store 11: sale 11 (cash 100). Sale 12 lies
// exactly at the end of the day, sale 13 a day later.
bool addDay()
{
    const QDateTime t = day.addSecs(8 * 3600);
    return addDocument(1, 9, "ok", 10, day) && addFiscal(1, 50, "D1") && addDocument(2, 9, "ok", 10, t)
        && addFiscal(2, 80, "D2") && addDocument(3, 9, "ok", 10, t) && addFiscal(3, 999, nullptr, "S")
        && addDocument(4, 1, "ok", 10, t) && addPayment(4, 1, 30) && addPayment(4, 2, 20)
        && addDocument(5, 1, "ok", 10, t) && addPayment(5, 1, 12.5) && addDocument(6, 1, "ok", 10, t)
        && addPayment(6, 1, -5) && addDocument(7, 1, "open", 10, t) && addPayment(7, 1, 1000)
        && addDocument(8, 2, "ok", 10, t) && addPayment(8, 1, 1000) && addDocument(9, 10, "ok", 10, t)
        && addFiscal(9, 70, "W1") && addDocument(10, 10, "ok", 10, t) && addFiscal(10, 1000, nullptr)
        && addDocument(11, 1, "ok", 11, t) && addPayment(11, 1, 100) && addDocument(12, 1, "ok", 10, day.addDays(1))
        && addPayment(12, 2, 7) && addDocument(13, 1, "ok", 10, day.addDays(2)) && addPayment(13, 2, 9);
}
} // namespace

class TestSalesModels : public QObject
{
    Q_OBJECT

private slots:
    void cashFlow_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("stop");
        QTest::addColumn<int>("home");
        QTest::addColumn<QString>("expected");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const QByteArray name = engine == DbFixture::Sqlite ? "sqlite " : "mysql ";
            QTest::newRow(name + "store day") << engine << day << day.addDays(1) << 10
                                              << "Uplata|80;Prodaja|42.5;Povrati|-5;Isplate|-70";
            QTest::newRow(name + "every store") << engine << day << day.addDays(1) << 0
                                                << "Uplata|80;Prodaja|142.5;Povrati|-5;Isplate|-70";
            QTest::newRow(name + "nothing") << engine << day.addDays(5) << day.addDays(6) << 10 << "Isplate|-";
            QTest::newRow(name + "start at first deposit only") << engine << day << day.addSecs(1) << 10
                                                                << "Uplata|50;Isplate|-";
            // A null stop ends the period now (the clock is at day 1 noon).
            QTest::newRow(name + "open end") << engine << day.addSecs(3600) << QDateTime() << 10
                                             << "Uplata|80;Prodaja|42.5;Povrati|-5;Isplate|-70";
        }
    }
    void cashFlow()
    {
        QFETCH(int, engine);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, stop);
        QFETCH(int, home);
        QFETCH(QString, expected);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        FixedClock clock(day.addSecs(12 * 3600));
        MasterFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(addMaster(db), qPrintable(db.error()));
        QVERIFY(addDay());
        CashFlowModel model;
        model.load(start, stop, home);
        // Sales and refunds come in the engine's grouping order.
        QStringList rows = cells(model).split(QLatin1Char(';'));
        rows.sort();
        QStringList wanted = expected.split(QLatin1Char(';'));
        wanted.sort();
        QCOMPARE(rows, wanted);
        QVERIFY(cells(model).split(QLatin1Char(';')).last().startsWith(QLatin1String("Isplate|")));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Naziv"));
    }

    // Only what a device or service registered counts, on either kind of
    // till: a refused deposit or one under way neither shows nor replaces
    // the deposit registered before it.
    void cashFlowOfRegisteredCash_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("expected");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const QByteArray name = engine == DbFixture::Sqlite ? "sqlite " : "mysql ";
            const auto row = [&](const char *title, const QStringList &stored, const char *expected) {
                QTest::newRow(name + title) << engine << stored << QString::fromLatin1(expected);
            };
            row("printer deposit", {"deposit printer 50"}, "Uplata|50;Isplate|-");
            row("refused deposit", {"deposit refused 50"}, "Isplate|-");
            row("deposit under way", {"deposit pending 50"}, "Isplate|-");
            row("corrected deposit", {"deposit printer 50", "deposit printer 80"}, "Uplata|80;Isplate|-");
            row("correction refused", {"deposit printer 50", "deposit refused 80"}, "Uplata|50;Isplate|-");
            row("correction under way", {"deposit printer 50", "deposit pending 80"}, "Uplata|50;Isplate|-");
            row("withdrawals", {"withdrawal printer 70", "withdrawal refused 100", "withdrawal pending 20",
                                "withdrawal printer 30"},
                "Isplate|-100");
            row("e-fiscal", {"deposit efiscal 60", "withdrawal efiscal 25", "deposit refused 90"},
                "Uplata|60;Isplate|-25");
        }
    }
    void cashFlowOfRegisteredCash()
    {
        QFETCH(int, engine);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        MasterFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(addMaster(db), qPrintable(db.error()));
        for (int i = 0; i < stored.size(); ++i)
            QVERIFY2(addCash(i + 1, stored.at(i)), qPrintable(stored.at(i)));
        CashFlowModel model;
        model.load(day, day.addDays(1), 10);
        QCOMPARE(cells(model), expected);
    }

    void paymentSums_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("stop");
        QTest::addColumn<int>("home");
        QTest::addColumn<QString>("expected");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const QByteArray name = engine == DbFixture::Sqlite ? "sqlite " : "mysql ";
            QTest::newRow(name + "store day") << engine << day << day.addDays(1) << 10
                                              << "Gotovina|3|37.5;Kartica|1|20";
            QTest::newRow(name + "every store") << engine << day << day.addDays(1) << 0
                                                << "Gotovina|4|137.5;Kartica|1|20";
            // An open end counts the later sales too.
            QTest::newRow(name + "open end") << engine << day << QDateTime() << 10 << "Gotovina|3|37.5;Kartica|3|36";
        }
    }
    void paymentSums()
    {
        QFETCH(int, engine);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, stop);
        QFETCH(int, home);
        QFETCH(QString, expected);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        MasterFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(addMaster(db), qPrintable(db.error()));
        QVERIFY(addDay());
        PaymentSumModel model;
        model.load(start, stop, home);
        QStringList rows = cells(model).split(QLatin1Char(';'));
        rows.sort();
        QCOMPARE(rows.join(QLatin1Char(';')), expected);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ukupno"));
    }

    void failedStatementsWarn()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(db.exec("DROP TABLE payment"));
        LogCapture log;
        CashFlowModel cash;
        cash.load(day, day.addDays(1), 0);
        PaymentSumModel sums;
        sums.load(day, day.addDays(1), 0);
        QCOMPARE(cash.rowCount(), 0);
        QCOMPARE(sums.rowCount(), 0);
        QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Greska pretrage toka gotivine za period")));
        QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Greska pretrage modela sume placanja za period")));
    }
};

QTEST_MAIN(TestSalesModels)
#include "tst_salesmodels.moc"
