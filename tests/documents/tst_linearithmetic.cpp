// The arithmetic of document lines: the worked table, roundings, discounts
// and their modes, exemption, setTotal, and a cross-check of generated
// lines, documents, merges and shares against an independent python decimal
// model of the same rules (linemodel.py).
#include "Decimal.h"
#include "Discount.h"
#include "DocumentItem.h"
#include "DocumentItemDiscountModel.h"
#include "DocumentItemModel.h"
#include "LinesFixture.h"
#include "LogCapture.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

// Turns a double into its shortest decimal text. Comparing these texts is stricter than QCOMPARE
// on two doubles, which accepts a small relative difference, so a wrong last digit cannot slip
// through.
QString exact(double value)
{
    return Decimal::fromDouble(value).toString();
}

// One discount rule as both sides receive it. Each rule used here sets either percent or amount
// and leaves the other 0.
struct DiscountSpec
{
    double percent;
    double amount;
    // 1 reckons the percent on the full amount, 2 on what the rows before it have left. On 19.98
    // after a 10 % row, 5 % is 0.999 with 1 and 0.8991 with 2.
    int apply;
};

// The C++ side of one generated line.
DocumentItem *buildLine(const QString &rate, double price, double quantity, bool exempt,
                        const QList<DiscountSpec> &discounts)
{
    // The caller owns the returned line; the tests wrap it in a unique_ptr at once.
    auto *line = new DocumentItem;
    line->setItemId(LinesFixture::itemOfRate(rate));
    line->setQuantity(quantity);
    line->setPrice(price);
    if (exempt)
        line->setTaxExemptId(1);
    // The ids run from 101 upwards, so two equal rules on one line still count as different
    // discounts.
    int id = 100;
    for (const DiscountSpec &spec : discounts) {
        // The smart pointer ends with each turn of the loop while the line is read long after it,
        // so addDiscount has to take what it needs during the call.
        auto d = LinesFixture::makeDiscount(++id, spec.percent, spec.amount, spec.apply);
        line->addDiscount(d.get());
    }
    return line;
}

// Each rule becomes an array of percent, amount and apply, in that order. The first two travel as
// text, so that the python side reads the same decimals and not a binary approximation; the order
// of the rows is kept because apply 2 depends on it.
QJsonArray discountArray(const QList<DiscountSpec> &discounts)
{
    QJsonArray rows;
    for (const DiscountSpec &spec : discounts)
        rows.append(QJsonArray{exact(spec.percent), exact(spec.amount), spec.apply});
    return rows;
}

// Runs the python model over the cases. False when the model did not run:
// the test has failed with the reason and compares nothing.
bool pythonModel(const QJsonArray &cases, QJsonArray *expected)
{
    // All cases go to the script in one run as a compact JSON array, and its output is collected
    // here.
    QByteArray out;
    if (!TestEnv::runReference(QStringLiteral("tests/documents/linemodel.py"), {},
                               QJsonDocument(cases).toJson(QJsonDocument::Compact), &out))
        return false;
    *expected = QJsonDocument::fromJson(out).array();
    // Output that cannot be parsed gives an empty array and still returns true. That is why each
    // caller compares the number of results with the number of cases before it reads any of them.
    return true;
}

// The raw input of one line, before the line itself rounds anything. The rate is kept as text
// because it is both the key for itemOfRate and the value handed to python.
struct GeneratedLine
{
    QString rate;
    double price;
    double quantity;
    bool exempt;
    QList<DiscountSpec> discounts;
};

// Lines with prices of 2 to 5 decimals, quantities with up to 4 (rounded
// to 3 by the line), refunds, exemptions and up to three discounts; many
// land on halves at the fifth decimal.
QList<GeneratedLine> generatedLines(int count)
{
    // The fixed seed yields the same lines on every run, so the index in a failure message can be
    // looked up again. It also makes the 200 lines of the document check the first 200 of the 400
    // in the line check. Adding, removing or reordering a draw below changes the lines that
    // follow.
    QRandomGenerator random(20260315);
    const QStringList rates{"21", "7", "0", "9.5", "10.25", "20", "10"};
    // 0.0005 and 7.0015 lie on a half at the third decimal, just where a line rounds its quantity.
    // The negative entries make refunds.
    const QList<double> quantities{0.5, 1, 2, 3, 0.25, 1.333, -1, -2.5, 0.125, 12, 0.0005, 7.0015};
    // Percent rules of both apply kinds and two fixed amounts. Since the same entry can be drawn
    // twice for a line, repeated discounts are covered as well.
    const QList<DiscountSpec> pool{{10, 0, 1}, {5, 0, 2}, {0, 1, 1}, {12.5, 0, 1}, {7.25, 0, 2}, {0, 0.35, 1},
                                   {33.33, 0, 2}};
    QList<GeneratedLine> lines;
    for (int i = 0; i < count; ++i) {
        GeneratedLine g;
        g.rate = rates.at(random.bounded(rates.size()));
        // bounded(4) gives 0 to 3, hence 2 to 5 decimals.
        const int decimals = 2 + random.bounded(4);
        const qint64 scale = qint64(std::pow(10, decimals));
        // The bound grows with the scale, so prices run up to 500 whatever the number of decimals:
        // with 2 decimals 1 to 50000 hundredths, with 5 decimals 1 to 50000000 units of 0.00001.
        // The added 1 keeps a price from being 0.
        g.price = double(1 + random.bounded(50000 * int(scale / 100))) / double(scale);
        // About one line in three gets a free quantity from -2.0000 to 9.9999 in steps of 0.0001,
        // zero included; the others take one from the list.
        g.quantity = random.bounded(3) == 0 ? double(random.bounded(-20000, 100000)) / 10000.0
                                            : quantities.at(random.bounded(quantities.size()));
        g.exempt = random.bounded(5) == 0;
        const int discounts = random.bounded(4);
        for (int k = 0; k < discounts; ++k)
            g.discounts.append(pool.at(random.bounded(pool.size())));
        lines.append(g);
    }
    return lines;
}

// Describes a line to the python model. Price, quantity and discounts pass through exact(), so
// both sides start from identical decimals. The kind tells the script what to compute; the
// document check removes it again, because there the enclosing case carries it.
QJsonObject lineCase(const GeneratedLine &g)
{
    return QJsonObject{{"kind", "line"},          {"price", exact(g.price)},  {"quantity", exact(g.quantity)},
                       {"rate", g.rate},          {"exempt", g.exempt},       {"discounts", discountArray(g.discounts)}};
}

} // namespace

// The tests come in two sorts: tables of figures worked out beforehand, and cross-checks that send
// many cases to the python model and compare the results by position. Slots ending in _data fill
// the table for the slot of the same name, which Qt Test then runs once per row.
class TestLineArithmetic : public QObject
{
    Q_OBJECT

private:
    // Held for the whole run: built before the first test and released after the last.
    std::unique_ptr<LinesFixture> m_fixture;

private slots:
    void initTestCase()
    {
        // Created here and not in a constructor, so that a fixture that cannot be set up fails
        // initTestCase with its own error text. Qt Test then runs none of the tests.
        m_fixture.reset(new LinesFixture(DbFixture::Sqlite));
        QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
    }
    void cleanupTestCase() { m_fixture.reset(); }

    // The two roundings differ only on negative halves: away goes from zero, up goes towards plus
    // infinity. At 0 decimals -2.5 becomes -3 with the first and -2 with the second, while 2.5
    // becomes 3 with both.
    void decimalRounding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("up");
        QTest::newRow("half up") << "2.5" << 0 << "3" << "3";
        QTest::newRow("negative half") << "-2.5" << 0 << "-3" << "-2";
        QTest::newRow("below half") << "1.00004999" << 4 << "1" << "1";
        QTest::newRow("money half") << "5.00005" << 4 << "5.0001" << "5.0001";
        // Rounding up gives -5.0000, which toString writes as -5 because it drops trailing zeros.
        QTest::newRow("negative money half") << "-5.00005" << 4 << "-5.0001" << "-5";
        QTest::newRow("no change") << "12.1" << 4 << "12.1" << "12.1";
    }
    void decimalRounding()
    {
        QFETCH(QString, value);
        QFETCH(int, decimals);
        QFETCH(QString, away);
        QFETCH(QString, up);
        // Read from text, so that a half is exactly a half; as a double, 5.00005 has no exact
        // value.
        const Decimal d = Decimal::fromString(value);
        QCOMPARE(d.rounded(decimals).toString(), away);
        QCOMPARE(d.roundedHalfUp(decimals).toString(), up);
    }

    void decimalFromDouble()
    {
        // Each double is read as the shortest decimal that reads back as it.
        QCOMPARE(Decimal::fromDouble(9.99).toString(), QStringLiteral("9.99"));
        // The error of the binary sum is already in the double and must be kept, not tidied away
        // to 0.3.
        QCOMPARE(Decimal::fromDouble(0.1 + 0.2).toString(), QStringLiteral("0.30000000000000004"));
        // Small and large values are written out in full, without an exponent.
        QCOMPARE(Decimal::fromDouble(-1e-7).toString(), QStringLiteral("-0.0000001"));
        QCOMPARE(Decimal::fromDouble(1.5e10).toString(), QStringLiteral("15000000000"));
        QCOMPARE(Decimal::fromString("17.9821").toDouble(), 17.9821);
        // Added as decimals the parts give exactly 17.9821, with no binary error from the
        // addition.
        QCOMPARE((Decimal::fromDouble(14.8612) + Decimal::fromDouble(3.1209)).toDouble(), 17.9821);
        // 999 / 121 = 8.25619..., the same division as 9.99 / 1.21, which gives the net price
        // found in the worked table below.
        QCOMPARE(Decimal::fromInt(999).dividedBy(Decimal::fromInt(121), 4).toString(), QStringLiteral("8.2562"));
        // A default Decimal is zero, and dividing by it yields 0 instead of failing.
        QCOMPARE(Decimal::fromInt(1).dividedBy(Decimal(), 4).toString(), QStringLiteral("0"));
        // Unlike toString, toFixed keeps the asked number of decimals, zeros included.
        QCOMPARE(Decimal::fromString("0.000005").toFixed(4), QStringLiteral("0.0000"));
        QCOMPARE(Decimal::fromString("-2.5").toFixed(2), QStringLiteral("-2.50"));
    }

    // The short column names follow the checks in workedValues: b is compared with
    // priceWithoutTax, a with amount, d with discountPercent, t with taxBase and x with
    // fullTaxAmount.
    void workedValues_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QList<int>>("discounts");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("d");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("total");
        // Discounts by id: 1 10 % apply 1; 2 5 % apply 2; 6 5 % apply 1;
        // 3 fixed 1.00.
        QTest::newRow("12.10 x 3") << 12.10 << QList<int>{} << 10.0 << 36.3 << 0.0 << 0.0 << 30.0 << 6.3 << 36.3;
        // Two at 9.99 make 19.98, less 1.998 leaves 17.982. The tax within it is 17.982 * 21 / 121
        // = 3.1208, and the base is the remainder, 14.8612.
        QTest::newRow("10 %") << 9.99 << QList<int>{1} << 8.2562 << 19.98 << 10.0 << 1.998 << 14.8612 << 3.1208
                              << 17.982;
        // The second row takes 5 % of 17.982, that is 0.8991. Together 2.8971 comes off, which is
        // 14.5 % of 19.98.
        QTest::newRow("10 %, 5 % on rest") << 9.99 << QList<int>{1, 2} << 8.2562 << 19.98 << 14.5 << 2.8971
                                           << 14.1181 << 2.9648 << 17.0829;
        // Here both percents reckon on 19.98: 1.998 + 0.999 = 2.997, or 15 %.
        QTest::newRow("10 %, 5 % on full") << 9.99 << QList<int>{1, 6} << 8.2562 << 19.98 << 15.0 << 2.997
                                           << 14.0355 << 2.9475 << 16.983;
        // 1 / 19.98 is 5.005 %, rounded to 5.01 %. That percent is applied again, so the discount
        // is 1.000998 and not 1, and 18.979002 is rounded to 18.979.
        QTest::newRow("fixed 1") << 9.99 << QList<int>{3} << 8.2562 << 19.98 << 5.01 << 1.000998 << 15.6851
                                 << 3.2939 << 18.979;
    }
    void workedValues()
    {
        QFETCH(double, price);
        QFETCH(QList<int>, discounts);
        QFETCH(double, b);
        QFETCH(double, a);
        QFETCH(double, d);
        QFETCH(double, discount);
        QFETCH(double, t);
        QFETCH(double, x);
        QFETCH(double, total);
        // Discount 6 is made here, while the other ids are taken from the fixture. It lives to the
        // end of the test, beyond both lines that use it.
        auto extra = LinesFixture::makeDiscount(6, 5, 0, 1);
        // A refund line gives the same figures with the sign of the
        // amounts turned and the same percent.
        for (const double sign : {1.0, -1.0}) {
            // The table has no quantity column: the 12.10 row stands for 3 units, the others for
            // 2. Comparing the doubles with == works because both come from the same literal.
            std::unique_ptr<DocumentItem> line(LinesFixture::line(1, sign * (price == 12.10 ? 3 : 2), price));
            for (int id : discounts)
                line->addDiscount(id == 6 ? extra.get() : LinesFixture::discount(id));
            QCOMPARE(line->priceWithoutTax(), b);
            QCOMPARE(line->amount(), sign * a);
            QCOMPARE(line->discountPercent(), d);
            QCOMPARE(line->discount(), sign * discount);
            QCOMPARE(line->taxBase(), sign * t);
            QCOMPARE(line->fullTaxAmount(), sign * x);
            QCOMPARE(line->total(), sign * total);
            // The stored columns are those of the last recalculation.
            QCOMPARE(line->value("total").toDouble(), sign * total);
            QCOMPARE(line->value("tax_amount").toDouble(), sign * x);
        }
    }

    // What a customer pays: price times quantity less the discount, rounded
    // once; tax taken out of that at the line's rate, the base the rest.
    // The figures were worked out with exact decimals outside the program.
    void moneyCases_data()
    {
        // A 0 in percent or fixed means that no such discount row is added; no row of the table
        // sets both.
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("exempt");
        QTest::addColumn<double>("percent"); // a percent discount row
        QTest::addColumn<double>("fixed");   // a fixed discount row
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("tax");    // full tax at the rate
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("discount");
        // The tax is 1500 * 21 / 121 = 260.3306. Going through the rounded net price would miss
        // the total: 1.2397 * 1.21 * 1000 is 1500.037.
        QTest::newRow("1000 x 1.50") << 1.50 << 1000.0 << "21" << false << 0.0 << 0.0 << "1500" << "260.3306"
                                     << "1239.6694" << "0";
        // The same price at a very large quantity, where any error per unit would grow far beyond
        // the fourth decimal.
        QTest::newRow("99999999 x 1.50") << 1.50 << 99999999.0 << "21" << false << 0.0 << 0.0 << "149999998.5"
                                         << "26033057.5909" << "123966940.9091" << "0";
        QTest::newRow("2 x 1.50") << 1.50 << 2.0 << "21" << false << 0.0 << 0.0 << "3" << "0.5207" << "2.4793"
                                  << "0";
        QTest::newRow("3 x 1.50, 10 %") << 1.50 << 3.0 << "21" << false << 10.0 << 0.0 << "4.05" << "0.7029"
                                        << "3.3471" << "0.45";
        // The fixed amount becomes a percent of 2 decimals, which then
        // decides the discount (4.5 x 11.11 %).
        QTest::newRow("3 x 1.50, fixed 0.50") << 1.50 << 3.0 << "21" << false << 0.0 << 0.5 << "4.0001" << "0.6942"
                                              << "3.3059" << "0.49995";
        // Refunds mirror the sale: the figures are those of 2 x 1.50 with the sign turned, so a
        // negative amount must round away from zero like a positive one.
        QTest::newRow("refund -2 x 1.50") << 1.50 << -2.0 << "21" << false << 0.0 << 0.0 << "-3" << "-0.5207"
                                          << "-2.4793" << "0";
        QTest::newRow("refund -3 x 1.50, 10 %") << 1.50 << -3.0 << "21" << false << 10.0 << 0.0 << "-4.05"
                                                << "-0.7029" << "-3.3471" << "-0.45";
        // An exempt line is charged its base; the tax at the rate is kept.
        QTest::newRow("exempt 1000 x 1.50") << 1.50 << 1000.0 << "21" << true << 0.0 << 0.0 << "1239.6694"
                                            << "260.3306" << "1239.6694" << "0";
        // The charge is again the base, here -2.4793, and the tax kept at the rate is negative
        // too.
        QTest::newRow("exempt refund -2 x 1.50") << 1.50 << -2.0 << "21" << true << 0.0 << 0.0 << "-2.4793"
                                                 << "-0.5207" << "-2.4793" << "0";
        // 2.55 * 0.049 = 0.12495 is a half at the fifth decimal and becomes 0.125. The tax is
        // 0.125 * 7 / 107 = 0.0082, which leaves 0.1168.
        QTest::newRow("0.049 kg x 2.55 at 7 %") << 2.55 << 0.049 << "7" << false << 0.0 << 0.0 << "0.125"
                                                << "0.0082" << "0.1168" << "0";
        QTest::newRow("untaxed 3 x 1.50") << 1.50 << 3.0 << "0" << false << 0.0 << 0.0 << "4.5" << "0" << "4.5"
                                          << "0";
    }
    void moneyCases()
    {
        QFETCH(double, price);
        QFETCH(double, quantity);
        QFETCH(QString, rate);
        QFETCH(bool, exempt);
        QFETCH(double, percent);
        QFETCH(double, fixed);
        QFETCH(QString, total);
        QFETCH(QString, tax);
        QFETCH(QString, base);
        QFETCH(QString, discount);
        // Turns the two discount columns into rules with apply 1, which both buildLine and
        // lineCase receive, so the C++ line and the python case describe the same thing.
        QList<DiscountSpec> discounts;
        if (percent != 0)
            discounts.append({percent, 0, 1});
        if (fixed != 0)
            discounts.append({0, fixed, 1});
        std::unique_ptr<DocumentItem> line(buildLine(rate, price, quantity, exempt, discounts));
        QCOMPARE(exact(line->total()), total);
        QCOMPARE(exact(line->fullTaxAmount()), tax);
        // For an exempt line the tax charged is 0, although fullTaxAmount still reports the tax at
        // the rate.
        QCOMPARE(exact(line->taxAmount()), exempt ? QStringLiteral("0") : tax);
        QCOMPARE(exact(line->taxBase()), base);
        QCOMPARE(exact(line->discount()), discount);
        // The price stays as entered, even on an exempt line.
        QCOMPARE(exact(line->priceWithTax()), exact(price));
        // What is stored is what is shown.
        QCOMPARE(exact(line->value("total").toDouble()), total);
        QCOMPARE(exact(line->value("tax_amount").toDouble()), tax);
        // Base and tax always make up the gross total.
        const LineArithmetic::Figures f = line->figures();
        QCOMPARE((f.taxBase + f.fullTax).toString(), f.gross.toString());
        // The python model of the same rules agrees.
        const GeneratedLine g{rate, price, quantity, exempt, discounts};
        QJsonArray expected;
        if (!pythonModel({lineCase(g)}, &expected))
            return;
        // Guards the reads of the first result below. The python side is compared on total and tax
        // alone here; crossCheckLines compares the other figures.
        QCOMPARE(expected.size(), 1);
        QCOMPARE(expected.at(0).toObject().value("total").toString(), total);
        QCOMPARE(expected.at(0).toObject().value("fullTaxAmount").toString(), tax);
    }

    void pricesAndQuantities()
    {
        // The quantity is rounded to three decimals both when the fixture builds the line and in
        // setQuantity: 2.0004 becomes 2, 2.0006 becomes 2.001.
        std::unique_ptr<DocumentItem> line(LinesFixture::line(1, 2.0004));
        QCOMPARE(line->quantity(), 2.0);
        line->setQuantity(2.0006);
        QCOMPARE(line->quantity(), 2.001);
        line->setPrice(12.10);
        QCOMPARE(line->priceWithoutTax(), 10.0);
        QCOMPARE(line->priceWithTax(), 12.1);
        line->setPrice(9.99);
        QCOMPARE(line->priceWithoutTax(), 8.2562);
        // The price with tax is the price itself, not the rounded net
        // price multiplied back.
        QCOMPARE(exact(line->priceWithTax()), QStringLiteral("9.99"));

        // No item: rate 0, no tax; the price without tax is shown rounded.
        DocumentItem bare;
        // The price itself keeps all its decimals, as priceWithTax shows, while the net price and
        // the total are rounded to four.
        bare.setPrice(7.77777);
        bare.setQuantity(1);
        QCOMPARE(bare.taxPercent(), 0.0);
        QCOMPARE(bare.priceWithoutTax(), 7.7778);
        QCOMPARE(bare.priceWithTax(), 7.77777);
        QCOMPARE(bare.total(), 7.7778);
        QCOMPARE(bare.fullTaxAmount(), 0.0);

        // A half kilo at 10.0001 is 5.0001: rounding the binary product by
        // formatting would give 5.0000.
        std::unique_ptr<DocumentItem> half(LinesFixture::line(3, 0.5, 10.0001));
        // Checks the premise first: formatting the binary product really does give 5.0000. Without
        // that, the next two comparisons would say nothing about the rounding.
        QCOMPARE(QString::number(0.5 * 10.0001, 'f', 4), QStringLiteral("5.0000"));
        QCOMPARE(half->amount(), 5.0001);
        QCOMPARE(half->taxBase(), 5.0001);
    }

    // At 21 % a price of 100 splits into 82.6446 and 17.3554. Exempting the line lowers total and
    // unitPrice to the base and taxAmount to 0, while the stored tax_amount keeps the full
    // 17.3554.
    void exemption()
    {
        std::unique_ptr<DocumentItem> line(LinesFixture::line(1, 1, 100));
        QCOMPARE(line->total(), 100.0);
        line->setTaxExemptId(1);
        QCOMPARE(line->priceWithoutTax(), 82.6446);
        QCOMPARE(line->taxBase(), 82.6446);
        QCOMPARE(line->fullTaxAmount(), 17.3554);
        QCOMPARE(line->taxAmount(), 0.0);
        QCOMPARE(line->unitPrice(), 82.6446);
        QCOMPARE(line->total(), 82.6446);
        QCOMPARE(line->value("tax_amount").toDouble(), 17.3554);
        QVERIFY(line->value("tax_exempt_id").isValid());
        // An id of 0 lifts the exemption: the column becomes null, not 0, and the total returns to
        // 100.
        line->setTaxExemptId(0);
        QVERIFY(line->value("tax_exempt_id").isNull());
        QCOMPARE(line->total(), 100.0);
    }

    void discountRows()
    {
        std::unique_ptr<DocumentItem> line(LinesFixture::line(1, 1, 100));
        line->addDiscount(LinesFixture::discount(1));
        line->addDiscount(LinesFixture::discount(2));
        QCOMPARE(line->discounts()->rowCount(), 2);
        // The first row takes 10 % of 100, which leaves 90 for the second, as that one has apply
        // 2.
        QCOMPARE(line->discounts()->at(0)->amount(), 10.0);
        QCOMPARE(line->discounts()->at(1)->amount(), 4.5); // 5 % of 90
        // A mode 0 discount replaces what was there.
        line->addDiscount(LinesFixture::discount(5));
        QCOMPARE(line->discounts()->rowCount(), 1);
        QCOMPARE(line->discountPercent(), 20.0);
        // A discount bound to another item changes nothing.
        std::unique_ptr<DocumentItem> other(LinesFixture::line(2, 1));
        LogCapture log;
        other->addDiscount(LinesFixture::discount(4));
        QCOMPARE(other->discounts()->rowCount(), 0);
        QVERIFY(log.contains(QtWarningMsg, " je popust definisan za artikal "));
        // acceptsDiscount gives the same answer without trying to add anything. Null is accepted,
        // since passing it to addDiscount is the way to clear a line.
        QVERIFY(!other->acceptsDiscount(LinesFixture::discount(4)));
        QVERIFY(other->acceptsDiscount(nullptr));
        // A null discount removes them all.
        line->addDiscount(nullptr);
        QCOMPARE(line->discounts()->rowCount(), 0);
        QCOMPARE(line->discount(), 0.0);
        // A line of amount 0 keeps no discount, whatever its rows hold.
        std::unique_ptr<DocumentItem> free(LinesFixture::line(8, 1));
        // The row still holds its fixed 1.00, but the line reports neither an amount nor a percent
        // for it.
        free->addDiscount(LinesFixture::discount(3));
        QCOMPARE(free->discount(), 0.0);
        QCOMPARE(free->discountPercent(), 0.0);
        QCOMPARE(free->discounts()->at(0)->amount(), 1.0);
    }

    void discountModes_data()
    {
        // The order column lists rule ids as they are added, and amounts holds the expected amount
        // of each resulting row in the same order.
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<double>("discount");
        // Base 100; rows: 1 10 % apply 1, 2 10 % apply 2, 3 fixed 5.
        QTest::newRow("10 % then 10 % of the rest") << QList<int>{1, 2} << QList<double>{10, 9} << 19.0;
        // The apply 2 rule comes first, so nothing has been taken off yet and it too reckons on
        // 100. Swapping the same two rules thus moves the discount from 19 to 20.
        QTest::newRow("other order") << QList<int>{2, 1} << QList<double>{10, 10} << 20.0;
        // After the fixed 5 there are 95 left, and 10 % of that is 9.5.
        QTest::newRow("fixed then 10 % of the rest") << QList<int>{3, 2} << QList<double>{5, 9.5} << 14.5;
    }
    void discountModes()
    {
        QFETCH(QList<int>, order);
        QFETCH(QList<double>, amounts);
        QFETCH(double, discount);
        auto full = LinesFixture::makeDiscount(1, 10, 0, 1);
        auto rest = LinesFixture::makeDiscount(2, 10, 0, 2);
        auto fixed = LinesFixture::makeDiscount(3, 0, 5, 1);
        // The map only points to the rules; the three smart pointers above own them and must
        // outlive the loop.
        const QMap<int, Discount *> rules{{1, full.get()}, {2, rest.get()}, {3, fixed.get()}};
        std::unique_ptr<DocumentItem> line(LinesFixture::line(3, 1, 100));
        for (int id : order)
            line->addDiscount(rules.value(id));
        for (int i = 0; i < amounts.size(); ++i)
            QCOMPARE(line->discounts()->at(i)->amount(), amounts.at(i));
        QCOMPARE(line->discount(), discount);
        // Quantity −2 at 50: the row reckons on |A|, the line's discount
        // takes the refund's sign.
        std::unique_ptr<DocumentItem> refund(LinesFixture::line(3, -2, 50));
        refund->addDiscount(full.get());
        QCOMPARE(refund->discounts()->at(0)->amount(), 10.0);
        QCOMPARE(refund->discount(), -10.0);
    }

    // setTotal changes the quantity and leaves the price alone. 50 / 12.10 = 4.1322... is rounded
    // to 4.132, and 4.132 * 12.10 = 49.9972, so the total reached can differ slightly from the one
    // asked for.
    void setTotal()
    {
        std::unique_ptr<DocumentItem> line(LinesFixture::line(1, 3, 12.10));
        QCOMPARE(line->total(), 36.3);
        line->setTotal(50);
        QCOMPARE(line->quantity(), 4.132);
        QCOMPARE(line->price(), 12.10);
        QCOMPARE(line->total(), 49.9972);
        // Without a price per unit the quantity cannot follow.
        std::unique_ptr<DocumentItem> free(LinesFixture::line(8, 2));
        LogCapture log;
        // The line keeps its quantity of 2 and logs a warning. The capture has to be in place
        // before this call.
        free->setTotal(10);
        QCOMPARE(free->quantity(), 2.0);
        QVERIFY(log.contains(QtWarningMsg, "Ne mogu da izracunam kolicinu"));
    }

    // ------------------------------------------------ against the python model

    void crossCheckLines()
    {
        // All 400 lines are sent in one run of the script. Results are matched by index, so cases
        // must be filled in the order of lines.
        const QList<GeneratedLine> lines = generatedLines(400);
        QJsonArray cases;
        for (const GeneratedLine &g : lines)
            cases.append(lineCase(g));
        QJsonArray expected;
        if (!pythonModel(cases, &expected))
            return;
        QCOMPARE(expected.size(), lines.size());
        int ties = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const GeneratedLine &g = lines.at(i);
            std::unique_ptr<DocumentItem> line(buildLine(g.rate, g.price, g.quantity, g.exempt, g.discounts));
            const QJsonObject e = expected.at(i).toObject();
            // Names the inputs in the failure message, so that a mismatch can be worked out by
            // hand.
            const QString where = QStringLiteral("line %1: P %2 Q %3 R %4").arg(i).arg(exact(g.price), exact(g.quantity), g.rate);
            // The names double as the keys of the python result. A key missing there reads as
            // empty text and fails the comparison, so both sides must be renamed together.
            const QList<QPair<const char *, double>> figures{
                {"quantity", line->quantity()},         {"priceWithoutTax", line->priceWithoutTax()},
                {"priceWithTax", line->priceWithTax()}, {"amount", line->amount()},
                {"discountPercent", line->discountPercent()}, {"discount", line->discount()},
                {"taxBase", line->taxBase()},           {"fullTaxAmount", line->fullTaxAmount()},
                {"taxAmount", line->taxAmount()},       {"unitPrice", line->unitPrice()},
                {"total", line->total()}};
            for (const auto &f : figures)
                QVERIFY2(exact(f.second) == e.value(f.first).toString(),
                         qPrintable(where + " " + f.first + " " + exact(f.second) + " != " + e.value(f.first).toString()));
            // A row's amount is kept unrounded in a double: the double
            // nearest to the exact amount.
            const QJsonArray amounts = e.value("discountAmounts").toArray();
            // Comparing the counts first ends the test on a mismatch, before the loop could ask
            // for a row that does not exist.
            QCOMPARE(line->discounts()->rowCount(), amounts.size());
            for (int k = 0; k < amounts.size(); ++k)
                QCOMPARE(line->discounts()->at(k)->amount(), amounts.at(k).toString().toDouble());
            // Count the lines where formatting the binary product would
            // have rounded the other way: the cases this arithmetic mends.
            const double q = line->quantity();
            const double b = line->priceWithoutTax();
            // The right side multiplies the shortest decimals of both factors exactly and then
            // rounds; the left side rounds the binary product. They differ only where the binary
            // error crosses a half.
            if (QString::number(q * b, 'f', 4) != (Decimal::fromDouble(q) * Decimal::fromDouble(b)).toFixed(4))
                ++ties;
        }
        // A change to the generator that leaves no such line fails here, because the comparisons
        // above would then no longer exercise the difference.
        QVERIFY2(ties > 0, "the generated lines hold no rounding ties");
    }

    // The 200 lines form 20 documents of ten. The count has to stay a multiple of ten, as the
    // inner loops read ten lines from each start without checking the end.
    void crossCheckDocuments()
    {
        // Documents of ten generated lines: the model's sums.
        const QList<GeneratedLine> lines = generatedLines(200);
        QJsonArray cases;
        for (int start = 0; start < lines.size(); start += 10) {
            QJsonArray items;
            for (int i = start; i < start + 10; ++i) {
                // The line keeps its usual form apart from the kind, which belongs to the whole
                // document here.
                QJsonObject item = lineCase(lines.at(i));
                item.remove("kind");
                items.append(item);
            }
            cases.append(QJsonObject{{"kind", "lines"}, {"items", items}});
        }
        QJsonArray expected;
        if (!pythonModel(cases, &expected))
            return;
        QCOMPARE(expected.size(), cases.size());
        for (int doc = 0; doc < cases.size(); ++doc) {
            DocumentItemModel model;
            for (int i = doc * 10; i < doc * 10 + 10; ++i) {
                const GeneratedLine &g = lines.at(i);
                // Equal lines may merge; the python side sums them as two,
                // which is the same sum, so add without merging.
                model.addItemId(LinesFixture::itemOfRate(g.rate), g.quantity);
                // Relies on addItemId having put the line in the last row. Price, exemption and
                // discounts are not part of that call and are set on the row afterwards, so the
                // sums read below must reflect these later changes.
                DocumentItem *added = model.at(model.rowCount() - 1);
                added->setPrice(g.price);
                if (g.exempt)
                    added->setTaxExemptId(1);
                int id = 200;
                for (const DiscountSpec &spec : g.discounts) {
                    auto d = LinesFixture::makeDiscount(++id, spec.percent, spec.amount, spec.apply);
                    added->addDiscount(d.get());
                }
            }
            const QJsonObject e = expected.at(doc).toObject();
            // Comparing the six sums as exact text would show even a tiny drift from adding up
            // doubles.
            QCOMPARE(exact(model.total()), e.value("total").toString());
            QCOMPARE(exact(model.taxBaseSum()), e.value("taxBaseSum").toString());
            QCOMPARE(exact(model.totalExempt()), e.value("totalExempt").toString());
            QCOMPARE(exact(model.taxTotal()), e.value("taxTotal").toString());
            QCOMPARE(exact(model.discountTotal()), e.value("discountTotal").toString());
            QCOMPARE(exact(model.netValueTotal()), e.value("netValueTotal").toString());
        }
    }

    // Four written cases answer the four blocks below by position: two merges, one sharing and one
    // wanted total. Adding or moving a case means adapting the index in expected.at as well, and
    // the inputs are repeated by hand in each block.
    void crossCheckMergesSharesAndTotals()
    {
        const QJsonArray cases{
            QJsonObject{{"kind", "merge"}, {"price", "9.99"}, {"rate", "21"}, {"quantities", QJsonArray{"1", "2.5"}},
                        {"fixed", "1"}},
            QJsonObject{{"kind", "merge"}, {"price", "3.33"}, {"rate", "9.5"}, {"quantities", QJsonArray{"0.5", "0.5", "0.25"}},
                        {"percent", "12.5"}},
            QJsonObject{{"kind", "shares"}, {"amount", "10"}, {"bases", QJsonArray{"36.3", "19.98", "5.0001"}}},
            QJsonObject{{"kind", "total"}, {"price", "9.99"}, {"quantity", "2"}, {"rate", "21"}, {"wanted", "50"},
                        {"discounts", QJsonArray{QJsonArray{"10", "0", 1}}}},
        };
        QJsonArray expected;
        if (!pythonModel(cases, &expected))
            return;
        QCOMPARE(expected.size(), cases.size());

        {
            DocumentItemModel model;
            auto fixed = LinesFixture::makeDiscount(3, 0, 1, 1);
            // The raw line is handed to merge, which must return true for the first line in an
            // empty model as well as for the one that joins it. Quantities 1 and 2.5 end up in a
            // single row of 3.5.
            for (double q : {1.0, 2.5}) {
                DocumentItem *line = LinesFixture::line(1, q, 9.99);
                line->addDiscount(fixed.get());
                QVERIFY(model.merge(line));
            }
            QCOMPARE(model.rowCount(), 1);
            const QJsonObject e = expected.at(0).toObject();
            QCOMPARE(exact(model.at(0)->quantity()), e.value("quantity").toString());
            QCOMPARE(exact(model.at(0)->discount()), e.value("discount").toString());
            QCOMPARE(exact(model.total()), e.value("total").toString());
        }
        {
            DocumentItemModel model;
            auto percent = LinesFixture::makeDiscount(9, 12.5, 0, 1);
            // Three lines join in turn, so the row that results from one merge must accept
            // another: 0.5 + 0.5 + 0.25 = 1.25.
            for (double q : {0.5, 0.5, 0.25}) {
                DocumentItem *line = LinesFixture::line(4, q, 3.33);
                line->addDiscount(percent.get());
                QVERIFY(model.merge(line));
            }
            QCOMPARE(model.rowCount(), 1);
            const QJsonObject e = expected.at(1).toObject();
            QCOMPARE(exact(model.at(0)->discount()), e.value("discount").toString());
            QCOMPARE(exact(model.total()), e.value("total").toString());
        }
        {
            DocumentItemModel model;
            model.merge(LinesFixture::line(1, 3, 12.10));        // amount 36.3
            // The same item as the line before at another price. It has to stay a row of its own,
            // since the sharing below addresses three rows.
            model.merge(LinesFixture::line(1, 2, 9.99));         // 19.98
            model.merge(LinesFixture::line(3, 0.5, 10.0001));    // 5.0001
            auto fixed = LinesFixture::makeDiscount(7, 0, 10, 0);
            // The indexes name different columns on purpose of the row alone: each selected row
            // receives one share of the 10. The bases in the python case must equal the amounts of
            // the three lines above.
            model.applyDiscount(fixed.get(), {model.index(0, 0), model.index(1, 3), model.index(2, 5)});
            // This result is a plain array of shares, one per row, whereas the other three cases
            // return objects.
            const QJsonArray shares = expected.at(2).toArray();
            for (int row = 0; row < 3; ++row)
                QCOMPARE(exact(model.at(row)->discounts()->at(0)->amount()), shares.at(row).toString());
        }
        {
            std::unique_ptr<DocumentItem> line(LinesFixture::line(1, 2, 9.99));
            line->addDiscount(LinesFixture::discount(1));
            // With 10 % off, a unit costs 8.991, so reaching 50 takes about 5.561 units. The
            // discount must be on the line before the total is set, or the quantity would be
            // reckoned from the full price.
            line->setTotal(50);
            const QJsonObject e = expected.at(3).toObject();
            QCOMPARE(exact(line->quantity()), e.value("quantity").toString());
            QCOMPARE(exact(line->total()), e.value("total").toString());
        }
    }
};

// Supplies main and runs the slots. The moc output has to be included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLineArithmetic)
#include "tst_linearithmetic.moc"
