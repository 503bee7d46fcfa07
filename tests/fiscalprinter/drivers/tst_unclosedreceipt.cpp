// A receipt whose close the device never confirmed: paid in full, it stays
// open on the device, and nothing cancels it; the next close the device
// takes prints it. Asked afterwards, the driver closes it for the sale
// that opened it and gives it its number; while the device stays silent
// the sale is not settled, and no other receipt is printed under it.
#include "DatecsRig.h"
#include "Document.h"
#include "FixedClock.h"
#include "TremolRig.h"

#include <QTimer>
#include <QtTest>

namespace {

// Moves the program's clock while the device is silent, so that each
// reply window passes without waiting for it.
class Ticker
{
public:
    Ticker()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [] { TimeSource::advance(6000); });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// 6.30 and 8.50: 14.80 in all, paid with 20.00.
QList<SaleLine> sales()
{
    return {{17, 2, 3.5, 0, 10, "Kafa"}, {18, 1, 10, 1.5, 0, "Hljeb"}};
}

void stockTremol(TremolImitator &device)
{
    device.items.insert(1, {QStringLiteral("Kafa"), 1.50, 0});
}

} // namespace

class TstUnclosedReceipt : public QObject
{
    Q_OBJECT

private slots:
    // First: silent on the first close (with its repeats), answering the
    // settlement's. Then: silent on every close until the device is back.
    void datecsHeldReceiptGoesToItsSale_data()
    {
        QTest::addColumn<int>("silentCloses");
        QTest::addColumn<bool>("settledAtOnce");
        QTest::newRow("silent on the first close") << 6 << true;
        QTest::newRow("silent on every close") << 12 << false;
    }

    void datecsHeldReceiptGoesToItsSale()
    {
        QFETCH(int, silentCloses);
        QFETCH(bool, settledAtOnce);
        FixedClock clock;
        DatecsRig rig("FP700");
        QVERIFY(rig.fp);
        // The clock runs fast here: only the device's silence ends a receipt.
        rig.fp->setReceiptTimeout(3600000);
        Document sale;
        const QString reference = rig.fp->receiptReference(&sale);
        QCOMPARE(reference, QStringLiteral("1000"));
        for (int i = 0; i < silentCloses; ++i)
            rig.device.script('8', DatecsImitator::Silence);

        FPReceipt receipt;
        fillReceipt(receipt, 49, sales(), {{0, 20}});
        {
            Ticker ticker;
            QVERIFY(rig.print(receipt, 20000));
        }
        QCOMPARE(receipt.fiscalId(), 0);
        // Paid in full and held open by the device.
        QVERIFY(rig.device.fiscalOpen);
        QVERIFY(rig.device.receiptPaid >= rig.device.receiptTotal);
        QVERIFY(rig.device.journal.isEmpty());

        Fiscalizer::Receipt answer;
        {
            Ticker ticker;
            answer = rig.fp->findReceipt(&sale, reference, QDateTime());
        }
        if (!settledAtOnce) {
            QCOMPARE(answer, Fiscalizer::ReceiptNoAnswer);
            QCOMPARE(sale.fiscalId(), 0);
            QVERIFY(rig.device.fiscalOpen);
            // Another receipt meanwhile is refused, not printed under this
            // one: the paid receipt cannot be cancelled.
            FPReceipt next;
            fillReceipt(next, 50, sales(), {{0, 20}});
            QVERIFY(rig.print(next));
            QCOMPARE(next.fiscalId(), 0);
            QVERIFY2(next.lastError().startsWith("NE MOZE SE PONISTITI IZNOS 14.80, OBRATITE SE SERVISERU"),
                     qPrintable(next.lastError()));
            QVERIFY(rig.device.journal.isEmpty());
            QVERIFY(rig.device.requestsOf('9').isEmpty());
            // The device answers again.
            rig.device.clearScript();
            answer = rig.fp->findReceipt(&sale, reference, QDateTime());
        }
        QCOMPARE(answer, Fiscalizer::ReceiptIssued);
        QCOMPARE(sale.fiscalId(), 1001);
        QVERIFY(!rig.device.fiscalOpen);
        QCOMPARE(rig.device.journal, QList<QByteArray>{"RACUN 1001 UKUPNO 1480"});
        // Asked again, the device's answer stands; nothing is closed twice.
        const int closes = rig.device.requestsOf('8').size();
        Document again;
        QCOMPARE(rig.fp->findReceipt(&again, reference, QDateTime()), Fiscalizer::ReceiptIssued);
        QCOMPARE(again.fiscalId(), 1001);
        QCOMPARE(rig.device.requestsOf('8').size(), closes);
        QCOMPARE(rig.device.journal.size(), 1);
    }

    // A receipt left open with only part paid is no sale's finished
    // receipt: it is not closed from here, and the sale waits while the
    // device keeps it. What the cashier then does on the device decides:
    // cancelled there it is no receipt, paid and closed there it is the
    // sale's.
    void datecsPartlyPaidWaitsForTheDevice_data()
    {
        QTest::addColumn<bool>("finishedThere");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("fiscalId");
        QTest::newRow("cancelled on the device") << false << int(Fiscalizer::ReceiptNotIssued) << 0;
        QTest::newRow("paid and closed on the device") << true << int(Fiscalizer::ReceiptIssued) << 1001;
    }

    void datecsPartlyPaidWaitsForTheDevice()
    {
        QFETCH(bool, finishedThere);
        QFETCH(int, answer);
        QFETCH(int, fiscalId);
        DatecsRig rig("FP700");
        QVERIFY(rig.fp);
        rig.device.fiscalOpen = true;
        rig.device.receiptTotal = 1480;
        rig.device.receiptPaid = 500;
        Document sale;
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("1000"), QDateTime()), Fiscalizer::ReceiptHeld);
        QVERIFY2(rig.fp->lastError().contains(QString::fromUtf8("nije plaćen u cjelosti")),
                 qPrintable(rig.fp->lastError()));
        QVERIFY(rig.device.requestsOf('8').isEmpty());
        QVERIFY(rig.device.fiscalOpen);
        QCOMPARE(sale.fiscalId(), 0);

        // Asked again while the device still holds it: the same.
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("1000"), QDateTime()), Fiscalizer::ReceiptHeld);

        rig.device.fiscalOpen = false;
        rig.device.receiptPaid = 0;
        if (finishedThere)
            rig.device.receiptNumber = 1001;
        QCOMPARE(int(rig.fp->findReceipt(&sale, QStringLiteral("1000"), QDateTime())), answer);
        QCOMPARE(sale.fiscalId(), fiscalId);
        QVERIFY(rig.device.requestsOf('8').isEmpty());
    }

    void tremolHeldReceiptGoesToItsSale_data()
    {
        QTest::addColumn<int>("silentCloses");
        QTest::addColumn<bool>("settledAtOnce");
        QTest::newRow("silent on the first close") << 4 << true;
        QTest::newRow("silent on every close") << 8 << false;
    }

    void tremolHeldReceiptGoesToItsSale()
    {
        QFETCH(int, silentCloses);
        QFETCH(bool, settledAtOnce);
        TremolRig rig;
        QVERIFY(rig.fp);
        stockTremol(rig.device);
        QVERIFY(rig.settle());
        rig.fp->setReceiptTimeout(3600000);
        Document sale;
        const QString reference = rig.fp->receiptReference(&sale);
        QCOMPARE(reference, QStringLiteral("500"));
        for (int i = 0; i < silentCloses; ++i)
            rig.device.script(0x38, TremolImitator::Silence);

        FPReceipt receipt;
        fillReceipt(receipt, 7, {{1, 2, 1.50, 0, 0, "Kafa"}}, {{0, 0}});
        {
            Ticker ticker;
            QVERIFY(rig.print(receipt, 20000));
        }
        QCOMPARE(receipt.fiscalId(), 0);
        QVERIFY(rig.device.fiscalOpen);
        QVERIFY(rig.device.journal.isEmpty());

        Fiscalizer::Receipt answer;
        {
            Ticker ticker;
            answer = rig.fp->findReceipt(&sale, reference, QDateTime());
        }
        if (!settledAtOnce) {
            QCOMPARE(answer, Fiscalizer::ReceiptNoAnswer);
            QVERIFY(rig.device.fiscalOpen);
            // The device refuses to open another receipt over it.
            FPReceipt next;
            fillReceipt(next, 8, {{1, 1, 1.50, 0, 0, "Kafa"}}, {{0, 0}});
            QVERIFY(rig.print(next));
            QCOMPARE(next.fiscalId(), 0);
            QVERIFY(rig.device.journal.isEmpty());
            answer = rig.fp->findReceipt(&sale, reference, QDateTime());
        }
        QCOMPARE(answer, Fiscalizer::ReceiptIssued);
        QCOMPARE(sale.fiscalId(), 501);
        QVERIFY(!rig.device.fiscalOpen);
        QCOMPARE(rig.device.journal.size(), 1);
        QVERIFY(rig.device.journal.first().startsWith("RACUN 501 "));
    }

    // Tremol does not tell what is paid: the close is tried, and the device
    // refuses one that is not paid in full; the receipt stays open there.
    void tremolUnpaidIsRefused()
    {
        TremolRig rig;
        QVERIFY(rig.fp);
        QVERIFY(rig.settle());
        rig.device.fiscalOpen = true;
        rig.device.receiptTotal = 4.50;
        Document sale;
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("500"), QDateTime()), Fiscalizer::ReceiptHeld);
        QVERIFY2(rig.fp->lastError().contains("Payment residue"), qPrintable(rig.fp->lastError()));
        QVERIFY(rig.device.fiscalOpen);
        QVERIFY(rig.device.journal.isEmpty());
        QCOMPARE(sale.fiscalId(), 0);

        // Cancelled on the device: no receipt, nothing printed.
        rig.device.fiscalOpen = false;
        rig.device.receiptTotal = 0;
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("500"), QDateTime()), Fiscalizer::ReceiptNotIssued);
        QVERIFY(rig.device.journal.isEmpty());
    }
};

QTEST_MAIN(TstUnclosedReceipt)
#include "tst_unclosedreceipt.moc"
