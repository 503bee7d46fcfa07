// A receipt whose close the device never confirmed: paid in full, it stays
// open on the device, and nothing cancels it; the next close the device
// takes prints it. Asked afterwards, the driver closes it for the sale
// that opened it and gives it its number; while the device stays silent
// the sale is not settled, and no other receipt is printed under it.
// Models that tell an open receipt but cannot close it keep the sale
// waiting until the cashier finishes or cancels the receipt on the device;
// models that cannot tell say so rather than call the sale not issued.
#include "DatecsRig.h"
#include "Document.h"
#include "EpsonRig.h"
#include "FLink.h"
#include "FixedClock.h"
#include "HCPBest.h"
#include "Object.h"
#include "QuorionRig.h"
#include "TremolRig.h"

#include <QScopedPointer>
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

    // The Epson's receipt status tells whether a receipt is open, not what
    // is paid on it, and its protocol has no command that closes or
    // cancels one: a receipt it holds keeps the sale waiting, asked with
    // nothing but the status request and left as it is.
    void epsonHeldReceiptWaits_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("paid"); // hundredths of 14.80
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("fiscalId");
        QTest::newRow("held, nothing paid") << true << false << 0 << 700 << int(Fiscalizer::ReceiptHeld) << 0;
        QTest::newRow("held, paid in part") << true << false << 500 << 700 << int(Fiscalizer::ReceiptHeld) << 0;
        QTest::newRow("held, paid in full") << true << false << 1480 << 700 << int(Fiscalizer::ReceiptHeld) << 0;
        QTest::newRow("cancelled there") << false << false << 0 << 700 << int(Fiscalizer::ReceiptNotIssued) << 0;
        QTest::newRow("finished there") << false << true << 1480 << 701 << int(Fiscalizer::ReceiptIssued) << 701;
    }

    void epsonHeldReceiptWaits()
    {
        QFETCH(bool, open);
        QFETCH(bool, closed);
        QFETCH(int, paid);
        QFETCH(int, number);
        QFETCH(int, answer);
        QFETCH(int, fiscalId);
        EpsonRig rig;
        QVERIFY(rig.fp);
        rig.device.receiptOpen = open;
        rig.device.receiptClosed = closed;
        rig.device.receiptTotal = 1480;
        rig.device.receiptPaid = paid;
        rig.device.lastCommand = 0x2E;
        rig.device.receiptNumber = number;
        Document sale;
        QCOMPARE(int(rig.fp->findReceipt(&sale, QStringLiteral("700"), QDateTime())), answer);
        QCOMPARE(sale.fiscalId(), fiscalId);
        QCOMPARE(rig.device.codes(), QStringLiteral("2c"));
        QCOMPARE(rig.device.receiptOpen, open);
        if (answer == Fiscalizer::ReceiptHeld)
            QVERIFY2(rig.fp->lastError().contains(QString::fromUtf8("poništite na uređaju")),
                     qPrintable(rig.fp->lastError()));
    }

    // A sale refused half-way leaves its receipt open on the device; asked
    // while the device is silent, the sale waits all the same.
    void epsonRefusedReceiptIsHeldNotUnissued()
    {
        EpsonRig rig;
        QVERIFY(rig.fp);
        Document sale;
        const QString reference = rig.fp->receiptReference(&sale);
        QCOMPARE(reference, QStringLiteral("700"));
        FPReceipt receipt;
        fillReceipt(receipt, 12, {{1, 1, 1.50, 0, 0, "Kafa"}, {99, 1, 1.50, 0, 0, "Nepoznat"}}, {{0, 0}});
        QVERIFY(rig.print(receipt));
        QCOMPARE(receipt.fiscalId(), 0);
        QVERIFY(rig.device.receiptOpen);
        QCOMPARE(rig.fp->findReceipt(&sale, reference, QDateTime()), Fiscalizer::ReceiptHeld);

        // Silent on every status request: no answer, not "not issued".
        rig.fp->setReceiptTimeout(3600000);
        for (int i = 0; i < 101; ++i)
            rig.device.script(0x2C, EpsonImitator::Silence);
        Fiscalizer::Receipt silent;
        {
            Ticker ticker;
            silent = rig.fp->findReceipt(&sale, reference, QDateTime());
        }
        QCOMPARE(silent, Fiscalizer::ReceiptNoAnswer);
        QVERIFY(rig.device.receiptOpen);
        QCOMPARE(sale.fiscalId(), 0);
    }

    // The QUORION's status block tells a fiscal receipt open ("O"), not
    // what is paid on it, and the register closes a receipt only by itself.
    // The read-back only looks: unlike the "F0" that starts a receipt, it
    // cancels nothing it finds open.
    void quorionReadBack_data()
    {
        QTest::addColumn<char>("state");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("fiscalId");
        QTest::newRow("fiscal receipt held") << 'O' << 300 << int(Fiscalizer::ReceiptHeld) << 0;
        QTest::newRow("non-fiscal block open") << 'N' << 300 << int(Fiscalizer::ReceiptNotIssued) << 0;
        QTest::newRow("nothing open, same number") << 'R' << 300 << int(Fiscalizer::ReceiptNotIssued) << 0;
        QTest::newRow("nothing open, one more") << 'R' << 301 << int(Fiscalizer::ReceiptIssued) << 301;
    }

    void quorionReadBack()
    {
        QFETCH(char, state);
        QFETCH(int, number);
        QFETCH(int, answer);
        QFETCH(int, fiscalId);
        QuorionRig rig;
        QVERIFY(rig.fp);
        QVERIFY(rig.start());
        rig.device.commands.clear();
        rig.device.state = state;
        rig.device.receiptNumber = number;
        Document sale;
        QCOMPARE(int(rig.fp->findReceipt(&sale, QStringLiteral("300"), QDateTime())), answer);
        QCOMPARE(sale.fiscalId(), fiscalId);
        QCOMPARE(rig.device.commands, QList<QByteArray>{"F0"});
        QCOMPARE(rig.device.state, state);
        if (answer == Fiscalizer::ReceiptHeld)
            QVERIFY2(rig.fp->lastError().contains(QString::fromUtf8("poništite na uređaju")),
                     qPrintable(rig.fp->lastError()));
    }

    // A sale whose payment the register refused: its receipt stays open
    // there, with the lines and nothing paid, and the sale waits. What the
    // cashier then does on the register decides.
    void quorionHeldReceiptWaitsForTheRegister_data()
    {
        QTest::addColumn<bool>("finishedThere");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("fiscalId");
        QTest::newRow("cancelled on the register") << false << int(Fiscalizer::ReceiptNotIssued) << 0;
        QTest::newRow("paid on the register") << true << int(Fiscalizer::ReceiptIssued) << 301;
    }

    void quorionHeldReceiptWaitsForTheRegister()
    {
        QFETCH(bool, finishedThere);
        QFETCH(int, answer);
        QFETCH(int, fiscalId);
        QuorionRig rig;
        QVERIFY(rig.fp);
        QVERIFY(rig.start());
        Document sale;
        const QString reference = rig.fp->receiptReference(&sale);
        QCOMPARE(reference, QStringLiteral("300"));
        rig.device.script("F2;2", QuorionImitator::Error, 44);
        FPReceipt receipt;
        fillReceipt(receipt, 130, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(printAndWait(rig.fp.data(), receipt, 10000));
        QCOMPARE(receipt.fiscalId(), 0);
        QCOMPARE(rig.device.state, 'O');
        rig.device.commands.clear();

        QCOMPARE(rig.fp->findReceipt(&sale, reference, QDateTime()), Fiscalizer::ReceiptHeld);
        QCOMPARE(rig.fp->findReceipt(&sale, reference, QDateTime()), Fiscalizer::ReceiptHeld);
        QCOMPARE(rig.device.commands, (QList<QByteArray>{"F0", "F0"}));
        QCOMPARE(rig.device.state, 'O');

        // Silent: no answer, not "not issued".
        rig.fp->setReceiptTimeout(3600000);
        rig.device.script("F0", QuorionImitator::Silence);
        rig.device.script("F0", QuorionImitator::Silence);
        Fiscalizer::Receipt silent;
        {
            Ticker ticker;
            silent = rig.fp->findReceipt(&sale, reference, QDateTime());
        }
        QCOMPARE(silent, Fiscalizer::ReceiptNoAnswer);

        rig.device.state = 'R';
        if (finishedThere)
            rig.device.receiptNumber = 301;
        QCOMPARE(int(rig.fp->findReceipt(&sale, reference, QDateTime())), answer);
        QCOMPARE(sale.fiscalId(), fiscalId);
        QVERIFY(rig.device.commandsStartingWith("F2;5").isEmpty());
    }

    // The HCP and the file-exchange program tell neither the last receipt
    // nor an open one: a sale left under way is never called not issued
    // (nor issued) on a guess, and the reason says the model cannot tell.
    void modelsThatCannotTell_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("HCP") << "HCPBest";
        QTest::newRow("file exchange") << "FLink";
    }

    void modelsThatCannotTell()
    {
        QFETCH(QString, model);
        Object::registerClass(&HCPBest::staticMetaObject);
        Object::registerClass(&FLink::staticMetaObject);
        const QMetaObject *meta = Object::metaObjectOfClass(model);
        QScopedPointer<FiscalPrinter> fp(qobject_cast<FiscalPrinter *>(meta ? meta->newInstance() : nullptr));
        QVERIFY(fp);
        Document sale;
        QCOMPARE(fp->receiptReference(&sale), QString());
        QCOMPARE(fp->findReceipt(&sale, QStringLiteral("300"), QDateTime()), Fiscalizer::ReceiptUnknown);
        QCOMPARE(fp->lastError(),
                 QString::fromUtf8("Ovaj model fiskalnog štampača ne može da javi broj posljednjeg računa"));
        QCOMPARE(sale.fiscalId(), 0);
    }
};

QTEST_MAIN(TstUnclosedReceipt)
#include "tst_unclosedreceipt.moc"
