// The sales receipt built outside the document screens: lines merged and
// taken back, the sections it reports, its printable form, loading from a
// stored document and its own storage on both engines.
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentTypeModel.h"
#include "FPReceipt.h"
#include "ImitatedPrinter.h"
#include "Installment.h"
#include "InstallmentModel.h"
#include "Item.h"
#include "LogCapture.h"
#include "PaymentTypeModel.h"
#include "Receipt.h"
#include "ReceiptItemsModel.h"
#include "ReceiptModel.h"
#include "ReceiptPaymentsModel.h"
#include "TimeSource.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A negative price stands for "not given" and leaves the line at the catalogue price that comes
// with the item id; 0 is a real price and is set. The id is set first so that a given price has
// the last word.
ReceiptItem sold(int itemId, double quantity, double price = -1)
{
    ReceiptItem line;
    line.setItemId(itemId);
    if (price >= 0)
        line.setPrice(price);
    line.setQuantity(quantity);
    return line;
}

// The type is a pointer into the PaymentTypeModel, so a database fixture has to exist before this
// is called. An amount of 0 stands for the whole sum of the receipt.
Payment paid(int type, double amount)
{
    Payment payment;
    payment.paymentType = PaymentTypeModel::instance()->type(type);
    payment.setAmount(amount);
    return payment;
}

// "item×quantity" of each line, in order.
QStringList lineList(Receipt &receipt)
{
    // Prices are not shown, so two lines of one item at different prices look alike here: "2x1",
    // "2x1".
    QStringList list;
    for (const ReceiptItem &line : receipt.itemsModel()->lines())
        list << QStringLiteral("%1x%2").arg(line.itemId()).arg(line.quantity());
    return list;
}

// The section signals one validate() emitted, by name.
QStringList sections(Receipt &receipt)
{
    QStringList names;
    QList<std::shared_ptr<QSignalSpy>> spies;
    const QMetaObject *meta = receipt.metaObject();
    // Starting at methodOffset() leaves out inherited signals; just those declared by Receipt
    // itself are looked at. A new section signal is picked up by its ending, without a change
    // here.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QByteArray name = method.name();
        // receiptReady ends in "Ready" too, but it carries a bool and so fails the parameter test.
        // It is watched separately below.
        if (method.methodType() != QMetaMethod::Signal || method.parameterCount() != 0
            || !(name.endsWith("Ready") || name.endsWith("Empty") || name.endsWith("Error")))
            continue;
        // The leading "2" is the mark that the SIGNAL() macro puts before a signature, and
        // QSignalSpy expects it. The spies sit behind pointers because a QObject cannot be copied
        // into a list.
        spies << std::make_shared<QSignalSpy>(&receipt, QByteArray("2" + method.methodSignature()).constData());
    }
    QSignalSpy ready(&receipt, &Receipt::receiptReady);
    receipt.validate();
    for (const auto &spy : spies) {
        // The spy returns a signature such as "itemsReady()"; the part before the bracket is the
        // name.
        if (!spy->isEmpty())
            names << QString::fromLatin1(spy->signal()).section(QLatin1Char('('), 0, 0);
    }
    // Sorted, so that the expected lists need not follow the order in which validate() emits. The
    // overall result is added afterwards and is therefore the last entry.
    names.sort();
    // More than one receiptReady also counts as "not ready", so a doubled signal shows up in tests
    // that expect a ready receipt.
    names << (ready.count() == 1 && ready.first().first().toBool() ? QStringLiteral("ready")
                                                                    : QStringLiteral("not ready"));
    return names;
}

// The stock of store 1 ("Prodavnica") as its completed documents book it:
//   item 1: 10 in (101) - 3 out (102)              = 7
//   item 2: 5 in (101) - 5 out (102)               = 0
//   item 3: 4 in (101) - 1 by an earlier count's
//           differences (105)                      = 3
//   item 4: never moved                            = 0
// The open document 103, the earlier count 104 itself and document 106
// between other subjects book nothing for the store.
const char *const storeMovements = R"(
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (6, 'Popis', 'inventory', NULL, 0, 0, 1, 2, 0, 0, 0, 0, 0);
INSERT INTO document (id, type, customer_id, supplier_id, document_id, issue_date, status) VALUES (101, 'invoice', 1, NULL, NULL, '2026-01-10 10:00:00', 'ok');
INSERT INTO document (id, type, customer_id, supplier_id, document_id, issue_date, status) VALUES (102, 'invoice', 2, 1, NULL, '2026-01-11 10:00:00', 'ok');
INSERT INTO document (id, type, customer_id, supplier_id, document_id, issue_date, status) VALUES (103, 'invoice', 1, NULL, NULL, '2026-01-12 10:00:00', 'open');
INSERT INTO document (id, type, customer_id, supplier_id, document_id, issue_date, status) VALUES (104, 'inventory', NULL, 1, NULL, '2026-01-13 10:00:00', 'ok');
INSERT INTO document (id, type, customer_id, supplier_id, document_id, issue_date, status) VALUES (105, 'inventory', 1, NULL, 104, '2026-01-13 10:00:00', 'ok');
INSERT INTO document (id, type, customer_id, supplier_id, document_id, issue_date, status) VALUES (106, 'invoice', 2, 3, NULL, '2026-01-14 10:00:00', 'ok');
INSERT INTO document_item (document_id, item_id, quantity, price, discount) VALUES (101, 1, 10, 12.10, 0);
INSERT INTO document_item (document_id, item_id, quantity, price, discount) VALUES (101, 2, 5, 2.50, 0);
INSERT INTO document_item (document_id, item_id, quantity, price, discount) VALUES (101, 3, 4, 5.00, 0);
INSERT INTO document_item (document_id, item_id, quantity, price, discount) VALUES (102, 1, 3, 12.10, 0);
INSERT INTO document_item (document_id, item_id, quantity, price, discount) VALUES (102, 2, 5, 2.50, 0);
INSERT INTO document_item (document_id, item_id, quantity, price, discount) VALUES (103, 3, 100, 5.00, 0);
INSERT INTO document_item (document_id, item_id, quantity, price, discount) VALUES (104, 3, 50, 5.00, 0);
INSERT INTO document_item (document_id, item_id, quantity, price, discount) VALUES (105, 3, -1, 5.00, 0);
INSERT INTO document_item (document_id, item_id, quantity, price, discount) VALUES (106, 1, 100, 12.10, 0)
)";

// A count of store 1: item 1 as booked, item 2 two more, item 3 on two
// lines (other prices) one less, item 4 half a unit that was never booked.
void fillCount(Receipt &receipt)
{
    // For a count, supplierId names the store whose stock is counted.
    receipt.type = QStringLiteral("inventory");
    receipt.supplierId = 1;
    receipt.userId = 7;
    // Against the bookings above, the differences are 7 - 7 = 0 for item 1, 2 - 0 = +2 for item 2,
    // 2 - 3 = -1 for item 3 and 0.5 - 0 = +0.5 for item 4. The two lines of item 3 stay apart
    // because their prices differ.
    receipt.addItem(sold(1, 7));
    receipt.addItem(sold(2, 2));
    receipt.addItem(sold(3, 1, 5.00));
    receipt.addItem(sold(3, 1, 4.00));
    receipt.addItem(sold(4, 0.5));
    receipt.appendPayment(paid(1, 0));
}

} // namespace

// Tests whose data function calls addEngineRows() run once for each engine it lists, since they
// check what is really written to the database. The others are about the receipt in memory or the
// list model and use SQLite alone.
class TestReceipt : public QObject
{
    Q_OBJECT

private slots:
    void mergeAndTakeBack_data();
    void mergeAndTakeBack();
    void mergedLinesKeepTheirDiscount_data();
    void mergedLinesKeepTheirDiscount();
    void sectionsReported_data();
    void sectionsReported();
    void printableReceipt();
    void printedOnAFiscalPrinter();
    void loading();
    void storage_data() { DbFixture::addEngineRows(); }
    void storage();
    void inventoryDifferences_data() { DbFixture::addEngineRows(); }
    void inventoryDifferences();
    void inventoryFailureStoresNothing_data() { DbFixture::addEngineRows(); }
    void inventoryFailureStoresNothing();
    void receiptList();
};

void TestReceipt::mergeAndTakeBack_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("warning");
    // add:item:quantity[:price] or storno:item:quantity
    QTest::newRow("same item merged, moved last") << QStringList{"add:2:1", "add:1:1", "add:2:2"}
                                                  << QStringList{"1x1", "2x3"} << QString();
    // The first line has the catalogue price 2.50 and the second 3, and lines merge just when the
    // price is the same too.
    QTest::newRow("other price, own line") << QStringList{"add:2:1", "add:2:1:3"} << QStringList{"2x1", "2x1"}
                                           << QString();
    QTest::newRow("negative add removes") << QStringList{"add:2:2", "add:2:-2"} << QStringList{} << QString();
    // The adds leave item 1 and two lines of item 2 with 4 each, one at the catalogue price 2.50
    // and one at 3. Taking back 5 removes one line of 4 and reports the remaining -1 as more than
    // there was; the other line of item 2 is not touched to cover it.
    QTest::newRow("storno over two lines") << QStringList{"add:2:2", "add:1:1", "add:2:2:3", "add:2:2:3",
                                                          "add:2:2", "storno:2:-5"}
                                           << QStringList{"1x1", "2x4"} << QStringLiteral("-1");
    // The line shrinks from 3 to 2 and stays; a quantity that is covered gives no warning.
    QTest::newRow("storno part of a line") << QStringList{"add:2:3", "storno:2:-1"} << QStringList{"2x2"}
                                           << QString();
}

void TestReceipt::mergeAndTakeBack()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lines);
    QFETCH(QString, warning);
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    Receipt receipt;
    LogCapture log;
    for (const QString &step : steps) {
        const QStringList p = step.split(QLatin1Char(':'));
        // A step with three parts carries no price, and -1 tells sold() to keep the catalogue
        // price.
        const ReceiptItem line = sold(p.at(1).toInt(), p.at(2).toDouble(), p.size() > 3 ? p.at(3).toDouble() : -1);
        if (p.first() == QLatin1String("add"))
            receipt.addItem(line);
        else
            receipt.stornoItem(line);
    }
    QCOMPARE(lineList(receipt), lines);
    // Compared in both directions: the warning must appear when it is expected and must be absent
    // when it is not.
    QCOMPARE(log.contains(QtWarningMsg, "Stornirano vise nego sto postoji"), !warning.isEmpty());
    if (!warning.isEmpty())
        QVERIFY(log.contains(QtWarningMsg, " " + warning));
}

void TestReceipt::mergedLinesKeepTheirDiscount_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("lines");
    // added: quantity:price:percent:amount of item 2, as a sale file gives
    // them; lines: quantity|percent|discount|total, exact to the cent.
    QTest::newRow("percent kept") << QStringList{"1:10:-5:0", "1:10:-5:0"} << QStringList{"2|-5|-1.00|19.00"};
    // Amounts behave differently from percentages: -1.5 and -1.5 add up to -3.00, and 20 - 3
    // leaves 17.00.
    QTest::newRow("fixed amounts added up") << QStringList{"1:10:0:-1.5", "1:10:0:-1.5"}
                                            << QStringList{"2|0|-3.00|17.00"};
    QTest::newRow("other percent, own line") << QStringList{"1:10:-5:0", "1:10:-10:0"}
                                             << QStringList{"1|-5|-0.50|9.50", "1|-10|-1.00|9.00"};
    // 3000000 times 9.99 is 29970000; 5 percent of it is 1498500, which leaves 28471500. Any
    // rounding of the amount to a few significant digits on the way would show here.
    QTest::newRow("percent of a large line") << QStringList{"1500000:9.99:-5:0", "1500000:9.99:-5:0"}
                                             << QStringList{"3000000|-5|-1498500.00|28471500.00"};
    // Three pieces at 0.1 make 0.30, and 5 percent of that is 0.015. The half cent must not be
    // counted on both sides: 0.01 off and 0.29 to pay still add up to 0.30.
    QTest::newRow("half cent of the percent") << QStringList{"1:0.1:-5:0", "2:0.1:-5:0"}
                                              << QStringList{"3|-5|-0.01|0.29"};
}

void TestReceipt::mergedLinesKeepTheirDiscount()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, lines);
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    Receipt receipt;
    for (const QString &step : added) {
        const QStringList p = step.split(QLatin1Char(':'));
        ReceiptItem line = sold(2, p.at(0).toDouble(), p.at(1).toDouble());
        // Both setters are called for every line, with 0 for the one that does not apply. An
        // amount of 0 set after the percentage must leave the percentage in force.
        line.setDiscountPercent(p.at(2).toDouble());
        line.setDiscountAmount(p.at(3).toDouble());
        receipt.addItem(line);
    }
    QStringList got;
    // Twelve digits are asked for because the default of six would print 3000000 as 3e+06.
    for (const ReceiptItem &line : receipt.itemsModel()->lines())
        got << QStringLiteral("%1|%2|%3|%4")
                   .arg(line.quantity(), 0, 'g', 12)
                   .arg(line.discountPercent(), 0, 'g', 12)
                   .arg(QString::number(line.discount(), 'f', 2), QString::number(line.total(), 'f', 2));
    QCOMPARE(got, lines);
}

void TestReceipt::sectionsReported_data()
{
    QTest::addColumn<QList<double>>("payments");
    QTest::addColumn<int>("paymentType");
    QTest::addColumn<double>("installments");
    QTest::addColumn<QStringList>("expected");
    // The sections that stay empty in every row below, kept in one place so that a row lists just
    // what sets it apart.
    const QStringList quiet{"contactEmpty", "deliveryEmpty", "guarantorEmpty", "noteEmpty"};
    // The list is taken by value, so the row's own copy is extended and sorted, matching the order
    // that sections() returns. "ready" or "not ready" is added after the sort for the same reason.
    auto with = [&quiet](QStringList more) {
        more << quiet;
        more.sort();
        return more;
    };
    // The receipt holds 4 pieces at the catalogue price 2.50, so 10.00 is due. The next two rows
    // miss it by one cent in either direction, and both are errors.
    QTest::newRow("paid exactly") << QList<double>{10.00} << 1 << 0.0
                                  << with({"customerEmpty", "installmentEmpty", "itemsReady", "paymentsReady",
                                           "subjectEmpty"})
                                         + QStringList{"ready"};
    QTest::newRow("short") << QList<double>{9.99} << 1 << 0.0
                           << with({"customerEmpty", "installmentEmpty", "itemsReady", "paymentsError",
                                    "subjectEmpty"})
                                  + QStringList{"not ready"};
    QTest::newRow("over") << QList<double>{10.01} << 1 << 0.0
                          << with({"customerEmpty", "installmentEmpty", "itemsReady", "paymentsError",
                                   "subjectEmpty"})
                                 + QStringList{"not ready"};
    QTest::newRow("zero is the whole") << QList<double>{0} << 1 << 0.0
                                       << with({"customerEmpty", "installmentEmpty", "itemsReady",
                                                "paymentsReady", "subjectEmpty"})
                                              + QStringList{"ready"};
    // Virman asks for a customer and installments.
    QTest::newRow("needs customer") << QList<double>{10.00} << 3 << 10.004
                                    << with({"customerError", "installmentReady", "itemsReady", "paymentsReady",
                                             "subjectError"})
                                           + QStringList{"not ready"};
    // 10.006 rounds to 10.01, one cent over. The missing customer blocks this row as well, so it
    // differs from the one above in the installment section alone.
    QTest::newRow("installments off by a cent") << QList<double>{10.00} << 3 << 10.006
                                                << with({"customerError", "installmentError", "itemsReady",
                                                         "paymentsReady", "subjectError"})
                                                       + QStringList{"not ready"};
}

void TestReceipt::sectionsReported()
{
    QFETCH(QList<double>, payments);
    QFETCH(int, paymentType);
    QFETCH(double, installments);
    QFETCH(QStringList, expected);
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    // Runs before any line is added, on a receipt as it is constructed.
    Receipt receipt;
    // Nothing at all: every section empty, and ready.
    QCOMPARE(sections(receipt), (QStringList{"contactEmpty", "customerEmpty", "deliveryEmpty", "guarantorEmpty",
                                             "installmentEmpty", "itemsEmpty", "noteEmpty", "paymentsEmpty",
                                             "subjectEmpty", "ready"}));
    receipt.addItem(sold(2, 4));
    for (double amount : payments)
        receipt.appendPayment(paid(paymentType, amount));
    // With 0 no installment row is added, which is what makes the section report itself as empty.
    if (installments > 0) {
        auto *row = new Installment;
        row->setValue(QStringLiteral("amount"), installments);
        receipt.installmentModel()->addRow(row);
    }
    QCOMPARE(sections(receipt), expected);
}

// The printable receipt: the line's own price, the device's tax group, the
// line's reduction as a positive discount, one item for two lines of it.
void TestReceipt::printableReceipt()
{
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    // A credit kind, so the sample's four payments stay apart.
    QVERIFY(db.exec("INSERT INTO payment_type (id, name, fiscal_id, client, contact, installment) "
                    "VALUES (5, 'Kredit', 1, 0, 0, 0)"));
    Receipt receipt;
    receipt.documentId = 44;
    receipt.cashierId = 7;
    receipt.cashierName = QStringLiteral("Marko");
    // 2 at 2.00 is 4.00, and the next line is 3.00 - 0.40 = 2.60, together 6.60. The text line
    // without an item adds nothing to the sum.
    receipt.addItem(sold(2, 2, 2.00)); // catalogue 2.50, tax row 2, device group 1
    ReceiptItem discounted = sold(2, 1, 3.00);
    discounted.setDiscountAmount(-0.40);
    receipt.addItem(discounted);
    ReceiptItem text;
    text.setName(QStringLiteral("Napomena"));
    receipt.addItem(text);
    receipt.appendPayment(paid(2, 6.60));
    QCOMPARE(receipt.total(), 6.60);
    QCOMPARE(receipt.discountSum(), -0.40);

    // Fills receipt.fpReceipt from the lines and payments as they stand, so it has to come after
    // all the changes above.
    receipt.prepareFPReceipt();
    FPReceipt *fp = receipt.fpReceipt;
    QCOMPARE(fp->id, 44);
    QCOMPARE(fp->user.id, 7);
    QCOMPARE(fp->sales.size(), 3);
    // The items are keyed by fiscal id, so both sales of item 2 share one entry, and the text line
    // has none.
    QCOMPARE(fp->items.size(), 1);
    const int fiscalId = LinesFixture::item(2)->fiscalId();
    QCOMPARE(fp->sales.at(0).item, fiscalId);
    QCOMPARE(fp->sales.at(0).price, 2.00);
    QCOMPARE(fp->sales.at(0).taxGroup, 1);
    QCOMPARE(fp->items.value(fiscalId).taxGroup, 1);
    // The sign turns over here: the receipt holds -0.40, while the device receipt takes the
    // reduction as a positive 0.40 and subtracts it, 3.00 - 0.40 = 2.60.
    QCOMPARE(fp->sales.at(1).discountPrice, 0.40);
    QCOMPARE(fp->sales.at(1).amount(), 2.60);
    // Item 0 marks a text line, which is passed on by its name alone.
    QCOMPARE(fp->sales.at(2).item, 0);
    QCOMPARE(fp->sales.at(2).name, QStringLiteral("Napomena"));
    // The device is asked for exactly what the receipt totals.
    QCOMPARE(fp->total(), receipt.total());
    QCOMPARE(fp->payments.size(), 1);
    QCOMPARE(fp->payments.first().type, 2);
    QCOMPARE(fp->payments.first().received, 6.60);

    // The sample replaces everything: text lines, taken-back and reduced
    // lines, four payments of the fiscal kinds 1, 3, 2 and 0.
    receipt.fillSample();
    // The 44 set above is gone, so the sample cannot be taken for the stored document.
    QCOMPARE(receipt.documentId, 0);
    QCOMPARE(receipt.cashierName, QStringLiteral("Test Kasir"));
    QCOMPARE(receipt.cashierPassword.size(), 4);
    int texts = 0;
    for (const ReceiptItem &line : receipt.itemsModel()->lines())
        texts += line.itemId() == 0 ? 1 : 0;
    QCOMPARE(texts, 2);
    QVERIFY(receipt.itemsModel()->lines().size() > 3);
    QList<double> amounts;
    for (const Payment &payment : receipt.paymentsModel()->payments())
        amounts << payment.amount();
    // Four separate amounts, in order. Had two of the payments shared a type, they would have been
    // added into one and the list would be shorter.
    QCOMPARE(amounts, (QList<double>{1, 4, 3, 1.6}));
}

// Callers that cannot name the printer hand it over as an object; the
// outcome comes back as the receipt's own signals, once, a completion with
// the number the printer gave, a failure with the printer's reason.
void TestReceipt::printedOnAFiscalPrinter()
{
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    Receipt receipt;
    receipt.documentId = 45;
    receipt.addItem(sold(2, 2));
    // An amount of 0 lets this payment cover the whole 5.00.
    receipt.appendPayment(paid(1, 0));
    QSignalSpy completed(&receipt, &Receipt::completed);
    QSignalSpy failed(&receipt, &Receipt::failed);
    QObject notAPrinter;
    LogCapture log;
    // An object that is not a printer is refused by the return value alone, as is null. Neither
    // emits failed(), as the count of 0 further down shows.
    QVERIFY(!receipt.printOn(&notAPrinter));
    QVERIFY(!receipt.printOn(nullptr));
    ImitatedPrinter fp;
    // Without this the item's read and programming would run ahead of the receipt.
    fp.setVerifyItems(false);
    QVERIFY(receipt.printOn(&fp));
    fp.runUntilIdle();
    QCOMPARE(completed.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(receipt.fpReceipt->fiscalId(), 101);
    // The printer's number has to arrive in the receipt itself as well, not just in the device
    // receipt.
    QCOMPARE(receipt.fiscalId(), 101);
    // Two pieces at the catalogue price 2.50.
    QCOMPARE(fp.dayTotal, 5.00);

    // The device now fails the sale command. The same receipt is printed again, and the old
    // completion must not be repeated: completed stays at 1 while failed goes to 1.
    fp.failCode = ImitatedPrinter::Sale;
    QVERIFY(receipt.printOn(&fp));
    fp.runUntilIdle();
    QCOMPARE(completed.count(), 1);
    QCOMPARE(failed.count(), 1);
    QVERIFY(!receipt.fpReceipt->lastError().isEmpty());
}

void TestReceipt::loading()
{
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    std::unique_ptr<Document> sale(DocumentFixture::sale());
    // A stored document line holds its discount as a positive 0.50; in the receipt the same
    // reduction is -0.50.
    sale->documentItemModel()->at(0)->setDiscount(0.50);
    sale->setCustomerId(2);
    QVERIFY2(sale->dbSave(), qPrintable(sale->lastError()));

    Receipt receipt;
    // loadDocument() adds to what is there, so two calls give every line twice. The lines are not
    // merged as addItem() would merge them.
    receipt.loadDocument(sale.get());
    receipt.loadDocument(sale.get());
    QCOMPARE(lineList(receipt), (QStringList{"2x2", "1x1", "2x2", "1x1"}));
    QCOMPARE(receipt.itemsModel()->lines().first().discount(), -0.50);
    // Equal payments are added into one.
    QCOMPARE(receipt.paymentsModel()->payments().size(), 1);
    // Two loads of 17.10 each.
    QCOMPARE(receipt.paymentsModel()->payments().first().amount(), 34.20);

    // Loading by id replaces the contents instead: the four lines from before are gone, the two
    // stored ones are there, and no payments are taken over.
    QVERIFY(receipt.loadDocumentById(sale->id()));
    QCOMPARE(receipt.documentId, sale->id());
    QCOMPARE(receipt.customerId, 2);
    QCOMPARE(receipt.supplierId, 1);
    QCOMPARE(lineList(receipt), (QStringList{"2x2", "1x1"}));
    QCOMPARE(receipt.itemsModel()->lines().first().discount(), -0.50);
    QCOMPARE(receipt.itemsModel()->lines().first().item(), LinesFixture::item(2));
    // Both totals are compared as whole cents, so tiny differences between the two floating point
    // sums do not matter.
    QCOMPARE(qRound(receipt.total() * 100), qRound(sale->total() * 100));
    QVERIFY(receipt.paymentsModel()->payments().isEmpty());

    LogCapture log;
    // A failed load does not keep the previous document. The receipt ends up empty, open and with
    // id 0, so it cannot be saved over the one loaded before.
    QVERIFY(!receipt.loadDocumentById(9999));
    QVERIFY(log.contains(QtCriticalMsg, "Greska ucitavanja racuna id = "));
    QVERIFY(receipt.isEmpty());
    QCOMPARE(receipt.status(), QStringLiteral("open"));
    QCOMPARE(receipt.documentId, 0);
}

// Stored as a new document with its lines and payments in one transaction,
// on both engines; a failing line leaves nothing behind.
void TestReceipt::storage()
{
    DOCUMENT_FIXTURE(db);
    Receipt receipt;
    LogCapture log;
    // A receipt without a document id has no row to update, so the call fails with a warning.
    QVERIFY(!receipt.updateStatus(QStringLiteral("ok")));
    QVERIFY(log.contains(QtWarningMsg, "Racun nije prethodno upisan u bazu"));

    receipt.type = QStringLiteral("invoice");
    receipt.supplierId = 1;
    receipt.userId = 7;
    receipt.code = QStringLiteral("R-1");
    ReceiptItem line = sold(2, 2);
    // 2 at 2.50 less 0.50 is 4.50, which the payment matches exactly.
    line.setDiscountAmount(-0.50);
    receipt.addItem(line);
    receipt.appendPayment(paid(1, 4.50));
    // Dated now, in UTC, as the document's own saves write it.
    TimeSource::setNow(QDateTime(QDate(2026, 10, 25), QTime(1, 30, 15, 500), Qt::UTC));
    const bool saved = receipt.save();
    // The result is kept in a variable and the clock is put back before it is checked, because a
    // failing QVERIFY leaves the function at once.
    TimeSource::reset();
    QVERIFY(saved);
    QVERIFY(receipt.documentId > 0);
    const QString id = QString::number(receipt.documentId);
    QCOMPARE(db.cli("SELECT type, code, supplier_id, user_id, customer_id, status FROM document WHERE id = " + id),
             QStringList{"invoice|R-1|1|7|NULL|open"});
    // SQLite keeps the date as text with T and Z, while the other engine returns a plain date and
    // time without a zone. All four dates of a new document are the same moment.
    const QString issued = db.master().isSqlite() ? QStringLiteral("2026-10-25T01:30:15Z") : QStringLiteral("2026-10-25 01:30:15");
    const QStringList dates{issued, issued, issued, issued};
    QCOMPARE(db.cli("SELECT issue_date, receipt_date, due_date, payment_date FROM document WHERE id = " + id),
             QStringList(dates.join('|')));
    // Quantities and money are read as whole hundredths, because the engines print decimals
    // differently. The discount comes back as 50: stored positive, although the line holds -0.50.
    QCOMPARE(db.cli("SELECT item_id, description, " + db.master().whole("quantity * 100") + ", "
                    + db.master().whole("price * 100") + ", " + db.master().whole("discount * 100")
                    + ", tax_id FROM document_item WHERE document_id = " + id),
             QStringList{"2|Hljeb|200|250|50|2"});
    QCOMPARE(db.cli("SELECT payment_type_id, type, " + db.master().whole("price * 100")
                    + " FROM payment WHERE document_id = " + id),
             QStringList{"1|0|450"});
    QVERIFY(receipt.updateStatus(QStringLiteral("ok")));
    QCOMPARE(db.cli("SELECT status FROM document WHERE id = " + id), QStringList{"ok"});

    // The payment cannot be stored: the document and its line go too.
    const QString count = db.cli("SELECT COUNT(*) FROM document").value(0);
    // A payment without a type is what makes the save fail, and it fails late, after the document
    // and its line have been written. That is the point where the whole transaction has to be
    // taken back.
    Payment orphan = paid(1, 0);
    orphan.paymentType = nullptr;
    receipt.appendPayment(orphan);
    receipt.setStatus(QStringLiteral("open"));
    receipt.code = QStringLiteral("R-2");
    QVERIFY(!receipt.save());
    QVERIFY(log.contains(QtCriticalMsg, "greska unosa placanja racuna u bazu "));
    // The id from the first save must not survive the failed one, or the receipt would point at a
    // document it does not describe.
    QCOMPARE(receipt.documentId, 0);
    QCOMPARE(db.cli("SELECT COUNT(*) FROM document"), QStringList{count});
    // The one line left belongs to the first save.
    QCOMPARE(db.cli("SELECT COUNT(*) FROM document_item"), QStringList{"1"});
}

// A count stores, with itself, one difference line per counted item whose
// booked quantity differs: count minus book, booked into the store. Counted
// again, everything balances and nothing more is written.
void TestReceipt::inventoryDifferences()
{
    DOCUMENT_FIXTURE(db);
    QVERIFY2(db.exec(QString::fromUtf8(storeMovements)), qPrintable(db.error()));
    // The model may have read the document types before the statements above added type 6.
    // Deleting it makes the next use read the table again.
    delete DocumentTypeModel::existing();
    Receipt count;
    fillCount(count);
    QVERIFY(count.save());
    const QString countId = QString::number(count.documentId);
    // The count itself is stored as entered: five lines, with both lines of item 3.
    QCOMPARE(db.cli("SELECT COUNT(*) FROM document_item WHERE document_id = " + countId), QStringList{"5"});

    // Ids up to 106 belong to the prepared documents. The store stands as customer, not as
    // supplier, because the differences are booked into it, and document_id ties them to the
    // count.
    QCOMPARE(db.cli("SELECT type, type_id, document_id, customer_id, supplier_id, user_id, status FROM document "
                    "WHERE description = 'Razlike sa popisa' AND id > 106"),
             QStringList{"inventory|6|" + countId + "|1|NULL|7|ok"});
    // Item 1 balances and has no line. Item 3 is summed over its two lines, 2 - 3 = -1, and takes
    // the price 4.00 of the later one. Item 4 shows that fractions survive: 0.5 is 500
    // thousandths.
    QCOMPARE(db.cli("SELECT di.item_id, " + db.master().whole("di.quantity * 1000") + ", "
                    + db.master().whole("di.price * 100") + " FROM document_item di INNER JOIN document d ON "
                    "d.id = di.document_id WHERE d.document_id = " + countId + " ORDER BY di.item_id"),
             (QStringList{"2|2000|250", "3|-1000|400", "4|500|330"}));

    const QString documents = db.cli("SELECT COUNT(*) FROM document").value(0);
    Receipt again;
    // The same quantities are counted once more. The difference document stored above is booked
    // with status ok, so the stock now equals the count.
    fillCount(again);
    LogCapture log;
    QVERIFY(again.save());
    QVERIFY(log.contains(QtDebugMsg, "Popis bez razlika"));
    // One more document, the count itself.
    QCOMPARE(db.cli("SELECT COUNT(*) FROM document").value(0).toInt(), documents.toInt() + 1);
    QCOMPARE(db.cli("SELECT COUNT(*) FROM document WHERE document_id = " + QString::number(again.documentId)),
             QStringList{"0"});
}

// When the differences cannot be stored, the count is not stored either.
void TestReceipt::inventoryFailureStoresNothing()
{
    DOCUMENT_FIXTURE(db);
    QVERIFY2(db.exec(QString::fromUtf8(storeMovements)), qPrintable(db.error()));
    delete DocumentTypeModel::existing();
    // UNION ALL keeps both rows even when the two numbers are equal; a plain UNION would merge
    // them into one.
    const QStringList before = db.cli("SELECT COUNT(*) FROM document UNION ALL SELECT COUNT(*) FROM document_item");
    // A failing check inside the lambda leaves just the lambda: the test is marked as failed but
    // the next case still runs. The LogCapture is made anew for every call, so a message from an
    // earlier case cannot satisfy a later one.
    auto storesNothing = [&](Receipt &count, const char *line) {
        LogCapture log;
        QVERIFY(!count.save());
        QVERIFY2(log.contains(QtCriticalMsg, line), line);
        QCOMPARE(count.documentId, 0);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document UNION ALL SELECT COUNT(*) FROM document_item"), before);
    };

    // A difference line the database refuses (the shortage of item 3), after
    // the count and the difference document's own row went in.
    if (db.isSqlite())
        QVERIFY(db.execOne("CREATE TRIGGER shortage_refused BEFORE INSERT ON document_item WHEN NEW.quantity < 0 "
                           "BEGIN SELECT RAISE(ABORT, 'manjak odbijen'); END"));
    else
        QVERIFY(db.execOne("CREATE TRIGGER shortage_refused BEFORE INSERT ON document_item FOR EACH ROW "
                           "IF NEW.quantity < 0 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'manjak odbijen'; "
                           "END IF"));
    // The counted quantities are all positive, so the trigger lets the count through and stops at
    // the -1 for item 3. By then rows have been written, and all of them have to go.
    Receipt refused;
    fillCount(refused);
    storesNothing(refused, "greska unosa razlika sa popisa u bazu ");
    // Removed so that the next cases fail for their own reason.
    QVERIFY(db.execOne("DROP TRIGGER shortage_refused"));

    Receipt withoutStore;
    fillCount(withoutStore);
    // Without a store there is no stock to compare the count with.
    withoutStore.supplierId = 0;
    storesNothing(withoutStore, "popis nema prodajni subjekt");

    QVERIFY(db.execOne("DELETE FROM document_type WHERE id = 6"));
    // The row alone is not enough: a model that is still loaded would go on offering the deleted
    // type.
    delete DocumentTypeModel::existing();
    Receipt withoutType;
    fillCount(withoutType);
    storesNothing(withoutType, "Nema vrste dokumenta za popis");

    // Nothing of the refused counts is booked: a count stored afterwards
    // finds the same differences.
    QVERIFY(db.execOne("INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, "
                       "code, report, fiscal, sync) VALUES (6, 'Popis', 'inventory', NULL, 0, 0, 1, 2, 0, 0, 0, 0, 0)"));
    delete DocumentTypeModel::existing();
    Receipt stored;
    fillCount(stored);
    QVERIFY(stored.save());
    // The same three lines as in inventoryDifferences(), for items 2, 3 and 4. Had one of the
    // refused counts left a booking behind, there would be fewer lines here.
    QCOMPARE(db.cli("SELECT COUNT(*) FROM document_item di INNER JOIN document d ON d.id = di.document_id "
                    "WHERE d.document_id = " + QString::number(stored.documentId)),
             QStringList{"3"});
}

void TestReceipt::receiptList()
{
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    Receipt empty;
    Receipt one;
    one.documentId = 5;
    one.addItem(sold(2, 2));
    Receipt three;
    three.addItem(sold(2, 1));
    ReceiptItem reduced = sold(1, 1);
    reduced.setDiscountAmount(-1.10);
    three.addItem(reduced);
    three.addItem(sold(3, 1));
    Receipt named;
    named.description = QStringLiteral("Sto 4");

    // The model works with pointers to receipts on the stack. Declared after them, it is destroyed
    // before them.
    ReceiptModel model;
    QCOMPARE(model.objectName(), QStringLiteral("ReceiptModel"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (Receipt *r : {&empty, &one, &three, &named})
        model.append(r);
    QCOMPARE(inserted.count(), 4);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 4);
    // The columns are the document id, a describing text, the discount and the total. A receipt
    // with neither description nor lines gets a fixed text.
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Prazan dokument"));
    QCOMPARE(model.data(model.index(1, 0)).toUInt(), 5u);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Hljeb"));
    QCOMPARE(model.data(model.index(1, 3)).toDouble(), 5.00);
    // The name of the first line, followed by the number of further lines: three lines give "+ 2".
    QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("Hljeb ... + 2"));
    QCOMPARE(model.data(model.index(2, 2)).toDouble(), -1.10);
    // The middle line is 12.10 less 1.10, which is 11.00, so the total is 18.50 after the
    // discount.
    QCOMPARE(model.data(model.index(2, 3)).toDouble(), 2.50 + 11.00 + 5.00);
    // A description is shown in place of the text made from the lines, even when there are no
    // lines.
    QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("Sto 4"));
    QVERIFY(!model.data(model.index(1, 1), Qt::EditRole).isValid());

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // takeAt() removes the row and hands back the receipt without deleting it.
    QCOMPARE(model.takeAt(1), &one);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    // A row past the end gives null and leaves the list as it is.
    QCOMPARE(model.takeAt(7), nullptr);
}

QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
