// The grids of a fiscal printer receipt: the two-line cells of the item
// grid, its edits and the shared-out discounts; the payments with their
// merge of equal payments; the list of payment kinds.
#include "Discount.h"
#include "LinesFixture.h"
#include "LogCapture.h"
#include "PaymentTerminal.h"
#include "PaymentType.h"
#include "PaymentTypeModel.h"
#include "PaymentsModel.h"
#include "ReceiptItemsModel.h"
#include "ReceiptPaymentsModel.h"

#include <QFont>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {
// Only the id and the quantity are set here; name, price and tax rate come from the fixture's item
// with that id, so the ids 1, 2 and 8 used below must exist there.
ReceiptItem line(int itemId, double quantity)
{
    ReceiptItem item;
    item.setItemId(itemId);
    item.setQuantity(quantity);
    return item;
}

// With received left at 0 the payment counts as paid exactly, so it carries no change. The type
// and terminal are stored as plain pointers and must outlive each model that takes the payment.
Payment payment(PaymentType *type, double amount, double received = 0, const QString &reference = QString(),
                PaymentTerminal *terminal = nullptr)
{
    Payment p;
    p.paymentType = type;
    p.terminal = terminal;
    p.reference = reference;
    p.setAmount(amount);
    p.setReceived(received);
    return p;
}

// Only a card type gets the reference requirement, which is what lets requirementSum() tell cards
// from cash below. The caller owns the type and must keep it for as long as payments point to it.
std::unique_ptr<PaymentType> paymentType(int id, const char *name, int kind)
{
    auto type = std::make_unique<PaymentType>();
    type->setId(id);
    type->setValue(QStringLiteral("name"), QString::fromLatin1(name));
    type->setValue(QStringLiteral("fiscal_id"), kind);
    type->setValue(QStringLiteral("reference"), kind == PaymentType::Card);
    return type;
}
} // namespace

class TestReceiptModels : public QObject
{
    Q_OBJECT

private:
    // One database serves all the test functions of this class; each of them builds its own models
    // on top of it.
    std::unique_ptr<LinesFixture> m_fixture;

private slots:
    // When the check in here fails, Qt Test runs none of the test functions, so they may rely on a
    // valid fixture.
    void initTestCase()
    {
        m_fixture.reset(new LinesFixture(DbFixture::Sqlite));
        QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
    }
    void cleanupTestCase() { m_fixture.reset(); }

    // Checks the text, font and alignment of the cells on two lines with different tax rates, one
    // with the default unit and one with a unit of its own.
    void itemCells()
    {
        ReceiptItemsModel model;
        model.appendLine(line(1, 1.5)); // K1 12.10 at 21 %
        ReceiptItem weighed = line(2, 2); // H2 2.50 at 7 %
        weighed.setMeasure(QStringLiteral("kg"));
        model.appendLine(weighed);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 6);
        // Reads the display role as text. An invalid value would turn into an empty string here,
        // so the empty discount cell is checked through data() instead.
        const auto cell = [&](int row, int column) { return model.index(row, column).data().toString(); };
        QCOMPARE(cell(0, 0), QStringLiteral("K1\n") + model.lines().at(0).name());
        // Quantities show three decimals, and a line without a measure of its own gets the unit
        // "kom.".
        QCOMPARE(cell(0, 1), QStringLiteral("1.500\nkom."));
        // Price without tax above price with tax: 10.00 plus 21 % is 12.10.
        QCOMPARE(cell(0, 2), QStringLiteral("10.00\n12.10"));
        // A line without discount gives no value at all, not a text such as 0.00.
        QVERIFY(!model.index(0, 3).data().isValid());
        // Tax of the whole line, not of one piece: 1.5 × (12.10 - 10.00) = 3.15. The total in the
        // next column is 1.5 × 12.10 = 18.15.
        QCOMPARE(cell(0, 4), QStringLiteral("21%\n3.15"));
        QCOMPARE(cell(0, 5), QStringLiteral("18.15"));
        QCOMPARE(cell(1, 1), QStringLiteral("2.000\nkg"));
        // The price includes tax, so the tax is taken out of the total: 2 × 2.50 = 5.00, and 5.00
        // - 5.00 / 1.07 is about 0.327, shown as 0.33.
        QCOMPARE(cell(1, 4), QStringLiteral("7%\n0.33"));
        // 75 is the value of QFont::Bold on the weight scale of Qt 5. The total is bold, while the
        // tax cell keeps the default weight.
        QCOMPARE(model.index(0, 5).data(Qt::FontRole).value<QFont>().weight(), 75);
        QCOMPARE(model.index(0, 4).data(Qt::FontRole).value<QFont>().weight(), QFont().weight());
        QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(model.index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("šira\nnaziv artikla"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        // Row 2 and column 6 lie just past the 2 × 6 grid, so index() must return an invalid index
        // for both.
        QVERIFY(!model.index(2, 0).isValid());
        QVERIFY(!model.index(0, 6).isValid());
    }

    void percentTexts_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("one decimal") << 12.5 << "12.5";
        QTest::newRow("below ten") << 25.0 / 3 << "8.33";
        QTest::newRow("above ten") << 100.0 / 3 << "33.33";
        // The minus sign costs a decimal: 33.333 gives 33.33 but -33.333 gives -33.3, so each
        // expected text in this table fits into five characters.
        QTest::newRow("negative") << -100.0 / 3 << "-33.3";
        QTest::newRow("whole") << 21.0 << "21";
    }
    void percentTexts()
    {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QCOMPARE(ReceiptItemsModel::percentText(percent), text);
    }

    void discountCell()
    {
        ReceiptItemsModel model;
        // The fixed 50.00 is 50 / 150 = 33.33 % of the line. The cell shows it as a negative
        // percentage with one decimal, above the negative amount, and the total falls to 100.00.
        ReceiptItem item = line(2, 60); // H2 2.50 × 60 = 150
        auto fixed = LinesFixture::makeDiscount(20, 0, 50, 1);
        // The line receives a plain pointer, so the discount stays owned by this function and
        // lives until its end.
        item.addDiscount(fixed.get());
        model.appendLine(item);
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("-33.3%\n-50.00"));
        QCOMPARE(model.index(0, 5).data().toString(), QStringLiteral("100.00"));
    }

    void edits()
    {
        ReceiptItemsModel model;
        model.appendLine(line(1, 1));
        // Created after the line is appended, so it counts only the edits that follow.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(0, 0), QStringLiteral("Novi naziv")));
        QCOMPARE(model.lines().at(0).name(), QStringLiteral("Novi naziv"));
        QVERIFY(model.setData(model.index(0, 1), 2));
        // The price typed in is the one with tax: 2 × 10.00 gives a total of 20.00, with no tax
        // added on top.
        QVERIFY(model.setData(model.index(0, 2), 10.0));
        QCOMPARE(model.index(0, 5).data().toString(), QStringLiteral("20.00"));
        // Total, tax and discount cells take no edit but still announce the row.
        QVERIFY(model.setData(model.index(0, 5), 99));
        QCOMPARE(model.index(0, 5).data().toString(), QStringLiteral("20.00"));
        // One signal for each of the four setData() calls so far: name, quantity, price and the
        // ignored total.
        QCOMPARE(changed.size(), 4);
        // The signal spans the whole row, columns 0 to 5, because one edit also changes derived
        // cells such as the tax and the total.
        QCOMPARE(changed.last().at(0).toModelIndex(), model.index(0, 0));
        QCOMPARE(changed.last().at(1).toModelIndex(), model.index(0, 5));
        // A quantity that is no number becomes 0; other roles are refused.
        QVERIFY(model.setData(model.index(0, 1), QStringLiteral("abc")));
        QCOMPARE(model.lines().at(0).quantity(), 0.0);
        QVERIFY(!model.setData(model.index(0, 1), 3, Qt::DisplayRole));
        // An invalid index is refused before any line is touched, and below it has no item flags
        // either.
        QVERIFY(!model.setData(QModelIndex(), 3));
        QVERIFY(model.flags(model.index(0, 3)).testFlag(Qt::ItemIsEditable));
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    }

    void insertAndRemove()
    {
        ReceiptItemsModel model;
        // The quantities 1 to 5 mark the lines, so a shifted line can be recognised after rows are
        // inserted.
        for (int i = 0; i < 5; ++i)
            model.appendLine(line(1, i + 1));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // The parent passed here is a cell of the table, yet the rows still land at the top level:
        // the count goes from 5 to 8.
        QVERIFY(model.insertRows(2, 3, model.index(0, 0)));
        QCOMPARE(model.rowCount(), 8);
        // Arguments 1 and 2 of rowsInserted are the first and last new row: 2 and 2 + 3 - 1 = 4.
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        QCOMPARE(inserted.first().at(2).toInt(), 4);
        // Inserted rows are placeholders, not empty lines: they are named "?" and have quantity 1.
        for (int row = 2; row <= 4; ++row) {
            QCOMPARE(model.lines().at(row).name(), QStringLiteral("?"));
            QCOMPARE(model.lines().at(row).quantity(), 1.0);
        }
        // The line with quantity 3 stood at row 2 and was pushed down by the three new rows.
        QCOMPARE(model.lines().at(5).quantity(), 3.0);
        // A removal past the end takes what exists and announces only that.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // Of the five rows asked for from row 6 only 6 and 7 exist, so 8 rows become 6 and the
        // announced last row is 7. Announcing 10 would break attached views and proxies.
        QVERIFY(model.removeRows(6, 5));
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(removed.first().at(2).toInt(), 7);
        QVERIFY(model.removeLine(0));
        // A row past the end also returns true but removes nothing: only the call before it takes
        // the count from 6 to 5.
        QVERIFY(model.removeLine(40));
        QCOMPARE(model.rowCount(), 5);
        // A position equal to the row count is valid and adds the line at the end.
        QVERIFY(model.insertLine(5));
        QCOMPARE(model.rowCount(), 6);
    }

    // Follows one fixed amount shared over several lines, then a percentage, a removal and the two
    // cases that only warn. The steps build on one another, since they use the same three lines.
    void sharedDiscounts()
    {
        ReceiptItemsModel model;
        model.setObjectName(QStringLiteral("grid"));
        model.appendLine(line(2, 12)); // H2 2.50 × 12 = 30
        model.appendLine(line(2, 28));
        model.appendLine(line(2, 1));
        auto fixed = LinesFixture::makeDiscount(21, 0, 10, 1);
        // The same row named in several columns counts once.
        model.applyDiscount(fixed.get(), {model.index(1, 0), model.index(0, 3), model.index(1, 2)});
        // The amount is shared by each line's part of the selected sum: 30 + 70 = 100, so the
        // 10.00 splits into 10 × 30 / 100 = 3.00 and 10 × 70 / 100 = 7.00. Counting row 1 twice
        // would change both shares.
        QCOMPARE(model.lines().at(0).discount(), -3.0);
        QCOMPARE(model.lines().at(1).discount(), -7.0);
        QCOMPARE(model.lines().at(2).discount(), 0.0);
        // The shares must not be written back into the caller's discount, which is applied again
        // further down.
        QCOMPARE(fixed->amount(), 10.0);

        // A percentage adds the same discount to each line.
        auto percent = LinesFixture::makeDiscount(22, 10, 0, 1);
        model.applyDiscount(percent.get(), {model.index(2, 0)});
        // 10 % of the single 2.50 is 0.25; the line had no share in the fixed discount before.
        QCOMPARE(model.lines().at(2).discount(), -0.25);

        // Null removes; empty selection and a zero base only warn.
        model.applyDiscount(nullptr, {model.index(0, 0), model.index(1, 0)});
        QCOMPARE(model.lines().at(0).discount(), 0.0);
        QCOMPARE(model.lines().at(1).discount(), 0.0);
        LogCapture log;
        model.applyDiscount(fixed.get(), {});
        model.applyDiscount(nullptr, {});
        // One warning comes from the call with a discount and one from the call with null: the
        // empty selection is reported in both cases.
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("Nije odabran artikal za popust")), 2);
        ReceiptItemsModel empty;
        empty.appendLine(line(8, 1)); // Z8 has no price
        // The share is a division by the selected sum, which is 0 here, so the model has to stop
        // before dividing and leave the line unchanged.
        empty.applyDiscount(fixed.get(), {empty.index(0, 0)});
        QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Ne moze se racunati popust za iznos  0")));
        QCOMPARE(empty.lines().at(0).discount(), 0.0);
    }

    // A discount made with 2 as its last argument is shared by the totals after earlier discounts,
    // not by the full prices.
    void sharedOnTotals()
    {
        ReceiptItemsModel model;
        ReceiptItem first = line(2, 8); // 20.00, 10 % off → 18.00
        auto ten = LinesFixture::makeDiscount(23, 10, 0, 1);
        first.addDiscount(ten.get());
        model.appendLine(first);
        model.appendLine(line(2, 0.8)); // 2.00
        auto onTotal = LinesFixture::makeDiscount(24, 0, 4, 2);
        model.applyDiscount(onTotal.get(), {model.index(0, 0), model.index(1, 0)});
        // The totals are 18.00 and 2.00, together 20.00, so the 4.00 splits into 4 × 18 / 20 =
        // 3.60 and 4 × 2 / 20 = 0.40. The first line keeps its earlier 2.00 as well. Full prices
        // of 20.00 and 2.00 would have given about 3.64 and 0.36.
        QCOMPARE(model.lines().at(0).discount(), -2.0 - 3.6);
        QCOMPARE(model.lines().at(1).discount(), -0.4);
    }

    // Covers merging, the sums by kind and by requirement, and removal. The types are declared
    // before the models, so they are destroyed after them.
    void payments()
    {
        auto cash = paymentType(1, "Gotovina", PaymentType::Cash);
        auto card = paymentType(2, "Kartica", PaymentType::Card);
        ReceiptPaymentsModel model;
        QVERIFY(!model.contains(PaymentType::Cash));
        QSignalSpy changed(&model, &ReceiptPaymentsModel::paymentsChanged);
        model.append(payment(cash.get(), 10));
        model.append(payment(cash.get(), 5));
        // Same type and no reference on either payment, so the second is added to the first row:
        // 10 + 5 = 15.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("15.00"));
        // Without change the cell gives no value, like the discount cell of the item grid.
        QVERIFY(!model.index(0, 2).data().isValid());
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("15.00"));
        // Handed over 20 for 10, then 5 exactly: received 25, change 10.
        ReceiptPaymentsModel changeModel;
        changeModel.append(payment(cash.get(), 10, 20));
        changeModel.append(payment(cash.get(), 5));
        // The second payment stored nothing as received, so it counts as its amount when merged:
        // 20 + 5 = 25 received against 15 due leaves 10 as change. Adding the stored 0 instead
        // would give 20 and 5.
        QCOMPARE(changeModel.index(0, 1).data().toString(), QStringLiteral("25.00"));
        QCOMPARE(changeModel.index(0, 2).data().toString(), QStringLiteral("10.00"));
        QCOMPARE(changeModel.changeTotal(), 10.0);

        // Card payments with different references stay apart.
        model.append(payment(card.get(), 20, 0, QStringLiteral("1234")));
        model.append(payment(card.get(), 30, 0, QStringLiteral("9876")));
        QCOMPARE(model.rowCount(), 3);
        // Each append() signals once, also when it merges: four calls, although there are only
        // three rows.
        QCOMPARE(changed.size(), 4);
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Kartica, \nreferenca: 1234"));
        QCOMPARE(model.typeSum(PaymentType::Card), 50.0);
        // Sums the payments whose type has this field set. Cash has it unset, so only 20 + 30
        // count.
        QCOMPARE(model.requirementSum(QStringLiteral("reference")), 50.0);
        QCOMPARE(model.total(), 65.0);
        QVERIFY(model.contains(PaymentType::Card));
        // The first of the two card rows is returned; a kind that has no payment gives -1.
        QCOMPARE(model.indexOf(PaymentType::Card), 1);
        QCOMPARE(model.indexOf(PaymentType::Cheque), -1);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("kusur"));
        QCOMPARE(model.index(0, 3).data(Qt::FontRole).value<QFont>().weight(), 75);

        // Five rows are asked for from row 1 but only two exist. The cash row stays, and the whole
        // removal sends one signal.
        QVERIFY(model.removeRows(1, 5));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(changed.size(), 5);
    }

    void paymentKinds()
    {
        PaymentsModel *kinds = PaymentsModel::instance();
        QCOMPARE(kinds->rowCount(), 7);
        // Labels are compared by row, so their order matters as well as their wording. QString
        // reads these plain literals as UTF-8, so the file must stay in that encoding.
        const QStringList labels{"Gotovina", "Kredit", "Ček", "Kartica", "Virman-Odloženo", "Vaučer",
                                 "Kartica preduzeća"};
        for (int row = 0; row < 7; ++row)
            QCOMPARE(kinds->index(row, 0).data().toString(), labels.at(row));
        // An invalid index gives a readable "unknown" label and not an empty value.
        QCOMPARE(kinds->data(QModelIndex()).toString(), QStringLiteral("Nepoznato"));
        QCOMPARE(PaymentsModel::iconPath(PaymentType::Voucher), QStringLiteral(":/RES/Cheque.png"));
        QCOMPARE(PaymentsModel::iconPath(PaymentType::CompanyCard), QStringLiteral(":/RES/vip.png"));
        QCOMPARE(PaymentsModel::iconPath(PaymentType::Card), QStringLiteral(":/RES/Visa.png"));
        // A number that is no known kind falls back to the money icon.
        QCOMPARE(PaymentsModel::iconPath(42), QStringLiteral(":/RES/Money.png"));
    }
};

QTEST_MAIN(TestReceiptModels)
#include "tst_receiptmodels.moc"
