// The current fiscalizer: who claims it, and what the base does by itself.
#include "ActiveIcon.h"
#include "Fiscalizer.h"

#include <QtTest>

namespace {

// Each operation only appends its name to calls, with the amount for deposit and withdraw, so a
// test can compare the list to see what arrived and in what order.
class TestFiscalizer : public Fiscalizer
{
    Q_OBJECT
public:
    using Fiscalizer::Fiscalizer;
    QStringList calls;

public slots:
    void fiscalize(Document *) override { calls << "fiscalize"; }
    void deposit(double amount) override { calls << QString("deposit %1").arg(amount); }
    void withdraw(double amount) override { calls << QString("withdraw %1").arg(amount); }
    void openDrawer() override { calls << "openDrawer"; }
    void sumReport(QDateTime, QDateTime) override { calls << "sumReport"; }
};

// Like the e-fiscalization front: takes the current place whatever came before.
class ClaimingFiscalizer : public TestFiscalizer
{
    Q_OBJECT
public:
    explicit ClaimingFiscalizer(QObject *parent = nullptr)
        : TestFiscalizer(parent)
    {
        // The base constructor has already run and takes the place only when it is empty; this
        // call takes it even from a fiscalizer that is still alive.
        claimCurrent(this);
    }
};

} // namespace

class TestFiscalizerInterface : public QObject
{
    Q_OBJECT

private slots:
    void currentFiscalizer()
    {
        // With no fiscalizer constructed, instance() answers null and does not create one.
        QCOMPARE(Fiscalizer::instance(), nullptr);

        // Parent of the fiscalizers below: those not deleted by hand go when the slot returns, so
        // none stays current for the next test.
        QObject owner;
        auto *first = new TestFiscalizer(&owner);
        auto *second = new TestFiscalizer(&owner);
        QCOMPARE(Fiscalizer::instance(), first);
        Q_UNUSED(second)

        auto *front = new ClaimingFiscalizer(&owner);
        QCOMPARE(Fiscalizer::instance(), front);
        new TestFiscalizer(&owner);
        QCOMPARE(Fiscalizer::instance(), front);
        auto *lastFront = new ClaimingFiscalizer(&owner);
        QCOMPARE(Fiscalizer::instance(), lastFront);

        // A destroyed fiscalizer is no longer handed out.
        delete lastFront;
        // The older front and the plain fiscalizers are still alive, yet none of them moves up
        // into the empty place.
        QCOMPARE(Fiscalizer::instance(), nullptr);
    }

    void baseBehaviour()
    {
        TestFiscalizer fiscalizer;
        QVERIFY(fiscalizer.statusIcon());
        QCOMPARE(fiscalizer.statusIcon()->parent(), &fiscalizer);
        QVERIFY(!fiscalizer.statusIcon()->icon().isNull());

        // Has to come before the call: Qt Test then swallows the message, and fails the test if it
        // never arrives.
        QTest::ignoreMessage(QtDebugMsg, "Fiscalizer::getTaxRates() not implemented");
        QVERIFY(QMetaObject::invokeMethod(&fiscalizer, "getTaxRates"));
        QVERIFY(fiscalizer.lastError().isEmpty());

        // The operations are slots, so component connections can reach them by name.
        QVERIFY(QMetaObject::invokeMethod(&fiscalizer, "deposit", Q_ARG(double, 12.5)));
        QVERIFY(QMetaObject::invokeMethod(&fiscalizer, "openDrawer"));
        // The object lives in this thread, so both calls ran inside invokeMethod and the list can
        // be checked at once.
        QCOMPARE(fiscalizer.calls, QStringList({"deposit 12.5", "openDrawer"}));
    }
};

QTEST_MAIN(TestFiscalizerInterface)
#include "tst_fiscalizer.moc"
