/*
 * Exercises the driver-independent part of a fiscal printer through ImitatedPrinter: pending
 * reads, default answers for operations a driver lacks, the status table, and what a cancel drops.
 * Commands go into a device queue, a separate command buffer and the receipt queue, and the tests
 * call cycle() by hand to see which of them is served next. Failures come out through lastError,
 * the log and ScreenNotices, so most checks watch one of those with a spy or a LogCapture. Tests
 * that need time to pass set TimeSource instead of waiting.
 */
#include "Command.h"
#include "FiscalPrinterStateModel.h"
#include "ImitatedPrinter.h"
#include "LogCapture.h"
#include "ScreenNotices.h"
#include "TimeSource.h"

#include <QSignalSpy>
#include <QtTest>

// Settings, the defaults of device operations, the status table and the
// work cycle's order of work, run one cycle at a time.
class TestPrinterBase : public QObject
{
    Q_OBJECT

private slots:
    void deviceTextsKeepPendingReads();
    void headerAndFooter();
    void unsupportedOperations();
    void withdrawIsNegativeDeposit();
    void prependLastCommand();
    void cycleOrder();
    void pausedCycleDoesNothing();
    void cancelAllOnIdlePrinter();
    void cancelAllDropsCommandsAndItems();
    void droppedWorkReachesTheScreen();
    void busyAnnouncesWorkingAndReady();
    void stateModel();
    void translateStopsAtZero();
};

// pendingReads() is a bit mask of device values still to be fetched. Setting a text to empty
// raises its bit, and setting it to something else takes the bit away again.
void TestPrinterBase::deviceTextsKeepPendingReads()
{
    ImitatedPrinter fp;
    QSignalSpy changed(&fp, &FiscalPrinter::serialNumberChanged);
    fp.setSerialNumber(QStringLiteral("ZK123"));
    QCOMPARE(fp.pendingReads(), 0);
    fp.setSerialNumber(QString());
    QCOMPARE(fp.pendingReads(), int(FiscalPrinter::ReadSerialNumber));
    fp.setVersion(QString()); // already empty: nothing changes
    QCOMPARE(fp.pendingReads(), int(FiscalPrinter::ReadSerialNumber));
    fp.setSerialNumber(QStringLiteral("ZK124"));
    QCOMPARE(fp.pendingReads(), 0);
    // Three real changes: ZK123, empty, ZK124.
    QCOMPARE(changed.count(), 3);
    // Every getter below must take its own bit off the mask and leave the others alone; ReadTest
    // has no getter in this list and is what remains.
    fp.setPendingReads(0xFF);
    fp.getVersion();
    fp.getSerialNumber();
    fp.getVatNumber();
    fp.getFiscalModuleNumber();
    fp.getPaymentTypes();
    fp.getDateTime();
    fp.getTaxRates();
    QCOMPARE(fp.pendingReads(), int(FiscalPrinter::ReadTest));
}

void TestPrinterBase::headerAndFooter()
{
    ImitatedPrinter fp;
    QSignalSpy header(&fp, &FiscalPrinter::headerChanged);
    LogCapture log;
    // Line breaks alone count as an empty header. It is refused with a log line, and no change is
    // announced.
    fp.setHeader(QStringLiteral("\n\n"));
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Header ne moze biti prazan")));
    QCOMPARE(header.count(), 0);
    fp.setHeader(QStringLiteral("Prodavnica\nPodgorica"));
    QCOMPARE(fp.header(), QStringLiteral("Prodavnica\nPodgorica"));
    QCOMPARE(header.count(), 1);
    QSignalSpy footer(&fp, &FiscalPrinter::footerChanged);
    fp.setFooter(QStringLiteral("Hvala"));
    // A driver without sendFooter says so in the footer itself.
    QCOMPARE(footer.count(), 2);
    // The first of the two signals is for "Hvala", the second for this text that replaces it.
    QCOMPARE(fp.footer(), QStringLiteral("Komanda sendFooter nije implementirana"));
}

void TestPrinterBase::unsupportedOperations()
{
    ImitatedPrinter fp;
    const QString notImplemented = QStringLiteral("Komanda nije implementirana za ovaj model stampaca");
    // The lambdas hold fp by reference, so the list must not outlive it. A further operation
    // without a default implementation can be checked by adding one entry here.
    const QList<std::function<void()>> calls{
        [&] { fp.writeKlenCommand(QStringLiteral("x")); },
        [&] { fp.readKlen(QDateTime(), QDateTime()); },
        [&] { fp.setTaxRates(); },
        [&] { fp.getHeader(); },
    };
    for (const auto &call : calls) {
        // Cleared in every round; otherwise the text left by the previous call would let a call
        // that sets nothing pass.
        fp.setLastError(QString());
        call();
        QCOMPARE(fp.lastError(), notImplemented);
    }
    QVERIFY(fp.queued().isEmpty());
    fp.setLastError(QString());
    LogCapture log;
    // A missing logo command is treated more mildly than the calls above: a warning in the log,
    // with lastError left empty.
    fp.setLogo();
    QVERIFY(fp.lastError().isEmpty());
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Komanda nije podrzana")));
}

void TestPrinterBase::withdrawIsNegativeDeposit()
{
    ImitatedPrinter fp;
    fp.withdraw(5);
    QCOMPARE(fp.queued().size(), 1);
    // There is no separate withdrawal command in the queue: the amount 5 travels as a deposit of
    // -5.
    QCOMPARE(fp.queued().first().data, QByteArray("-5"));
    fp.sumReport(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
    QCOMPARE(fp.queued().last().name, QStringLiteral("Sumarni po datumu"));
}

void TestPrinterBase::prependLastCommand()
{
    ImitatedPrinter fp;
    fp.queueCommand(QStringLiteral("A"), 1);
    // With a single command in the queue, moving the last one to the front changes nothing.
    fp.prependLastCommand();
    QCOMPARE(fp.queued().first().name, QStringLiteral("A"));
    fp.queueCommand(QStringLiteral("B"), 2);
    fp.queueCommand(QStringLiteral("C"), 3);
    // The queue A, B, C becomes C, A, B: the last command moves to the front and the others keep
    // their order.
    fp.prependLastCommand();
    QStringList names;
    for (const FiscalPrinterCommand &c : fp.queued())
        names << c.name;
    QCOMPARE(names, (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
}

void TestPrinterBase::cycleOrder()
{
    // A queued command goes first; the receipt waits until the device queue
    // and the command buffer are empty.
    ImitatedPrinter fp;
    fp.fast = false;
    fp.queueCommand(QStringLiteral("Test"), ImitatedPrinter::DeviceTest);
    fp.appendCommandProcessorBuffer(1);
    FPReceipt receipt;
    FPSale sale;
    sale.item = 1;
    sale.quantity = 1;
    sale.price = 2;
    receipt.sales << sale;
    receipt.payments << FPPayment();
    fp.printReceipt(&receipt);
    // A receipt counts as queued as soon as it is handed over, well before printing() turns true.
    QVERIFY(receipt.queued());
    fp.cycle();
    QCOMPARE(fp.sent, QStringList{QStringLiteral("Test")});
    QVERIFY(!receipt.printing());
    fp.cycle(); // the buffer still holds a command
    QVERIFY(!receipt.printing());
    // The test plays the command processor here. It takes the buffered command, frees it and takes
    // again from the now empty buffer, after which nothing stands before the receipt.
    fp.takeNextCommand();
    delete fp.currentCommand();
    fp.takeNextCommand();
    fp.cycle();
    QVERIFY(receipt.printing());
    QVERIFY(fp.busy());
}

void TestPrinterBase::pausedCycleDoesNothing()
{
    ImitatedPrinter fp;
    fp.setPaused(true);
    // Queueing still works while paused; the command stays and goes out with the first cycle after
    // the pause ends.
    fp.queueCommand(QStringLiteral("Test"), ImitatedPrinter::DeviceTest);
    fp.cycle();
    QVERIFY(fp.sent.isEmpty());
    fp.setPaused(false);
    fp.cycle();
    QCOMPARE(fp.sent.size(), 1);
}

void TestPrinterBase::cancelAllOnIdlePrinter()
{
    ImitatedPrinter fp;
    LogCapture log;
    fp.cancelAll();
    // The cancel is logged even with nothing to drop, with a count of 0, but it must not report an
    // unprinted receipt.
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Stampa prekinuta obrisano  0 naredbi")));
    QVERIFY(!log.contains(QStringLiteral("Racun nije odstampan")));
}

void TestPrinterBase::cancelAllDropsCommandsAndItems()
{
    ImitatedPrinter fp;
    fp.fast = false;
    fp.queueCommand(QStringLiteral("A"), 1);
    fp.queueCommand(QStringLiteral("B"), 2);
    fp.appendCommandProcessorBuffer(2);
    fp.cycle(); // A answered
    // From here on the device gives no answers, so B is sent and the printer is still waiting for
    // its response when the cancel arrives.
    fp.silent = true;
    fp.queueCommand(QStringLiteral("C"), 3);
    fp.cycle();
    LogCapture log;
    QSignalSpy waiting(&fp, &FiscalPrinter::waitingResponseChanged);
    fp.cancelAll();
    QVERIFY(fp.queued().isEmpty());
    QCOMPARE(fp.bufferSize(), 0);
    QVERIFY(!fp.waitingResponse());
    // Waiting ends exactly once, through the cancel.
    QCOMPARE(waiting.count(), 1);
    // A was answered and no longer counts. B, though already sent, and C are still in the queue,
    // and with the two buffered commands that makes 4.
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Stampa prekinuta obrisano  4 naredbi")));
}

// What the printer drops reaches the screen's notices (the main window's
// status bar) with the reason, under the printer's name; an idle cancel
// says nothing, and a receipt the device prints again takes the notice away.
void TestPrinterBase::droppedWorkReachesTheScreen()
{
    ImitatedPrinter fp;
    fp.setObjectName(QStringLiteral("FP"));
    QSignalSpy notices(ScreenNotices::instance(), &ScreenNotices::posted);
    QSignalSpy errors(&fp, &FiscalPrinter::error);
    LogCapture log;
    log.setQuiet(true);
    fp.cancelAll();
    QVERIFY(notices.isEmpty());

    fp.silent = true;
    fp.queueCommand(QStringLiteral("A"), 1);
    fp.queueCommand(QStringLiteral("B"), 2);
    QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    // Every round moves the clock on by two seconds, so the timeouts and the resending run without
    // real waiting. The loop ends at the first notice; the limit of 50 rounds, 100 simulated
    // seconds, keeps a printer that never gives up from hanging the test.
    for (int i = 0; i < 50 && notices.isEmpty(); ++i) {
        now = now.addSecs(2);
        TimeSource::setNow(now);
        fp.cycle(); // sent, sent again, given up
    }
    // Done before the checks, because a failing QCOMPARE returns from the function and would leave
    // the test's last time in force for later tests.
    TimeSource::setNow(QDateTime());
    QCOMPARE(notices.count(), 1);
    // The first value is the printer's object name, the second the text with the reason. Both
    // commands are counted, although the first had been sent.
    QCOMPARE(notices.first(), (QVariantList{QStringLiteral("FP"),
                                            QStringLiteral("Stampa prekinuta obrisano 2 naredbi: ") + fp.lastError()}));
    QVERIFY(!fp.lastError().isEmpty());
    QCOMPARE(errors.count(), 1);

    // A device that fails a command outside any receipt.
    fp.setLastError(QStringLiteral("Greska uredjaja: Depozit"));
    // With no receipt in progress the message puts BEZ DOKUMENTA where the document would be
    // named.
    fp.completeReceipt(false);
    QCOMPARE(notices.last(), (QVariantList{QStringLiteral("FP"), QStringLiteral("Racun BEZ DOKUMENTA nije odstampan: "
                                                                                "Greska uredjaja: Depozit")}));

    fp.silent = false;
    FPReceipt receipt;
    receipt.id = 1;
    receipt.fiscal = false;
    FPSale sale;
    sale.item = 1;
    sale.quantity = 1;
    sale.price = 2;
    receipt.sales << sale;
    QSignalSpy completed(&receipt, &FPReceipt::completed);
    fp.printReceipt(&receipt);
    fp.cycle();
    fp.completeReceipt(true); // the driver ends the ticket
    QCOMPARE(completed.count(), 1);
    // An empty text under the same name is what removes the notice.
    QCOMPARE(notices.last(), (QVariantList{QStringLiteral("FP"), QString()}));
}

void TestPrinterBase::busyAnnouncesWorkingAndReady()
{
    ImitatedPrinter fp;
    QSignalSpy working(&fp, &FiscalPrinter::working);
    QSignalSpy ready(&fp, &FiscalPrinter::ready);
    QSignalSpy busy(&fp, &Object::busyChanged);
    fp.setBusy(true);
    // Repeating the same value is no change, so working and busyChanged must not be emitted again.
    fp.setBusy(true);
    fp.setBusy(false);
    QCOMPARE(working.count(), 1);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(busy.count(), 2);
}

void TestPrinterBase::stateModel()
{
    ImitatedPrinter fp;
    // The arguments are row, name and value. Rows 0 and 1 are there already, which makes five rows
    // in all.
    fp.setStatusValue(2, QStringLiteral("Tekst"), QStringLiteral("0"));
    fp.setStatusValue(3, QStringLiteral("Broj"), 7);
    fp.setStatusValue(4, QStringLiteral("Prazan"), QString());
    FiscalPrinterStateModel model(&fp);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 2);
    // The value comes first and the name second, the reverse of the order in setStatusValue().
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("vrijednost"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("naziv"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    // The box follows the value: true, "ok" and 7 are checked, while the text "0" and an empty
    // text are not.
    const QList<int> checked{Qt::Checked, Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked};
    for (int row = 0; row < 5; ++row)
        QCOMPARE(model.index(row, 0).data(Qt::CheckStateRole).toInt(), checked.at(row));
    QCOMPARE(model.index(3, 1).data().toString(), QStringLiteral("Broj"));
    QCOMPARE(model.index(3, 0).data().toInt(), 7);
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("0"));
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("ok"));
    // A yes/no status shows its box alone, without "true" or "false".
    QCOMPARE(fp.statusValues().value(0).userType(), int(QMetaType::Bool));
    QVERIFY(!model.index(0, 0).data().isValid());
    // The name column has no box.
    QVERIFY(!model.index(3, 1).data(Qt::CheckStateRole).isValid());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    emit fp.statusChanged();
    // One statusChanged() refreshes the value column from the first row to the last in a single
    // signal; the names are not included.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), model.index(0, 0));
    QCOMPARE(changed.first().at(1).toModelIndex(), model.index(4, 0));
    // Clearing drops the values but keeps the rows' names.
    fp.clearStatusValues();
    QVERIFY(!model.index(0, 0).data().isValid());
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Papir"));
}

void TestPrinterBase::translateStopsAtZero()
{
    ImitatedPrinter fp;
    // The length has to be given, since QByteArray would otherwise stop at the zero byte itself. Č
    // takes two bytes in UTF-8, so 4 bytes, the zero and 7 more make 12, and the text after the
    // zero must not appear.
    QCOMPARE(fp.translate(QByteArray("Čaj\0ostatak", 12)), QStringLiteral("Čaj"));
    QCOMPARE(fp.translate(QStringLiteral("Čaj")), QByteArray("Čaj"));
}

QTEST_MAIN(TestPrinterBase)
#include "tst_printerbase.moc"
