// The discount rows of a line: comparison for merging, adding up fixed
// amounts, dropping empty rows, loading, and the table view of the rows.
#include "DocumentItemDiscount.h"
#include "DocumentItemDiscountModel.h"
#include "LinesFixture.h"
#include "LogCapture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds a new, unsaved row. The name is made from the id, so discount 4 becomes "Popust 4", which
// properties() reads back from the table view.
DocumentItemDiscount *row(int discountId, double percent, double amount, int apply)
{
    auto *r = new DocumentItemDiscount;
    r->setValue("name", QStringLiteral("Popust %1").arg(discountId));
    r->setDiscountId(discountId);
    r->setPercent(percent);
    r->setAmount(amount);
    r->setApply(apply);
    return r;
}

} // namespace

// Three of the tests work on models in memory. Only storedRows() opens a fixture, and it runs once
// per engine row.
class TestLineDiscounts : public QObject
{
    Q_OBJECT

private slots:
    void equality_data()
    {
        QTest::addColumn<QList<QList<double>>>("mine");
        QTest::addColumn<QList<QList<double>>>("theirs");
        QTest::addColumn<bool>("equal");
        // The message tells which check ended the comparison, so a failing row differs from its
        // partner in one respect only.
        QTest::addColumn<QString>("message");
        // Rows: discount id, percent, amount, apply.
        QTest::newRow("both empty") << QList<QList<double>>{} << QList<QList<double>>{} << true
                                    << "Primijenjeni popusti su identični";
        QTest::newRow("count") << QList<QList<double>>{{1, 10, 0, 1}} << QList<QList<double>>{} << false
                               << "Broj stavki podidpusta se ne poklapa";
        QTest::newRow("discount id") << QList<QList<double>>{{1, 10, 0, 1}} << QList<QList<double>>{{2, 10, 0, 1}}
                                     << false << "Primijenjeni popust id se ne poklapa";
        QTest::newRow("apply") << QList<QList<double>>{{1, 10, 0, 1}} << QList<QList<double>>{{1, 10, 0, 2}} << false
                               << "Način primjene popusta se ne poklapa";
        QTest::newRow("percent") << QList<QList<double>>{{1, 10, 0, 1}} << QList<QList<double>>{{1, 15, 0, 1}} << false
                                 << "Procenat popusta se ne poklapa";
        // Percent 0 in the calling model passes against 15 in the other one. The amount is 3 on
        // both sides.
        QTest::newRow("amounts are not compared") << QList<QList<double>>{{1, 0, 3, 1}}
                                                  << QList<QList<double>>{{1, 15, 3, 1}} << true
                                                  << "Primijenjeni popusti su identični";
        // The same two rows swapped. Now the calling model holds the 15, it is compared with 0 and
        // the result is false, so the order of the two models matters to the caller.
        QTest::newRow("not symmetric") << QList<QList<double>>{{1, 15, 3, 1}} << QList<QList<double>>{{1, 0, 3, 1}}
                                       << false << "Procenat popusta se ne poklapa";
    }
    void equality()
    {
        QFETCH(QList<QList<double>>, mine);
        QFETCH(QList<QList<double>>, theirs);
        QFETCH(bool, equal);
        QFETCH(QString, message);
        DocumentItemDiscountModel a;
        DocumentItemDiscountModel b;
        for (const QList<double> &r : mine)
            a.append(row(int(r[0]), r[1], r[2], int(r[3])));
        for (const QList<double> &r : theirs)
            b.append(row(int(r[0]), r[1], r[2], int(r[3])));
        // Has to exist before equals() runs: the reason for the result is only logged, not
        // returned.
        LogCapture log;
        QCOMPARE(a.equals(&b), equal);
        QVERIFY2(log.contains(message), qPrintable(log.dump()));
    }

    // The fixed row adds up, 1 + 1 = 2, while the 10 % row keeps its 2.42 instead of becoming 2.42
    // + 4.84 = 7.26. The model merged from is left as it was.
    void mergingAmounts()
    {
        DocumentItemDiscountModel a;
        DocumentItemDiscountModel b;
        a.append(row(3, 0, 1, 1));
        a.append(row(1, 10, 2.42, 1));
        b.append(row(3, 0, 1, 1));
        b.append(row(1, 10, 4.84, 1));
        a.mergeModel(&b);
        QCOMPARE(a.at(0)->amount(), 2.0);
        QCOMPARE(a.at(1)->amount(), 2.42); // a percent row follows its line
        QCOMPARE(b.at(0)->amount(), 1.0);
    }

    void properties()
    {
        DocumentItemDiscountModel model;
        QCOMPARE(model.objectName(), QStringLiteral("DocumentItemDiscountModel"));
        QSignalSpy base(&model, &DocumentItemDiscountModel::baseValueChanged);
        model.setBaseValue(12.5);
        // Setting the same value again must stay silent, so the count below is 1 and not 2.
        model.setBaseValue(12.5);
        QCOMPARE(base.count(), 1);
        QCOMPARE(model.property("baseValue").toDouble(), 12.5);
        // Without rows both figures stay 0, even though the base value is already 12.5.
        QCOMPARE(model.property("discount").toDouble(), 0.0);
        QCOMPARE(model.property("discountedValue").toDouble(), 0.0);

        model.append(row(4, 12.5, 3.75, 2));
        // Set after the row went in, yet column 4 below must show 9 for that row.
        model.setDocumentItemId(9);
        QCOMPARE(model.documentItemId(), 9);
        QCOMPARE(model.columnCount(), 6);
        // Expected cells by column: name, percent, amount, line id, discount id. Column 0 is not
        // checked; its entry only keeps the list index equal to the column number.
        const QList<QVariant> expected{QVariant(), "Popust 4", 12.5, 3.75, 9, 4};
        for (int column = 1; column < 6; ++column)
            QCOMPARE(model.data(model.index(0, column)), expected.at(column));
        // The name is there for the default display role only; the edit role gets an invalid
        // value.
        QVERIFY(!model.data(model.index(0, 1), Qt::EditRole).isValid());
    }

    void storedRows_data() { DbFixture::addEngineRows(); }
    void storedRows()
    {
        LINES_FIXTURE(fixture);
        MasterFixture &db = fixture.master();
        QVERIFY(fixture.addDocuments({1}));
        // One row of each kind: id 1 has neither percent nor amount, id 2 has an amount, id 3 has
        // a percent.
        QVERIFY(db.exec("INSERT INTO document_item (id, document_id, item_id, quantity, price, discount) "
                        "VALUES (40, 1, 1, 1, 12.1, 0);"
                        "INSERT INTO document_item_discount (id, document_item_id, discount_id, name, percent, amount, apply) "
                        "VALUES (1, 40, 3, 'Fiksni', 0, 0, 1);"
                        "INSERT INTO document_item_discount (id, document_item_id, discount_id, name, percent, amount, apply) "
                        "VALUES (2, 40, 3, 'Fiksni', 0, 2, 1);"
                        "INSERT INTO document_item_discount (id, document_item_id, discount_id, name, percent, amount, apply) "
                        "VALUES (3, 40, 1, 'Deset', 10, 0, 1)"));
        DocumentItemDiscountModel model;
        model.load(40);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.documentItemId(), 40);
        model.append(row(3, 0, 0, 1)); // empty and never stored

        // Empty rows go (from the table too); a row with an amount or a
        // percent stays.
        model.clearEmptyDiscounts();
        // Three loaded rows and the unsaved one make 4. Row 1 and the unsaved one go, which leaves
        // 2.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(db.cli("SELECT id FROM document_item_discount ORDER BY id"), QStringList({"2", "3"}));
        // The index by id must lose the entry too, or a lookup of id 1 would lead to a row that is
        // gone.
        QCOMPARE(model.rowsById.keys(), QList<int>({2, 3}));

        // A failed load keeps what was there.
        QVERIFY(db.exec("DROP TABLE document_item_discount"));
        LogCapture log;
        model.load(41);
        QVERIFY(log.contains(QtCriticalMsg, "Greska ucitavanja popusta za stavku iz baze"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.documentItemId(), 40);
    }
};

QTEST_MAIN(TestLineDiscounts)
#include "tst_linediscounts.moc"
