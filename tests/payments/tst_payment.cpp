// The payment value of a receipt: what was handed over and the change,
// from the amount and the stored received amount; copies are independent.
#include "Payment.h"

#include <QtTest>

class TestPayment : public QObject
{
    Q_OBJECT

private slots:
    void receivedAndChange_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("change");
        QTest::newRow("nothing handed over") << 42.30 << 0.0 << 42.30 << 0.0;
        // Worked case: 42.30 is due and 50.00 was handed over, so received is 50.00 and change is
        // 50.00 - 42.30 = 7.70.
        QTest::newRow("more handed over") << 42.30 << 50.0 << 50.0 << 7.70;
        // A stored value below the amount is raised to the amount: received reads 50.00 although
        // 42.30 was stored, so change is 0 and not negative.
        QTest::newRow("less handed over") << 50.0 << 42.30 << 50.0 << 0.0;
        // A refund never reports change to the fiscal side.
        QTest::newRow("refund, nothing stored") << -10.0 << 0.0 << -10.0 << 0.0;
        // The stored 5.00 is greater than -10.00, but a negative amount ignores it; otherwise
        // change would come out as 15.00.
        QTest::newRow("refund, more stored") << -10.0 << 5.0 << -10.0 << 0.0;
        QTest::newRow("refund, stored alike") << -10.0 << -10.0 << -10.0 << 0.0;
    }
    void receivedAndChange()
    {
        QFETCH(double, amount);
        QFETCH(double, stored);
        QFETCH(double, received);
        QFETCH(double, change);
        Payment payment;
        payment.setAmount(amount);
        payment.setReceived(stored);
        QCOMPARE(payment.amount(), amount);
        // Compared with a tolerance because 42.30 and 7.70 have no exact binary form, so the
        // subtraction may differ in its last digits.
        QVERIFY(qAbs(payment.received() - received) < 1e-9);
        QVERIFY(qAbs(payment.change() - change) < 1e-9);
    }

    void copiesAreIndependent()
    {
        Payment original;
        // Made-up addresses are enough because only the pointers are compared. Payment must
        // neither follow nor delete them, since the original and both copies are destroyed while
        // holding them.
        original.paymentType = reinterpret_cast<PaymentType *>(0x10);
        original.terminal = reinterpret_cast<PaymentTerminal *>(0x20);
        original.reference = QStringLiteral("1234");
        original.setAmount(20);
        original.setReceived(50);

        Payment copy(original);
        QCOMPARE(copy.paymentType, original.paymentType);
        QCOMPARE(copy.terminal, original.terminal);
        QCOMPARE(copy.reference, QStringLiteral("1234"));
        QCOMPARE(copy.change(), 30.0);
        copy.setAmount(45);
        copy.setReceived(45);
        // The copy now holds 45 and 45; the original must still hold 20 and 50, which the
        // assignment below relies on.
        QCOMPARE(original.amount(), 20.0);
        QCOMPARE(original.received(), 50.0);

        Payment assigned;
        assigned = original;
        QCOMPARE(assigned.reference, QStringLiteral("1234"));
        QCOMPARE(assigned.received(), 50.0);
    }
};

QTEST_MAIN(TestPayment)
#include "tst_payment.moc"
