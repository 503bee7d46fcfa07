// The sales line value: cents, negative discounts, whole tax percents,
// copies sharing one discount list, filling from the item model and from a
// database row with its stock, and a cross-check against the python model.
#include "Decimal.h"
#include "Discount.h"
#include "DocumentItemDiscount.h"
#include "DocumentItemDiscountModel.h"
#include "LinesFixture.h"
#include "LogCapture.h"
#include "PosCoreInterface.h"
#include "ReceiptItem.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Gives the decimal text of a double. crossCheck() uses it both for the figures it sends and for
// those it compares, so the two sides meet as text and not as binary fractions.
QString exact(double value)
{
    return Decimal::fromDouble(value).toString();
}

} // namespace

// All tests share one SQLite fixture made in initTestCase(), which also serves the tax and item
// look-ups of the lines. A test that adds rows to it has to remove them again, as
// fromItemAndRecord() does.
class TestReceiptItem : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that the database lives from initTestCase() to cleanupTestCase() and not
    // as long as the test object.
    std::unique_ptr<LinesFixture> m_fixture;

private slots:
    void initTestCase()
    {
        m_fixture.reset(new LinesFixture(DbFixture::Sqlite));
        QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
    }
    void cleanupTestCase() { m_fixture.reset(); }

    void newLine()
    {
        ReceiptItem line;
        QCOMPARE(line.quantity(), 1.0);
        QCOMPARE(line.price(), 0.0);
        QCOMPARE(line.name(), QStringLiteral("?"));
        QCOMPARE(line.total(), 0.0);
        QVERIFY(!line.hasDiscountModel());
    }

    void discounts()
    {
        // The arguments are id, percent, fixed amount and mode. Mode 1 takes its percent from the
        // full line value, mode 2 from what the other rows leave, and mode 0 replaces the rows
        // already there.
        auto ten = LinesFixture::makeDiscount(1, 10, 0, 1);
        auto five = LinesFixture::makeDiscount(2, 5, 0, 1);
        auto onRest = LinesFixture::makeDiscount(3, 10, 0, 2);
        auto fixed = LinesFixture::makeDiscount(4, 0, 5, 1);
        auto replacing = LinesFixture::makeDiscount(5, 20, 0, 0);

        ReceiptItem line;
        line.setPrice(10);
        line.setQuantity(3);
        line.addDiscount(ten.get());
        // Amounts in the list are negative: 10 % of 10 × 3 = 30 is stored as -3 and added to 30 to
        // give 27.
        QCOMPARE(line.discountModel()->at(0)->amount(), -3.0);
        QCOMPARE(line.discountAmount(), -3.0);
        QCOMPARE(line.discount(), -3.0);
        QCOMPARE(line.total(), 27.0);
        line.addDiscount(five.get());
        // The second mode 1 row is also taken from 30, giving 1.50; taken from the remaining 27 it
        // would be 1.35.
        QCOMPARE(line.discountModel()->at(1)->amount(), -1.5);
        QCOMPARE(line.total(), 25.5);
        // Recomputing an unchanged line gives the same figures, also with
        // a row on what the others left.
        line.addDiscount(onRest.get());
        QCOMPARE(line.discountAmount(), -7.05); // 3 + 1.5 + 10 % of 25.50
        // A mode 2 row must not count its own earlier amount as part of what was taken off. If it
        // did, its base would drop from 25.50 to 22.95 and the figure would drift with each call.
        line.recomputeDiscounts();
        line.recomputeDiscounts();
        QCOMPARE(line.discountAmount(), -7.05);
        // Mode 0 leaves one row; a null discount empties the list and
        // leaves the direct percent alone.
        line.addDiscount(replacing.get());
        QCOMPARE(line.discountModel()->rowCount(), 1);
        line.setDiscountPercent(4);
        line.addDiscount(nullptr);
        QCOMPARE(line.discountModel()->rowCount(), 0);
        QCOMPARE(line.discountAmount(), 0.0);
        QCOMPARE(line.discountPercent(), 4.0);
        // The direct percent is kept apart from the list: 30 × 4 / 100 = 1.20, positive where the
        // amounts in the list are negative.
        QCOMPARE(line.discount(), 1.2); // the direct 4 % of 30, in whole cents
        line.setDiscountPercent(0);

        // A fixed row keeps its amount through later recomputations.
        ReceiptItem single;
        single.setPrice(20);
        single.addDiscount(fixed.get());
        QCOMPARE(single.total(), 15.0);
        // Setting the quantity recomputes the rows even though the value is the same, and the
        // fixed 5.00 must come through unchanged.
        single.setQuantity(1);
        QCOMPARE(single.total(), 15.0);
        QCOMPARE(single.discountModel()->at(0)->amount(), -5.0);

        // setPrice with 0 does not recompute.
        single.setPrice(0);
        QCOMPARE(single.discountAmount(), -5.0);
    }

    void roundingAndTax()
    {
        ReceiptItem line;
        line.setPrice(1.0045);
        // Rounding 1.0045 once to cents would give 1.00. The line has to give 1.01, so its
        // rounding cannot be swapped for a plain one without changing totals.
        QCOMPARE(line.total(), 1.01);
        line.setTax(1);
        QCOMPARE(line.taxPercent(), quint8(21));
        QCOMPARE(line.taxGroup(), qint8(0));
        // The price includes the tax, so the base is taken out of the total: 1.01 × 100 / 121 is
        // about 0.8347, leaving about 0.1753 as tax. Neither figure is rounded to cents, and
        // together they give the total again.
        QCOMPARE(line.taxBase(), 1.01 * 100 / 121);
        QCOMPARE(line.taxAmount(), 1.01 - 1.01 * 100 / 121);
        line.setTax(4);
        QCOMPARE(line.taxPercent(), quint8(9)); // 9.5 cut to a whole percent
        line.setTax(99);
        // An unknown tax id clears the tax set before: the pointer is null and the percent falls
        // to 0 instead of staying at 9.
        QVERIFY(!line.tax());
        QCOMPARE(line.taxPercent(), quint8(0));
    }

    void sharedDiscountList()
    {
        auto ten = LinesFixture::makeDiscount(1, 10, 0, 1);
        // QPointer watches the list without owning it and turns null when the list is destroyed,
        // which shows when the last line let go.
        QPointer<DocumentItemDiscountModel> list;
        {
            // The inner block ends the life of both lines before the final check.
            ReceiptItem original;
            original.setPrice(10);
            original.addDiscount(ten.get());
            list = original.discountModel();
            ReceiptItem copy(original);
            QCOMPARE(copy.discountModel(), list.data());
            // clear() gives up this line's hold on the list and does not empty it; emptying it
            // would take the row from the copy too.
            original.clear();
            QVERIFY(!original.hasDiscountModel());
            QVERIFY(!list.isNull()); // the copy still holds it
            QCOMPARE(copy.discountModel()->rowCount(), 1);
        }
        QVERIFY(list.isNull()); // the last holder released it
    }

    void fromItemAndRecord()
    {
        ReceiptItem line;
        // The quantity is set first to show that filling the line from an item keeps it.
        line.setQuantity(2);
        line.setItemId(9); // its discount: fixed 1.00
        QCOMPARE(line.itemId(), quint32(9));
        QCOMPARE(line.name(), QStringLiteral("Farmerke"));
        QCOMPARE(line.price(), 30.0);
        QCOMPARE(line.quantity(), 2.0);
        QCOMPARE(line.discountAmount(), -1.0);
        // The fixed discount counts once for the line and not per piece: 2 × 30 - 1 = 59.
        QCOMPARE(line.total(), 59.0);

        LogCapture log;
        line.setItemId(10); // no tax
        QVERIFY(log.contains(QtWarningMsg, "Porez nije pronadjen"));
        // After a failed look-up the line falls back to the placeholder name and does not keep
        // that of item 9.
        QCOMPARE(line.name(), QStringLiteral("?"));
        line.setItemId(404);
        QVERIFY(log.contains(QtWarningMsg, "Artikal nije pronadjen"));

        // A row of table item with quantity and discount columns; the
        // stock of the home store over completed documents.
        MasterFixture &db = m_fixture->master();
        // Subject 1 is the home store. Document 901 brings it 10 pieces as customer, 902 takes 3
        // as supplier, and 903 with 50 is still open and must not count, so the stock is 10 - 3 =
        // 7.
        QVERIFY(db.exec("INSERT INTO subject (id, name) VALUES (1, 'Magacin'), (2, 'Kupac'), (3, 'Drugi');"
                        "INSERT INTO document (id, status, customer_id, supplier_id, issue_date) VALUES "
                        "(901, 'ok', 1, 2, '2026-03-01 10:00:00'), (902, 'ok', 3, 1, '2026-03-01 10:00:00'), "
                        "(903, 'open', 1, 2, '2026-03-01 10:00:00');"
                        "INSERT INTO document_item (document_id, item_id, quantity, price, discount) VALUES (901, 2, 10, 2.5, 0);"
                        "INSERT INTO document_item (document_id, item_id, quantity, price, discount) VALUES (902, 2, 3, 2.5, 0);"
                        "INSERT INTO document_item (document_id, item_id, quantity, price, discount) VALUES (903, 2, 50, 2.5, 0)"));
        QSqlRecord itemRow;
        {
            // The query is closed at the end of this block; the QSqlRecord holds its own values
            // and stays usable after it.
            QSqlQuery query(Baza::instance()->database());
            // The item table supplies the line's item columns, and the two aliases add the
            // quantity and discount that setRecord() also reads.
            QVERIFY(query.exec("SELECT i.*, 2 AS quantity, 0.5 AS discount FROM item i WHERE id = 2"));
            QVERIFY(query.next());
            itemRow = query.record();
        }
        ReceiptItem fromRow;
        fromRow.setRecord(itemRow);
        QCOMPARE(fromRow.itemId(), quint32(2));
        QCOMPARE(fromRow.quantity(), 2.0);
        // The discount is taken over from the column as it stands, sign included.
        QCOMPARE(fromRow.discountAmount(), 0.5);
        QCOMPARE(fromRow.taxPercent(), quint8(7));
        QCOMPARE(fromRow.stock(), 7.0);
        // Rows go in the order items, documents, subjects, so that no row is removed while another
        // still refers to it. The fixture is shared, so crossCheck() must find it without them.
        QVERIFY(db.exec("DELETE FROM document_item; DELETE FROM document; DELETE FROM subject"));

        ReceiptItem empty;
        empty.setRecord(QSqlRecord());
        QVERIFY(log.contains(QtWarningMsg, "zapis artikla je prazan"));
    }

    void crossCheck()
    {
        // Generated sales lines against the python model.
        QRandomGenerator random(77);
        // Entries are percent, fixed amount and mode. Mode 0 is left out, so a drawn discount adds
        // a row and never replaces earlier ones.
        const QList<QList<double>> pool{{10, 0, 1}, {5, 0, 2}, {0, 0.35, 1}, {12.5, 0, 1}, {33, 0, 2}};
        QJsonArray cases;
        struct Case
        {
            double price, quantity;
            QList<QList<double>> discounts;
        };
        QList<Case> generated;
        for (int i = 0; i < 200; ++i) {
            // Prices run from 0.001 to 100.000 and quantities from 0.001 to 4.999, since the upper
            // bound is exclusive. Braced initialisers are evaluated left to right, so the price is
            // drawn before the quantity and the sequence stays fixed.
            Case c{double(1 + random.bounded(100000)) / 1000.0, double(random.bounded(1, 5000)) / 1000.0, {}};
            // Gives 0, 1 or 2 discounts, and the same pool entry may be drawn twice.
            const int n = random.bounded(3);
            for (int k = 0; k < n; ++k)
                c.discounts.append(pool.at(random.bounded(pool.size())));
            QJsonArray rows;
            for (const QList<double> &d : c.discounts)
                rows.append(QJsonArray{exact(d[0]), exact(d[1]), int(d[2])});
            // Figures travel as strings, because JSON numbers would pass through binary floating
            // point. The rate 21 has to agree with setTax(1) below, which stands for 21 percent.
            cases.append(QJsonObject{{"kind", "receipt"}, {"price", exact(c.price)}, {"quantity", exact(c.quantity)},
                                     {"rate", "21"}, {"discounts", rows}});
            generated.append(c);
        }
        QByteArray out;
        // All cases go to the script in one call. Without its answer the slot ends here and
        // compares nothing.
        if (!TestEnv::runReference("tests/documents/linemodel.py", {}, QJsonDocument(cases).toJson(QJsonDocument::Compact), &out))
            return;
        const QJsonArray expected = QJsonDocument::fromJson(out).array();
        // Answers are matched to cases by position, so the counts must agree before the loop
        // indexes both lists.
        QCOMPARE(expected.size(), generated.size());
        for (int i = 0; i < generated.size(); ++i) {
            const Case &c = generated.at(i);
            ReceiptItem line;
            line.setTax(1);
            line.setPrice(c.price);
            line.setQuantity(c.quantity);
            // Counting up gives a pool entry drawn twice two different ids, so the line sees two
            // discounts.
            int id = 0;
            for (const QList<double> &d : c.discounts) {
                // The discount object ends with this pass of the loop, while its amount is read
                // after the loop; the line's rows have to carry what they need themselves.
                auto r = LinesFixture::makeDiscount(++id, d[0], d[1], int(d[2]));
                line.addDiscount(r.get());
            }
            const QJsonObject e = expected.at(i).toObject();
            QCOMPARE(exact(line.discountAmount()), e.value("discountAmount").toString());
            QCOMPARE(exact(line.total()), e.value("total").toString());
            // Single amounts are compared besides the sum, so a cent shifted from one row to
            // another is noticed.
            const QJsonArray amounts = e.value("discountAmounts").toArray();
            for (int k = 0; k < amounts.size(); ++k)
                QCOMPARE(exact(line.discountModel()->at(k)->amount()), amounts.at(k).toString());
        }
    }
};

QTEST_MAIN(TestReceiptItem)
#include "tst_receiptitem.moc"
