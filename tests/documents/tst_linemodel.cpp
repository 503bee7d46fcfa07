// The line model: sums kept line by line, stock needs, document id, merging
// of equal lines, discounts applied to chosen lines, and its part of the
// document's save with a roll back in the middle (SQLite and MariaDB).
#include "Baza.h"
#include "Decimal.h"
#include "Discount.h"
#include "DocumentItem.h"
#include "DocumentItemDiscountModel.h"
#include "DocumentItemModel.h"
#include "Item.h"
#include "ItemModel.h"
#include "ItemStock.h"
#include "ItemStockModel.h"
#include "LinesFixture.h"
#include "LogCapture.h"
#include "PosCoreInterface.h"
#include "TaxModel.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Registers itself as the core for as long as it lives, so a test switches the stock check by
// opening and leaving a block. The destructor sets the instance to null and does not bring back an
// earlier one, so two of these must not overlap.
class FakeCore : public PosCoreInterface
{
public:
    explicit FakeCore(bool require) : m_require(require) { setInstance(this); }
    ~FakeCore() override { setInstance(nullptr); }
    // The one answer the tests vary: the model looks for a stock shortage only when this is true.
    bool requireStock() const override { return m_require; }
    int storeId() const override { return 1; }
    int companyId() const override { return 1; }

private:
    bool m_require;
};

// Writes the rows in model order as item id, "x" and quantity, so {"2x1", "1x2"} means one of item
// 2 followed by two of item 1. Row order is part of the comparison.
QStringList quantities(const DocumentItemModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << QString::number(model.at(row)->itemId()) + QLatin1Char('x') + QString::number(model.at(row)->quantity());
    return out;
}

} // namespace

class TestLineModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The item and tax models are
    // shared, and sumsFollowTheirLines() changes a tax rate in one of them, which must not reach
    // the next test.
    void init() { LinesFixture::resetModels(); }

    // With no lines the sums must be plain zeros and the group map empty, not a map with a zero
    // entry.
    void sumsOfAnEmptyModel()
    {
        LinesFixture fixture(DbFixture::Sqlite);
        QVERIFY(fixture.isValid());
        DocumentItemModel model;
        QCOMPARE(model.total(), 0.0);
        QCOMPARE(model.taxBaseSum(), 0.0);
        QCOMPARE(model.totalExempt(), 0.0);
        QCOMPARE(model.taxTotal(), 0.0);
        QCOMPARE(model.warranties(), 0);
        QVERIFY(model.totalByTaxGroup().isEmpty());
        QCOMPARE(model.missingFlags(), 0);
    }

    void sumsFollowTheirLines()
    {
        LinesFixture fixture(DbFixture::Sqlite);
        QVERIFY(fixture.isValid());
        DocumentItemModel model;
        model.merge(LinesFixture::line(1, 3));        // 36.3: base 30, tax 6.3, warranty
        model.merge(LinesFixture::line(2, 2));        // at 7 %
        // This line gets no tax group from an item, so its 4.00 is filed under the key -1 below.
        auto *bare = new DocumentItem;                // no item: rate 0
        bare->setPrice(4);
        bare->setQuantity(1);
        model.merge(bare);
        DocumentItem *exempt = LinesFixture::line(6, 1, 12);
        exempt->setTaxExemptId(1);
        model.merge(exempt);                          // 10 net, full tax 2
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.totalExempt(), 2.0);
        // Counts lines and not pieces: the one warranty line has quantity 3.
        QCOMPARE(model.warranties(), 1);
        const QMap<int, double> groups = model.totalByTaxGroup();
        QCOMPARE(groups.value(0), 36.3);
        // The exempt line enters its group with the 10 left to pay, not with its price of 12.
        QCOMPARE(groups.value(5), 10.0);
        QCOMPARE(groups.value(-1), 4.0);

        // The sums are the lines' figures added exactly; a line without
        // item adds to the total and the tax but not to the tax base.
        const auto check = [&model] {
            Decimal total, base, tax;
            for (int row = 0; row < model.rowCount(); ++row) {
                const DocumentItem *line = model.at(row);
                total += Decimal::fromDouble(line->total());
                tax += Decimal::fromDouble(line->taxAmount());
                if (line->item())
                    base += Decimal::fromDouble(line->taxBase());
            }
            return model.total() == total.toDouble() && model.taxTotal() == tax.toDouble()
                   && model.taxBaseSum() == base.toDouble();
        };
        QVERIFY(check());
        // Base 30 of the first line, the base of the 7 % line and 10 of the exempt one; the 4.00
        // without an item is missing on purpose.
        QCOMPARE(model.taxBaseSum(), 30 + model.at(1)->taxBase() + 10);

        // A line changed behind the model's back counts as it is now.
        model.at(0)->setQuantity(1);
        QVERIFY(check());
        QCOMPARE(model.totalByTaxGroup().value(0), 12.1);
        // Taking the exemption away must bring the exempt sum back to 0.
        exempt->setTaxExemptId(0);
        QCOMPARE(model.totalExempt(), 0.0);
        QVERIFY(check());

        // A new tax rate from the server moves the sums at once.
        const double before = model.taxTotal();
        // The update keeps id 1 and changes only the rate, from 21 to 20. Lines that are already
        // in the model must pick it up without being touched.
        TaxModel::instance()->update(
            jsonArray(R"([{"id": 1, "name": "PDV 21", "percent": 20, "tax_group": 0, "version": 2}])"), false);
        QCOMPARE(model.at(0)->taxPercent(), 20.0);
        // The price includes the tax: 12.1 holds 2.1 at 21 %, and 12.1 - 12.1 / 1.2 = 2.0167 at 20
        // %. Only this line's part of the tax sum changes.
        QCOMPARE(model.taxTotal(),
                 (Decimal::fromDouble(before) - Decimal::fromString("2.1") + Decimal::fromString("2.0167")).toDouble());
        QVERIFY(check());

        // Lines for delivery are counted with the sums: set through the
        // model's delivery cell, set on the line itself, taken back.
        QVERIFY(!model.hasDelivery());
        QVERIFY(model.setData(model.index(1, 6), 1.0, Qt::EditRole));
        QVERIFY(model.hasDelivery());
        model.at(0)->setDelivery(1);
        // One of two marked lines is taken back, so the answer must stay true until the other one
        // is taken back as well.
        model.at(1)->setDelivery(0);
        QVERIFY(model.hasDelivery());
        model.at(0)->setDelivery(0);
        QVERIFY(!model.hasDelivery());
        model.at(2)->setDelivery(1);
        // Clearing while a line is still marked must drop its mark from the count, or an empty
        // model would claim to have a delivery.
        model.clear();
        QVERIFY(!model.hasDelivery());
    }

    void requiredQuantityAndStock()
    {
        LinesFixture fixture(DbFixture::Sqlite);
        QVERIFY(fixture.isValid());
        // Both rows fall just short of the 5 pieces needed below, by 0.00005 and by 0.0002.
        QVERIFY(fixture.master().exec(
            "INSERT INTO item_stock (id, item_id, subject_id, quantity) VALUES (5, 1, 1, 4.99995);"
            "INSERT INTO item_stock (id, item_id, subject_id, quantity) VALUES (6, 1, 1, 4.9998)"));
        DocumentItemModel model;
        // The direction matters: with -1 a shortage is reported, with 1 further down the same
        // lines report none.
        model.setStock(-1);
        DocumentItem *a = LinesFixture::line(1, 2);
        a->setItemStockId(5);
        DocumentItem *b = LinesFixture::line(1, 3, 12.5); // another price: not merged
        b->setItemStockId(5);
        DocumentItem *c = LinesFixture::line(1, 3, 13);
        c->setItemStockId(5);
        // The size sets this line apart although it names the same stock row. So the need of the
        // first two is 2 + 3 = 5 and not 8, and this one needs only its own 3.
        c->setSize("42");
        model.merge(a);
        model.merge(b);
        model.merge(c);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.requiredQuantity(a), 5.0);
        QCOMPARE(model.requiredQuantity(b), 5.0);
        QCOMPARE(model.requiredQuantity(c), 3.0);

        // Without a core the stock check is off.
        QCOMPARE(model.missingFlags(a), 0);
        {
            // Lives until the end of the block; from here on the model has a core that asks for
            // stock.
            FakeCore core(true);
            // Required 5 against 4.99995 passes; against 4.9998 it does not.
            QCOMPARE(model.missingFlags(a), 0);
            a->setItemStockId(6);
            // Both lines have to move. With only the first one on row 6 its need would be 2, which
            // 4.9998 covers, and no shortage would show.
            b->setItemStockId(6);
            QCOMPARE(model.missingFlags(a), int(Item::Stock));
            // The form without a line gathers the flags of the lines, so one short line is enough
            // to set the bit.
            QCOMPARE(model.missingFlags(), int(Item::Stock));
            model.setStock(1);
            QCOMPARE(model.missingFlags(a), 0);
        }
        // Back to the direction that does check, so the 0 below can come only from the core that
        // does not require stock.
        model.setStock(-1);
        FakeCore relaxed(false);
        QCOMPARE(model.missingFlags(a), 0);
    }

    void documentId()
    {
        LinesFixture fixture(DbFixture::Sqlite);
        QVERIFY(fixture.isValid());
        DocumentItemModel model;
        model.merge(LinesFixture::line(1, 1));
        model.merge(LinesFixture::line(2, 1));
        QSignalSpy changed(&model, &DocumentItemModel::documentIdChanged);
        // A new model already has id 0, so this is no change and must not signal.
        model.setDocumentId(0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model.objectName(), QStringLiteral("DocumentItemModel"));
        QCOMPARE(model.at(0)->value("document_id"), QVariant(0));
        model.setDocumentId(12);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.objectName(), QStringLiteral("DocumentItemModel - 12"));
        // Puts one line out of step with the model, whose id is still 12.
        model.at(1)->setValue("document_id", 3);
        // The same id again gives no signal, but it is still handed to the lines. An early return
        // on an unchanged id would leave this line at 3.
        model.setDocumentId(12);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.at(1)->documentId(), 12);
    }

    void merging_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("same item") << "same" << QStringList{"2x1", "1x2"};
        QTest::newRow("other price") << "price" << QStringList{"1x1", "2x1", "1x1"};
        // 10.12344 and 10.12341 both round to 10.1234.
        QTest::newRow("price equal to 4 decimals") << "price4" << QStringList{"2x1", "1x2"};
        QTest::newRow("other seller") << "seller" << QStringList{"1x1", "2x1", "1x1"};
        // 1 + (-1) = 0, so neither of the two lines stays and only item 2 is left.
        QTest::newRow("return cancels") << "return" << QStringList{"2x1"};
        QTest::newRow("other stock row") << "stock" << QStringList{"1x1", "2x1", "1x1"};
        // The serial does not keep lines apart, while the size in the next row does.
        QTest::newRow("serial alone differs") << "serial" << QStringList{"2x1", "1x2"};
        QTest::newRow("size differs") << "size" << QStringList{"1x1", "2x1", "1x1"};
        QTest::newRow("percent discount on one") << "discount" << QStringList{"1x1", "2x1", "1x1"};
    }
    // The keyword of the data row changes one property of the incoming line. In every other
    // respect it equals the first line, so that property alone decides whether they merge.
    void merging()
    {
        QFETCH(QString, second);
        QFETCH(QStringList, expected);
        LinesFixture fixture(DbFixture::Sqlite);
        QVERIFY(fixture.isValid());
        DocumentItemModel model;
        DocumentItem *first = LinesFixture::line(1, 1, 10.12344);
        first->setUserId(7);
        first->setSerial("A1");
        first->setItemStockId(second == "stock" ? 5 : 0);
        model.merge(first);
        model.merge(LinesFixture::line(2, 1));

        DocumentItem *incoming = LinesFixture::line(1, second == "return" ? -1 : 1, 10.12344);
        incoming->setUserId(second == "seller" ? 8 : 7);
        incoming->setSerial(second == "serial" ? "B2" : "A1");
        if (second == "price")
            incoming->setPrice(10.5);
        if (second == "price4")
            incoming->setPrice(10.12341);
        if (second == "stock")
            incoming->setItemStockId(6);
        if (second == "size")
            incoming->setSize("L");
        if (second == "discount")
            incoming->addDiscount(LinesFixture::discount(1));
        // Created after the first two merges, so it counts the signals of the third one only.
        QSignalSpy total(&model, &DocumentItemModel::totalChanged);
        // False means the model did not take the line and the caller still owns it, hence the
        // delete below. After true the pointer is in the model and must not be deleted here.
        const bool kept = model.merge(incoming);
        QCOMPARE(total.count(), 1);
        QCOMPARE(quantities(model), expected);
        if (second == "return") {
            QVERIFY(!kept);
            delete incoming;
        } else {
            QVERIFY(kept);
            // The incoming line is the last row; what it replaced is gone.
            QCOMPARE(model.at(model.rowCount() - 1), incoming);
        }
        // The total has to match the lines that are left, also after two lines became one or
        // cancelled each other.
        Decimal sum;
        for (int row = 0; row < model.rowCount(); ++row)
            sum += Decimal::fromDouble(model.at(row)->total());
        QCOMPARE(model.total(), sum.toDouble());
    }

    void mergingFixedDiscountsAndAddItemId()
    {
        LinesFixture fixture(DbFixture::Sqlite);
        QVERIFY(fixture.isValid());
        DocumentItemModel model;
        for (int i = 0; i < 2; ++i) {
            DocumentItem *line = LinesFixture::line(1, 1);
            // Both lines get the same fixed discount of 1.00, so they still count as equal and
            // merge, with the amounts added to 2.00.
            line->addDiscount(LinesFixture::discount(3));
            model.merge(line);
        }
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.at(0)->discounts()->at(0)->amount(), 2.0);
        // 2 / 24.20 is 8.264 %, which is rounded to 8.26 %; the discount is then worked out from
        // that percent, so it is not exactly 2.
        QCOMPARE(model.at(0)->discount(), 1.99892); // 8.26 % of 24.20

        QSignalSpy total(&model, &DocumentItemModel::totalChanged);
        model.addItemId(1);
        // Does not merge with the line added just before: merging would give 2 rows and quantity
        // 3, but 3 rows are expected and the last one has quantity 2.
        model.addItemId(1, 2);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.at(2)->quantity(), 2.0);
        LogCapture log;
        model.addItemId(999);
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(log.contains("Artikal nije dodat "));
        // One signal for each of the three calls, including the one with the unknown item.
        QCOMPARE(total.count(), 3);
    }

    void applyingDiscounts()
    {
        LinesFixture fixture(DbFixture::Sqlite);
        QVERIFY(fixture.isValid());
        DocumentItemModel model;
        model.merge(LinesFixture::line(3, 3, 10));   // amount 30
        model.merge(LinesFixture::line(3, 6, 10.5)); // 63, not merged
        model.merge(LinesFixture::line(2, 1));       // 2.50
        auto fixed = LinesFixture::makeDiscount(20, 0, 10, 0);

        // One row chosen through three cells is discounted once; shares by
        // amount, the last line takes the rest.
        model.applyDiscount(fixed.get(), {model.index(1, 0), model.index(0, 2), model.index(0, 5), model.index(0, 0)});
        QCOMPARE(model.at(0)->discounts()->rowCount(), 1);
        QCOMPARE(model.at(0)->discounts()->at(0)->amount(), 3.23);
        QCOMPARE(model.at(1)->discounts()->at(0)->amount(), 6.77);
        QCOMPARE(model.at(2)->discounts()->rowCount(), 0);
        // The shares are written to the lines' own rows; the discount passed in keeps its full
        // amount and can be used again, as it is below.
        QCOMPARE(fixed->amount(), 10.0);

        // A percent discount adds a row; mode 0 first clears the others.
        model.applyDiscount(LinesFixture::discount(1), {model.index(0, 0), model.index(2, 0)});
        QCOMPARE(model.at(0)->discounts()->rowCount(), 2);
        // This one has mode 0, so the fixed share and the 10 % row both go and its 20 % stands
        // alone.
        model.applyDiscount(LinesFixture::discount(5), {model.index(0, 0)});
        QCOMPARE(model.at(0)->discounts()->rowCount(), 1);
        QCOMPARE(model.at(0)->discountPercent(), 20.0);

        // A discount bound to item 1 reaches no line here.
        QSignalSpy total(&model, &DocumentItemModel::totalChanged);
        QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);
        LogCapture log;
        // Rows 0 and 2 hold items 3 and 2. With no line left to discount the call must warn and
        // send no signal.
        model.applyDiscount(LinesFixture::discount(4), {model.index(0, 0), model.index(2, 0)});
        QVERIFY(log.contains(QtWarningMsg, "Nije odabran artikal za popust"));
        QCOMPARE(total.count(), 0);

        // Removing discounts, also from a line that has none, announces
        // each row.
        model.applyDiscount(nullptr, {model.index(1, 1), model.index(2, 1)});
        QCOMPARE(model.at(1)->discounts()->rowCount(), 0);
        QCOMPARE(model.at(2)->discounts()->rowCount(), 0);
        model.applyDiscount(nullptr, {model.index(1, 4)});
        // Two rows from the first call and one from the second, although two of the three had
        // nothing to remove. The total is announced once per call, hence 2.
        QCOMPARE(cells.count(), 3);
        QCOMPARE(total.count(), 2);

        // Bases that sum to 0 or less: nothing changes.
        DocumentItemModel refunds;
        refunds.merge(LinesFixture::line(3, -1, 10));
        // The amount is 10 × -1 = -10, and shares of a negative base would make no sense.
        refunds.applyDiscount(LinesFixture::discount(1), {refunds.index(0, 0)});
        QVERIFY(log.contains(QtWarningMsg, "Ne moze se racunati popust za iznos "));
        QCOMPARE(refunds.at(0)->discounts()->rowCount(), 0);

        // Three equal lines: 3.33, 3.33, 3.34.
        DocumentItemModel three;
        for (double price : {10.0, 10.1, 10.2}) {
            DocumentItem *line = LinesFixture::line(3, 1, price);
            three.merge(line);
            // The prices differ only while merging, so that the lines stay three. Setting them to
            // 10 afterwards makes the amounts equal.
            line->setPrice(10);
        }
        // The cells are given out of order on purpose. The odd cent must go to the last line of
        // the model, row 2, and not to the one chosen last.
        three.applyDiscount(fixed.get(), {three.index(2, 0), three.index(0, 0), three.index(1, 0)});
        QCOMPARE(three.at(0)->discounts()->at(0)->amount(), 3.33);
        QCOMPARE(three.at(1)->discounts()->at(0)->amount(), 3.33);
        QCOMPARE(three.at(2)->discounts()->at(0)->amount(), 3.34);
    }

    void editsThroughTheModel()
    {
        LinesFixture fixture(DbFixture::Sqlite);
        QVERIFY(fixture.isValid());
        DocumentItemModel model;
        model.merge(LinesFixture::line(3, 3)); // 5.00 at rate 0
        QSignalSpy total(&model, &DocumentItemModel::totalChanged);
        // The value comes first and the row second. 2 × 5.00 = 10.
        model.setItemQuantity(2, 0);
        QCOMPARE(model.total(), 10.0);
        model.setItemPrice(10, 0);
        QCOMPARE(model.total(), 20.0);
        // A new total changes the quantity and leaves the price alone: 50 / 10 = 5.
        model.setItemTotal(50, 0);
        QCOMPARE(model.at(0)->quantity(), 5.0);
        QCOMPARE(total.count(), 3);
        LogCapture log;
        // There is no row 7, so the call only logs; a signal here would announce a change that did
        // not happen.
        model.setItemQuantity(1, 7);
        QVERIFY(log.contains("invalid list index "));
        QCOMPARE(total.count(), 3);

        // Empty discount rows go; rows with an amount stay.
        model.at(0)->addDiscount(LinesFixture::discount(3));
        // Stays owned by this test, which hands the line a plain pointer.
        auto empty = LinesFixture::makeDiscount(30, 0, 0, 1);
        model.at(0)->addDiscount(empty.get());
        QCOMPARE(model.at(0)->discounts()->rowCount(), 2);
        model.clearEmptyDiscounts();
        QCOMPARE(model.at(0)->discounts()->rowCount(), 1);
        // Exactly one more signal since the edits above, for two added discounts and the clean-up
        // together.
        QCOMPARE(total.count(), 4);
    }

    // ------------------------------------------------ the save

    void saveWithRollBack_data() { DbFixture::addEngineRows(); }
    void saveWithRollBack()
    {
        LINES_FIXTURE(fixture);
        MasterFixture &db = fixture.master();
        QVERIFY(fixture.addDocuments({1}));
        DocumentItemModel model;
        model.merge(LinesFixture::line(1, 1));
        DocumentItem *kept = LinesFixture::line(2, 2);
        kept->addDiscount(LinesFixture::discount(1));
        model.merge(kept);
        // Gives the lines their document id, which they need before they can be stored under
        // document 1.
        model.setDocumentId(1);
        QVERIFY(model.dbSave());
        // Second half of a save: dbSave() writes, and this call tells the model that the writing
        // is final.
        model.saveCommitted();
        const QString lines = "SELECT item_id, " + db.whole("quantity * 1000") + " FROM document_item ORDER BY id";
        const QString discounts = "SELECT document_item_id, discount_id FROM document_item_discount ORDER BY id";
        const QStringList linesBefore = db.cli(lines);
        const QStringList discountsBefore = db.cli(discounts);
        QCOMPARE(linesBefore, QStringList({"1|1000", "2|2000"}));
        QCOMPARE(discountsBefore.size(), 1);
        const int keptId = kept->id();

        // Another coffee replaces the stored line; a new line fails to go in.
        DocumentItem *merged = LinesFixture::line(1, 2);
        // Quantity 1 + 2 = 3 in a new object. The stored line it replaces is kept in
        // replacedLines(), because its table row still has to be deleted by the next save.
        QVERIFY(model.merge(merged));
        DocumentItem *bad = LinesFixture::line(3, 1);
        // The trigger below refuses this description. The line is last in the model, behind the
        // merged one.
        bad->setDescription("boom");
        model.merge(bad);
        kept->addDiscount(LinesFixture::discount(5)); // replaces its stored discount row
        QCOMPARE(model.replacedLines().size(), 1);
        // The same refusal in the two engines' own syntax. The body holds semicolons of its own,
        // so the text has to reach the engine as one statement.
        QVERIFY(db.execOne(db.isSqlite()
                               ? "CREATE TRIGGER boom BEFORE INSERT ON document_item WHEN NEW.description = 'boom' "
                                 "BEGIN SELECT RAISE(ABORT, 'boom'); END"
                               : "CREATE TRIGGER boom BEFORE INSERT ON document_item FOR EACH ROW "
                                 "IF NEW.description = 'boom' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'boom'; END IF"));
        QSqlDatabase connection = Baza::instance()->database();
        // The transaction belongs to the test, not to dbSave(). It uses the shared connection, so
        // the save's statements fall inside it and can be undone together.
        QVERIFY(connection.transaction());
        model.setDocumentId(1);
        QVERIFY(!model.dbSave());
        QVERIFY(connection.rollback());
        // Must follow the rollback: the tables are back to the old state, and this brings ids,
        // states and pending deletions in memory back in line with them.
        model.saveRolledBack();

        // Nothing of it reached the tables, and memory says so.
        QCOMPARE(db.cli(lines), linesBefore);
        QCOMPARE(db.cli(discounts), discountsBefore);
        // An id left over from the undone insert would make the next save update a row that does
        // not exist. With id 0 and state New it is inserted again.
        QCOMPARE(merged->id(), 0);
        QCOMPARE(merged->state(), int(Record::New));
        QCOMPARE(model.replacedLines().size(), 1);
        // The replaced line is in the table once more, so it must still count as stored, or its
        // row would never be deleted.
        QVERIFY(model.replacedLines().first()->state() != Record::New);
        QCOMPARE(kept->id(), keptId);
        // The same for the discount row that was replaced: its deletion was undone and is still to
        // be done.
        QCOMPARE(kept->discounts()->removed().size(), 1);
        // Unsaved lines have id 0, and several may exist at once, so they must not be found by id.
        QVERIFY(!model.rowsById.contains(0));

        // The next save stores the merged quantity once.
        QVERIFY(db.exec("DROP TRIGGER boom"));
        QVERIFY(connection.transaction());
        model.setDocumentId(1);
        QVERIFY(model.dbSave());
        QVERIFY(connection.commit());
        model.saveCommitted();
        // Sorted by id: the kept line has the oldest one, then come the merged line with 3 pieces
        // and the line that failed before. The old coffee row is gone.
        QCOMPARE(db.cli(lines), QStringList({"2|2000", "1|3000", "3|1000"}));
        QCOMPARE(db.cli(discounts), QStringList({QString::number(keptId) + "|5"}));
        QVERIFY(model.replacedLines().isEmpty());
        QVERIFY(kept->discounts()->removed().isEmpty());
        // After the commit the line must be found under its new id.
        QCOMPARE(model.rowsById.value(merged->id()), merged);

        // Nothing changed: nothing is written.
        for (int row = 0; row < model.rowCount(); ++row)
            QVERIFY(!model.at(row)->needsSave());
        LogCapture log;
        // A save with nothing to do still succeeds; the log shows that no record was updated or
        // created.
        QVERIFY(model.dbSave());
        QVERIFY(!log.contains("Ažuriran zapis"));
        QVERIFY(!log.contains("Kreiran zapis"));
    }

    void loading_data() { DbFixture::addEngineRows(); }
    void loading()
    {
        LINES_FIXTURE(fixture);
        QVERIFY(fixture.addDocuments({4, 6}));
        DocumentItemModel saved;
        saved.merge(LinesFixture::line(1, 3));
        DocumentItem *discounted = LinesFixture::line(2, 2);
        discounted->addDiscount(LinesFixture::discount(1));
        saved.merge(discounted);
        saved.setDocumentId(4);
        QVERIFY(saved.dbSave());
        saved.saveCommitted();

        DocumentItemModel loaded;
        QSignalSpy total(&loaded, &DocumentItemModel::totalChanged);
        loaded.load(4);
        // One signal for the whole load, not one for each line.
        QCOMPARE(total.count(), 1);
        QCOMPARE(loaded.rowCount(), 2);
        QCOMPARE(loaded.total(), saved.total());
        QCOMPARE(loaded.at(1)->discounts()->rowCount(), 1);
        QVERIFY(!loaded.at(0)->needsSave());
        // Document 5 has no lines, so the load succeeds and empties the model. The total has to
        // fall to 0 and be announced as well.
        loaded.load(5);
        QCOMPARE(loaded.rowCount(), 0);
        QCOMPARE(loaded.total(), 0.0);
        QCOMPARE(total.count(), 2);

        // A copy: every line becomes new, with its discounts.
        loaded.load(4);
        loaded.dbDetach();
        QCOMPARE(loaded.at(0)->id(), 0);
        // The old document id is removed and not just set to 0, so the copy has to be given a new
        // one before it is saved.
        QVERIFY(!loaded.at(0)->contains("document_id"));
        loaded.setDocumentId(6);
        QVERIFY(loaded.dbSave());
        loaded.saveCommitted();
        QCOMPARE(fixture.master().cli("SELECT COUNT(*) FROM document_item WHERE document_id = 6"), QStringList{"2"});
        // One row of the original and one of the copy: the copy got its own discount row and did
        // not take over the first one.
        QCOMPARE(fixture.master().cli("SELECT COUNT(*) FROM document_item_discount"), QStringList{"2"});
    }
};

QTEST_MAIN(TestLineModel)
#include "tst_linemodel.moc"
