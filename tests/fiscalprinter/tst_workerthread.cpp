#include "DeviceWait.h"
#include "DialogAnswerer.h"
#include "FiscalPrinterMenu.h"
#include "ImitatedPrinter.h"
#include "Object.h"
#include "ScreenNotices.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

void fill(FPReceipt &receipt, int id, double price)
{
    receipt.id = id;
    FPSale sale;
    sale.item = 1;
    sale.quantity = 1;
    sale.price = price;
    receipt.sales << sale;
    receipt.payments << FPPayment();
}

// Deletes the printer at the end of a test, inside its thread once started;
// the printer ends that thread, which is then freed here.
struct Running
{
    ImitatedPrinter *fp = new ImitatedPrinter;
    ~Running()
    {
        QPointer<QThread> thread = fp->workerThread();
        if (!thread) {
            delete fp;
            return;
        }
        QMetaObject::invokeMethod(fp, [p = fp] { delete p; }, Qt::BlockingQueuedConnection);
        QTRY_VERIFY(thread.isNull());
    }
};

} // namespace

// The printer in its own thread: receipts handed over from this (the GUI)
// thread are printed there by the 50 ms cycle and answered back here.
class TestWorkerThread : public QObject
{
    Q_OBJECT

private slots:
    void startMovesPrinterIntoItsThread();
    void receiptsFromTheGuiThread();
    void commandsReachTheWorker();
    void confirmationAskedInGuiThread();
    void menuCommandShowsItsWait();
};

void TestWorkerThread::startMovesPrinterIntoItsThread()
{
    Running running;
    ImitatedPrinter *fp = running.fp;
    fp->setObjectName(QStringLiteral("fp1"));
    fp->setPaused(true);
    fp->start();
    QThread *thread = fp->workerThread();
    QVERIFY(thread);
    QCOMPARE(thread->objectName(), QStringLiteral("fp1_thread"));
    QCOMPARE(fp->as(QStringLiteral("QThread")), thread);
    QCOMPARE(fp->thread(), thread);
    QTRY_VERIFY(!fp->paused());
    QCOMPARE(thread->priority(), QThread::HighPriority);
    QTRY_VERIFY(fp->findChild<QTimer *>(QStringLiteral("WorkTimerFP")));
    QCOMPARE(fp->findChild<QTimer *>(QStringLiteral("WorkTimerFP"))->interval(), 50);
}

void TestWorkerThread::receiptsFromTheGuiThread()
{
    Running running;
    ImitatedPrinter *fp = running.fp;
    fp->start();
    QList<FPReceipt *> receipts;
    for (int i = 1; i <= 20; ++i) {
        auto *receipt = new FPReceipt(this);
        fill(*receipt, i, i);
        receipts << receipt;
    }
    QSignalSpy last(receipts.last(), &FPReceipt::completed);
    QSignalSpy ready(fp, &FiscalPrinter::ready);
    for (FPReceipt *receipt : receipts)
        fp->printReceipt(receipt);
    QVERIFY(last.wait(10000));
    for (int i = 0; i < receipts.size(); ++i)
        QCOMPARE(receipts.at(i)->fiscalId(), 101 + i);
    QTRY_VERIFY(!fp->busy());
    QVERIFY(ready.count() >= 1);
    qDeleteAll(receipts);
}

void TestWorkerThread::commandsReachTheWorker()
{
    Running running;
    ImitatedPrinter *fp = running.fp;
    fp->start();
    QSignalSpy closed(fp, &FiscalPrinter::zReportCompleted);
    QSignalSpy read(fp, &FiscalPrinter::xReportCompleted);
    FPReceipt receipt;
    fill(receipt, 1, 12.5);
    QSignalSpy printed(&receipt, &FPReceipt::completed);
    fp->printReceipt(&receipt);
    QVERIFY(printed.wait(10000));
    // Called from this thread, they run in the printer's.
    fp->withdraw(3);
    QMetaObject::invokeMethod(fp, "xReportInfo");
    QMetaObject::invokeMethod(fp, "zReport");
    QVERIFY(closed.wait(10000));
    QCOMPARE(read.count(), 1);
    QCOMPARE(read.first().first().toDouble(), 12.5);
    QCOMPARE(closed.first().at(0).toDouble(), 12.5);
    QCOMPARE(closed.first().at(1).toInt(), 1);
}

void TestWorkerThread::confirmationAskedInGuiThread()
{
    Running running;
    ImitatedPrinter *fp = running.fp;
    fp->start();
    QSignalSpy closed(fp, &FiscalPrinter::zReportCompleted);
    DialogAnswerer::instance()->answer(QStringLiteral("zReportConfirmation"), QStringLiteral("Z Izvjestaj"));
    // As the control form's queued connection delivers it.
    QMetaObject::invokeMethod(fp, "zReportUser", Qt::QueuedConnection);
    QVERIFY(closed.wait(10000));
    QCOMPARE(DialogAnswerer::instance()->answered().last(), QStringLiteral("zReportConfirmation"));
}

// A menu command handed to the printer's thread: the wait shows at once in
// this thread and ends with the device's answer; a printer that goes away
// with a command still waiting ends its wait too.
void TestWorkerThread::menuCommandShowsItsWait()
{
    QSignalSpy notices(ScreenNotices::instance(), &ScreenNotices::posted);
    const auto busy = [] {
        return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    };
    {
        Running running;
        running.fp->start();
        Object::registerObject(QStringLiteral("/fp-worker"), running.fp);
        FiscalPrinterMenu menu;
        menu.setPrinter(QStringLiteral("/fp-worker"));
        QAction *x = nullptr;
        for (QAction *action : menu.actions()) {
            if (action->text() == QStringLiteral("Presjek stanja (&X)"))
                x = action;
        }
        QVERIFY(x);
        x->trigger();
        QVERIFY(busy());
        QTRY_COMPARE(DeviceWait::showing(), 0);
        QVERIFY(!QApplication::overrideCursor());
        QTRY_COMPARE(notices.last().value(1).toString(), QStringLiteral("Presjek stanja (X): izvršeno"));

        ImitatedPrinter *fp = running.fp;
        QMetaObject::invokeMethod(fp, [fp] { fp->setPaused(true); }, Qt::BlockingQueuedConnection);
        x->trigger();
        QVERIFY(busy());
    }
    QTRY_COMPARE(DeviceWait::showing(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestWorkerThread)
#include "tst_workerthread.moc"
