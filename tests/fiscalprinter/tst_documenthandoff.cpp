// Documents handed to a fiscal printer: sales printed as fiscal receipts,
// cash deposits and withdrawals, refunds that cannot be printed, and the
// X and Z report totals reaching the fiscal periods.
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "Fiscal.h"
#include "FiscalClosure.h"
#include "FiscalClosureModel.h"
#include "ImitatedPrinter.h"
#include "Item.h"
#include "ItemModel.h"
#include "LogCapture.h"
#include "PaymentTypeModel.h"

#include <QDebug>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Fiscal kinds of the types these tests hand over: 1 a sale, 3 a refund,
// 9 a deposit, 10 a withdrawal.
const char *const handOffTypes = R"(
UPDATE document_type SET fiscal = 3 WHERE id = 1;
INSERT INTO document_type (id, name, type, customer, item, stock, payment, code, report, fiscal, sync) VALUES (3, 'Povrat', 'invoice', 0, 1, 1, 1, 4, 0, 3, 1);
INSERT INTO document_type (id, name, type, customer, item, stock, payment, code, report, fiscal, sync) VALUES (9, 'Depozit', 'cash', 0, 0, 0, 0, 5, 0, 1, 1);
INSERT INTO document_type (id, name, type, customer, item, stock, payment, code, report, fiscal, sync) VALUES (10, 'Isplata', 'cash', 0, 0, 0, 0, 6, 0, 2, 1)
)";

// Runs the printer's work cycle from the caller's event loop, as the
// printer's own thread would, while a hand-off waits in its local loop.
class Cycler
{
public:
    explicit Cycler(ImitatedPrinter &printer)
    {
        QObject::connect(&timer, &QTimer::timeout, &printer, &ImitatedPrinter::cycle);
        timer.start(0);
    }
    QTimer timer;
};

// An empty sale of type 1 by user 8 ("ana").
std::unique_ptr<Document> saleOfAna()
{
    std::unique_ptr<Document> sale(new Document);
    sale->setTypeId(1);
    sale->setUserId(8);
    return sale;
}

// A sale of type 1 by user 7, stored (its id 0 when it was not).
std::unique_ptr<Document> storedSale()
{
    std::unique_ptr<Document> sale(DocumentFixture::sale());
    sale->setTypeId(1);
    sale->setUserId(7);
    if (!sale->dbSave())
        qWarning() << "Prodaja nije sacuvana" << sale->lastError();
    return sale;
}

// A receipt of the intake (no document): one item at 1.00, paid in cash.
void fillIntakeReceipt(FPReceipt *receipt)
{
    receipt->id = 0;
    FPSale line;
    line.item = 1;
    line.quantity = 1;
    line.price = 1;
    line.name = QStringLiteral("Artikal");
    receipt->sales << line;
    FPPayment cash;
    cash.received = 1;
    receipt->payments << cash;
}

std::unique_ptr<Document> cashDocument(int type, double amount)
{
    std::unique_ptr<Document> document(new Document);
    document->setTypeId(type);
    document->setUserId(7);
    document->fiscal()->setAmount(amount);
    return document;
}

} // namespace

class TestDocumentHandOff : public QObject
{
    Q_OBJECT

private slots:
    void saleIsPrintedAndStamped_data() { DbFixture::addEngineRows(); }
    void saleIsPrintedAndStamped();
    void receiptFromDocument();
    void receiptAgreesWithLines();
    void refusals_data();
    void refusals();
    void cashOperations_data();
    void cashOperations();
    void reportsReachPeriods();
    void receiptOfASaleLeftUnderWay_data();
    void receiptOfASaleLeftUnderWay();
    void oneSaleReceiptAtATime_data() { DbFixture::addEngineRows(); }
    void oneSaleReceiptAtATime();
    void saleWaitsItsTurnBehindTheIntake();
    void heldSaleEndsWithTheDevicesAnswer_data();
    void heldSaleEndsWithTheDevicesAnswer();
};

void TestDocumentHandOff::saleIsPrintedAndStamped()
{
    DOCUMENT_FIXTURE(db);
    QVERIFY(db.exec(QString::fromUtf8(handOffTypes)));
    std::unique_ptr<Document> sale(DocumentFixture::sale());
    sale->setTypeId(1);
    sale->setUserId(7);
    QVERIFY2(sale->dbSave(), qPrintable(sale->lastError()));

    ImitatedPrinter fp;
    Cycler cycler(fp);
    fp.fiscalize(sale.get());
    QVERIFY2(fp.lastError().isEmpty(), qPrintable(fp.lastError()));
    QCOMPARE(sale->fiscalId(), 101);
    QCOMPARE(fp.sent.count(QStringLiteral("Prodaja")), 2);
    QCOMPARE(fp.dayTotal, 17.10);
    // The items were programmed on the device before the receipt.
    QCOMPARE(fp.deviceItems.size(), 2);
    QCOMPARE(db.cli("SELECT fiscal_id, fiscal_closure_id FROM document WHERE id = "
                    + QString::number(sale->id())),
             QStringList{"101|1"});

    // Fiscalized once only.
    LogCapture log;
    fp.fiscalize(sale.get());
    QVERIFY(log.contains(QtCriticalMsg, "Dokument ranije fiskalizovan"));
    QCOMPARE(fp.sent.count(QStringLiteral("Otvaranje racuna")), 1);
}

// What the printed receipt carries: the line's own price, the device's tax
// group, the line discount as a reduction, the payments and the cashier.
void TestDocumentHandOff::receiptFromDocument()
{
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.exec(QString::fromUtf8(handOffTypes)));
    std::unique_ptr<Document> sale = saleOfAna();
    DocumentItem *bread = LinesFixture::line(2, 4, 2.00); // catalogue 2.50, tax group 1 (tax row 2)
    bread->setDiscount(1.00);
    sale->documentItemModel()->merge(bread);
    auto *card = new DocumentPayment;
    card->setPaymentType(PaymentTypeModel::instance()->type(2));
    card->setPrice(7.00);
    card->setReceived(7.00);
    sale->documentPaymentModel()->addRow(card);
    QVERIFY2(sale->dbSave(), qPrintable(sale->lastError()));

    ImitatedPrinter fp;
    fp.setVerifyItems(false);
    FPReceipt receipt;
    QVERIFY(fp.documentToReceipt(sale.get(), &receipt, true));
    QCOMPARE(receipt.id, sale->id());
    QCOMPARE(receipt.user.id, 8);
    QCOMPARE(receipt.user.username, QStringLiteral("ana"));
    QCOMPARE(receipt.sales.size(), 1);
    const FPSale line = receipt.sales.first();
    QCOMPARE(line.price, 2.00);
    QCOMPARE(line.quantity, 4.0);
    QCOMPARE(line.taxGroup, 1);
    QCOMPARE(line.discountPrice, 1.00);
    QCOMPARE(line.amount(), 7.00);
    QCOMPARE(receipt.total(), 7.00);
    Item *item = static_cast<Item *>(ItemModel::instance()->rowsById.value(2));
    QCOMPARE(line.item, item->fiscalId());
    QCOMPARE(receipt.items.value(line.item).taxGroup, 1);
    QCOMPARE(receipt.payments.size(), 1);
    QCOMPARE(receipt.payments.first().type, 2);
    QCOMPARE(receipt.payments.first().name, QStringLiteral("Kartica"));
    QVERIFY(fp.itemsToVerify().isEmpty());

    // With verification on, the sold items wait for the device first.
    fp.setVerifyItems(true);
    QVERIFY(fp.documentToReceipt(sale.get(), &receipt, true));
    QCOMPARE(fp.itemsToVerify().keys(), QList<int>{item->fiscalId()});
}

// The device reckons each line from the price and quantity it is sent, less
// the reduction: the same amount the till charges for the line.
void TestDocumentHandOff::receiptAgreesWithLines()
{
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.exec(QString::fromUtf8(handOffTypes)));
    std::unique_ptr<Document> sale = saleOfAna();
    DocumentItemModel *lines = sale->documentItemModel();
    lines->addItemId(7, 1000); // 10 %: a net price of 1.3636... multiplied back would give 1499.96
    lines->addItemId(1, 2);
    lines->addItemId(2, 3); // 7 %, 10 % off
    for (int row = 0; row < lines->rowCount(); ++row)
        lines->setItemPrice(1.50, row);
    lines->at(2)->addDiscount(LinesFixture::discount(1));
    QVERIFY2(sale->dbSave(), qPrintable(sale->lastError()));

    ImitatedPrinter fp;
    fp.setVerifyItems(false);
    FPReceipt receipt;
    QVERIFY(fp.documentToReceipt(sale.get(), &receipt, true));
    QCOMPARE(receipt.sales.size(), 3);
    const QList<double> charged{1500.00, 3.00, 4.05};
    for (int row = 0; row < 3; ++row) {
        const FPSale &line = receipt.sales.at(row);
        QCOMPARE(line.price, 1.50);
        QCOMPARE(line.amount(), charged.at(row));
        QCOMPARE(QString::number(lines->at(row)->total(), 'f', 2), QString::number(charged.at(row), 'f', 2));
    }
    QCOMPARE(receipt.total(), 1507.05);
    QCOMPARE(QString::number(sale->total(), 'f', 2), QStringLiteral("1507.05"));
}

void TestDocumentHandOff::refusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("refund") << "refund" << "Povrat bez početnog računa se ne može fiskalizovati";
    QTest::newRow("no lines") << "empty" << "Račun nema stavki, ne može se štampati";
    QTest::newRow("not initialised") << "pending" << "Fiskalni štampač nije inicijalizovan";
    QTest::newRow("device error") << "device" << "Greska uredjaja: Zatvaranje racuna";
    QTest::newRow("tax exempt") << "exempt" << QString::fromUtf8("Oslobađanje od PDV-a nije moguće na fiskalnom štampaču");
}

// A sale that is not printed keeps no fiscal id and says why; a refund is
// never printed as an empty receipt, nor an exempt sale at the price with
// tax it did not charge.
void TestDocumentHandOff::refusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.exec(QString::fromUtf8(handOffTypes)));
    const bool exempt = kind == QLatin1String("exempt");
    std::unique_ptr<Document> document(kind == QLatin1String("empty") || exempt ? new Document : DocumentFixture::sale());
    if (exempt) {
        // 2 × 1.50 at 21 %, exempt: charged and paid net, 2.48.
        document->documentItemModel()->merge(LinesFixture::line(1, 2, 1.50));
        document->setTaxExemptId(1);
        QCOMPARE(QString::number(document->total(), 'f', 2), QStringLiteral("2.48"));
        auto *cash = new DocumentPayment;
        cash->setPaymentType(PaymentTypeModel::instance()->type(1));
        cash->setPrice(2.48);
        cash->setReceived(2.48);
        document->documentPaymentModel()->addRow(cash);
    }
    document->setTypeId(kind == QLatin1String("refund") ? 3 : 1);
    document->setUserId(7);
    QVERIFY2(document->dbSave(), qPrintable(document->lastError()));

    ImitatedPrinter fp;
    fp.setVerifyItems(false);
    if (kind == QLatin1String("pending"))
        fp.setPendingReads(FiscalPrinter::ReadVersion);
    if (kind == QLatin1String("device"))
        fp.failCode = ImitatedPrinter::CloseReceipt;
    Cycler cycler(fp);
    LogCapture log;
    fp.fiscalize(document.get());
    QCOMPARE(fp.lastError(), error);
    QCOMPARE(document->fiscalId(), 0);
    QCOMPARE(db.cli("SELECT fiscal_id FROM document WHERE id = " + QString::number(document->id())),
             QStringList{"NULL"});
    if (kind != QLatin1String("device"))
        QVERIFY(fp.sent.isEmpty());
    if (kind == QLatin1String("refund"))
        QVERIFY(log.contains(QtCriticalMsg, "Ručno povrat nije ispravljen"));
    QCOMPARE(fp.receiptQueueSize(), 0);
}

void TestDocumentHandOff::cashOperations_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("device");
    QTest::addColumn<double>("sent");
    QTest::addColumn<bool>("stamped");
    QTest::newRow("deposit") << 9 << "ok" << 50.0 << true;
    QTest::newRow("withdrawal") << 10 << "ok" << -50.0 << true;
    QTest::newRow("deposit refused") << 9 << "error" << 50.0 << false;
    QTest::newRow("deposit unanswered") << 9 << "silent" << 50.0 << false;
}

// A deposit or withdrawal takes its fiscal id only once the device has
// answered the command.
void TestDocumentHandOff::cashOperations()
{
    QFETCH(int, type);
    QFETCH(QString, device);
    QFETCH(double, sent);
    QFETCH(bool, stamped);
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.exec(QString::fromUtf8(handOffTypes)));
    std::unique_ptr<Document> cash = cashDocument(type, 50);
    QVERIFY2(cash->dbSave(), qPrintable(cash->lastError()));

    ImitatedPrinter fp;
    fp.failCode = device == QLatin1String("error") ? int(ImitatedPrinter::Deposit) : 0;
    fp.silent = device == QLatin1String("silent");
    if (fp.silent)
        fp.setReceiptTimeout(50);
    // The deposit leaves only once the work cycle runs: nothing is stamped
    // before the device answered.
    int fiscalIdAtSend = -1;
    connect(&fp, &FiscalPrinter::waitingResponseChanged, this, [&](bool waiting) {
        if (waiting && fiscalIdAtSend < 0)
            fiscalIdAtSend = cash->fiscalId();
    });
    Cycler cycler(fp);
    fp.fiscalize(cash.get());
    QCOMPARE(fp.sent, QStringList{"Depozit"});
    QCOMPARE(fiscalIdAtSend, 0);
    QCOMPARE(fp.queued().isEmpty() || fp.silent, true);
    QCOMPARE(cash->fiscalId(), stamped ? cash->id() : 0);
    QCOMPARE(fp.lastError().isEmpty(), stamped);
    if (fp.silent)
        QCOMPARE(fp.lastError(), QStringLiteral("Isteklo vrijeme za uplatu/isplatu"));
    Q_UNUSED(sent)
    QCOMPARE(db.cli("SELECT fiscal_id FROM document WHERE id = " + QString::number(cash->id())),
             QStringList{stamped ? QString::number(cash->id()) : QStringLiteral("NULL")});
}

// Started printers hand their X and Z report totals to the fiscal periods,
// across threads.
void TestDocumentHandOff::reportsReachPeriods()
{
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    FiscalClosureModel *periods = FiscalClosureModel::instance();
    QCOMPARE(periods->rowCount(), 1);
    auto *fp = new ImitatedPrinter;
    fp->setObjectName(QStringLiteral("fp"));
    fp->dayTotal = 320.40;
    fp->start();
    QPointer<QThread> thread = fp->workerThread();
    // The printer goes inside its own thread; it ends that thread, which is
    // then freed here.
    auto stop = qScopeGuard([fp, &thread] {
        QMetaObject::invokeMethod(fp, [fp] { delete fp; }, Qt::BlockingQueuedConnection);
        QTRY_VERIFY(thread.isNull());
    });
    QMetaObject::invokeMethod(fp, "xReport", Qt::QueuedConnection);
    QTRY_COMPARE(periods->newest()->total(), 320.40);
    QCOMPARE(db.cli("SELECT " + db.master().whole("total * 100") + " FROM fiscal_closure"), QStringList{"32040"});

    QMetaObject::invokeMethod(fp, "zReport", Qt::QueuedConnection);
    QTRY_COMPARE(periods->rowCount(), 2);
    FiscalClosure *closed = periods->at(1);
    QCOMPARE(closed->closure(), QStringLiteral("1"));
    QVERIFY(!closed->isOpen());
    QVERIFY(periods->newest()->isOpen());
}

void TestDocumentHandOff::receiptOfASaleLeftUnderWay_data()
{
    QTest::addColumn<int>("printed");
    QTest::addColumn<bool>("reports");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("error");
    QTest::newRow("printed") << 1 << true << int(Fiscalizer::ReceiptIssued) << "";
    QTest::newRow("not printed") << 0 << true << int(Fiscalizer::ReceiptNotIssued) << "nije izdao";
    QTest::newRow("printed others too") << 3 << true << int(Fiscalizer::ReceiptUnknown) << "izdao 3 računa";
    QTest::newRow("device without the number") << 1 << false << int(Fiscalizer::ReceiptUnknown)
                                               << "nije javio broj";
}

// The device's last receipt number before the sale is the sale's
// reference; afterwards one receipt more means the sale's receipt.
void TestDocumentHandOff::receiptOfASaleLeftUnderWay()
{
    QFETCH(int, printed);
    QFETCH(bool, reports);
    QFETCH(int, answer);
    QFETCH(QString, error);
    ImitatedPrinter fp;
    Cycler cycler(fp);
    std::unique_ptr<Document> sale(new Document);
    // Asked of the device the first time, known from its answers later.
    QCOMPARE(fp.receiptReference(sale.get()), QStringLiteral("100"));
    QCOMPARE(fp.sent.count(QStringLiteral("Posljednji racun")), 1);
    QCOMPARE(fp.receiptReference(sale.get()), QStringLiteral("100"));
    QCOMPARE(fp.sent.count(QStringLiteral("Posljednji racun")), 1);

    fp.deviceReceiptNumber += printed;
    fp.reportsReceiptNumber = reports;
    fp.setReceiptTimeout(500);
    QCOMPARE(int(fp.findReceipt(sale.get(), QStringLiteral("100"), QDateTime())), answer);
    QCOMPARE(sale->fiscalId(), answer == Fiscalizer::ReceiptIssued ? 101 : 0);
    QVERIFY2(fp.lastError().contains(error), qPrintable(fp.lastError()));
    // No reference: nothing to compare with.
    QCOMPARE(fp.findReceipt(sale.get(), QString(), QDateTime()), Fiscalizer::ReceiptUnknown);
}

// The device takes one sale's receipt at a time. While a sale's receipt
// prints, another sale and a cash operation are refused with the reason,
// never queued behind it. A sale's receipt that failed on the device may be
// open there: a receipt of the intake queued behind it is not sent, and
// none starts until the sale's read-back (or the device) says that none is
// open.
void TestDocumentHandOff::oneSaleReceiptAtATime()
{
    DOCUMENT_FIXTURE(db);
    QVERIFY(db.exec(QString::fromUtf8(handOffTypes)));
    std::unique_ptr<Document> a(storedSale());
    std::unique_ptr<Document> b(storedSale());
    QVERIFY(a->id() != 0 && b->id() != 0);
    std::unique_ptr<Document> deposit(cashDocument(9, 50));
    ImitatedPrinter fp;
    Cycler cycler(fp);
    QCOMPARE(fp.receiptReference(a.get()), QStringLiteral("100"));
    fp.silent = true;
    fp.setReceiptTimeout(300);
    // Receipts of the intake (no document).
    FPReceipt queued;
    FPReceipt later;
    for (FPReceipt *receipt : {&queued, &later})
        fillIntakeReceipt(receipt);
    QSignalSpy queuedFailed(&queued, &FPReceipt::failed);
    QString busy;
    QString bReference;
    QString cashReference;
    QString cashRefusal;
    int bFiscalId = -1;
    QString bError;
    QTimer::singleShot(50, [&] {
        busy = fp.receiptRefusal(b.get());
        bReference = fp.receiptReference(b.get());
        cashReference = fp.receiptReference(deposit.get());
        cashRefusal = fp.lastError();
        fp.fiscalize(b.get());
        bFiscalId = b->fiscalId();
        bError = fp.lastError();
        fp.printReceipt(&queued);
    });
    fp.fiscalize(a.get());
    QCOMPARE(a->fiscalId(), 0);
    const QString printingA = QString::fromUtf8("Fiskalni uređaj štampa račun dokumenta %1; račun dokumenta %2 nije "
                                                "poslat, pokušajte ponovo kada uređaj završi")
                                  .arg(a->id())
                                  .arg(b->id());
    QCOMPARE(busy, printingA);
    QCOMPARE(bReference, QString());
    QCOMPARE(bFiscalId, 0);
    QCOMPARE(bError, printingA);
    QCOMPARE(cashReference, QString());
    QVERIFY2(cashRefusal.startsWith(QString::fromUtf8("Fiskalni uređaj štampa račun dokumenta %1").arg(a->id())),
             qPrintable(cashRefusal));
    QCOMPARE(fp.sent.count(QStringLiteral("Otvaranje racuna")), 1);
    // The intake's receipt waited its turn; A failing, it is not sent on
    // what A may have left open, nor is one asked for now.
    QCOMPARE(queuedFailed.count(), 1);
    const QString held = QString::fromUtf8("Račun dokumenta %1 nije završen i možda je ostao otvoren na fiskalnom "
                                           "uređaju; račun nije poslat dok se to ne provjeri")
                             .arg(a->id());
    QCOMPARE(queued.lastError(), held);
    QSignalSpy laterFailed(&later, &FPReceipt::failed);
    fp.printReceipt(&later);
    QCOMPARE(laterFailed.count(), 1);
    QCOMPARE(later.lastError(), held);

    // A's read-back decides it (nothing printed, nothing open): the
    // intake's receipt and B print.
    fp.silent = false;
    QCOMPARE(fp.findReceipt(a.get(), QStringLiteral("100"), QDateTime()), Fiscalizer::ReceiptNotIssued);
    QSignalSpy laterCompleted(&later, &FPReceipt::completed);
    fp.printReceipt(&later);
    QVERIFY(laterCompleted.wait(5000));
    QCOMPARE(fp.receiptRefusal(b.get()), QString());
    fp.fiscalize(b.get());
    QCOMPARE(b->fiscalId(), 102);
}

// The intake's receipt already on the device prints first, then the sale's
// (its own number, the next), then the one that came while the sale waited
// or printed. Another sale is refused meanwhile, never queued.
void TestDocumentHandOff::saleWaitsItsTurnBehindTheIntake()
{
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.exec(QString::fromUtf8(handOffTypes)));
    std::unique_ptr<Document> a(storedSale());
    std::unique_ptr<Document> b(storedSale());
    QVERIFY(a->id() != 0 && b->id() != 0);
    ImitatedPrinter fp;
    Cycler cycler(fp);
    FPReceipt before;
    FPReceipt after;
    fillIntakeReceipt(&before);
    fillIntakeReceipt(&after);
    // Two receipts of one id are one receipt twice: the web socket's
    // carry numbers of their own.
    after.id = 9001;
    QSignalSpy afterDone(&after, &FPReceipt::completed);
    fp.printReceipt(&before);
    QVERIFY(before.queued());
    QString bRefused;
    QTimer::singleShot(0, [&] {
        fp.printReceipt(&after);
        bRefused = fp.receiptRefusal(b.get());
    });
    fp.fiscalize(a.get());
    QVERIFY2(fp.lastError().isEmpty(), qPrintable(fp.lastError()));
    QCOMPARE(before.fiscalId(), 101);
    QCOMPARE(a->fiscalId(), 102);
    QVERIFY(afterDone.wait(5000));
    QCOMPARE(after.fiscalId(), 103);
    QCOMPARE(bRefused, QString::fromUtf8("Fiskalni uređaj štampa račun dokumenta %1; račun dokumenta %2 nije poslat, "
                                         "pokušajte ponovo kada uređaj završi")
                           .arg(a->id())
                           .arg(b->id()));
    QCOMPARE(fp.sent.count(QStringLiteral("Otvaranje racuna")), 3);
}

void TestDocumentHandOff::heldSaleEndsWithTheDevicesAnswer_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("nothing open") << false;
    QTest::newRow("the sale's receipt open") << true;
}

// A sale's receipt failed with the device silent, and no read-back decided
// it: the intake's receipts are held back. The printer asks the device
// itself once it answers again: nothing open ends the hold, a receipt still
// open keeps it.
void TestDocumentHandOff::heldSaleEndsWithTheDevicesAnswer()
{
    QFETCH(bool, open);
    DocumentFixture db(DbFixture::Sqlite);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.exec(QString::fromUtf8(handOffTypes)));
    std::unique_ptr<Document> a(storedSale());
    QVERIFY(a->id() != 0);
    ImitatedPrinter fp;
    Cycler cycler(fp);
    QCOMPARE(fp.receiptReference(a.get()), QStringLiteral("100"));
    fp.silent = true;
    fp.setReceiptTimeout(300);
    fp.fiscalize(a.get());
    QCOMPARE(a->fiscalId(), 0);
    fp.silent = false;
    fp.tellsOpenReceipt = open ? 1 : 0;
    const int asked = fp.sent.count(QStringLiteral("Posljednji racun"));
    QTRY_VERIFY(fp.sent.count(QStringLiteral("Posljednji racun")) > asked && fp.queued().isEmpty()
                && !fp.waitingResponse());
    FPReceipt later;
    fillIntakeReceipt(&later);
    QSignalSpy laterDone(&later, &FPReceipt::completed);
    QSignalSpy laterFailed(&later, &FPReceipt::failed);
    fp.printReceipt(&later);
    if (!open) {
        QVERIFY(laterDone.wait(5000));
        QCOMPARE(later.fiscalId(), 101);
        return;
    }
    QCOMPARE(laterFailed.count(), 1);
    QCOMPARE(later.lastError(), QString::fromUtf8("Račun dokumenta %1 nije završen i možda je ostao otvoren na fiskalnom "
                                                  "uređaju; račun nije poslat dok se to ne provjeri")
                                    .arg(a->id()));
}

QTEST_MAIN(TestDocumentHandOff)
#include "tst_documenthandoff.moc"
