// The file-exchange driver against an imitation of the outside program
// that serves its folder: request files, late and atomic answers,
// receipts, reports, items and failures.
#include "FLink.h"
#include "FLinkProgram.h"
#include "FixedClock.h"
#include "LinesFixture.h"
#include "LogCapture.h"
#include "ReceiptFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// FLink on a fresh exchange folder (with its "Printed" archive) and the
// program serving it, both in the test's thread; the driver's answer wait
// runs on the pinned program clock.
struct FLinkRig
{
    // The clock is declared first so the driver starts under pinned time, and the folder comes
    // before the program because the program's constructor takes its path. Destruction runs in
    // reverse, so the directory is removed only after program and driver are gone.
    FLinkRig()
        : program(folder.path())
    {
        // Setup order matters for the driver: the archive directory exists and the exchange folder
        // is set before selfInit() runs.
        QDir(folder.path()).mkdir(QStringLiteral("Printed"));
        fp.setObjectName(QStringLiteral("FLink"));
        fp.setExchangeDir(folder.path());
        fp.selfInit();
    }

    // Checks both conditions so that neither a command still queued nor a request still awaiting
    // its answer passes for finished. The wait runs the event loop, which driver and program need
    // because they share this thread. The timeout is real time, not the pinned clock.
    bool drain(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([this] { return fp.queuedCommands().isEmpty() && fp.pendingRequest().isEmpty(); },
                               timeoutMs);
    }
    // With no argument this lists the exchange folder itself. QDir::Files leaves directories out,
    // so the result can be empty although "Printed" is there. Sorting by name is also sorting by
    // time, since request names begin with date and time.
    QStringList files(const QString &sub = QString()) const
    {
        return QDir(folder.filePath(sub)).entryList(QDir::Files, QDir::Name);
    }

    FixedClock clock;
    QTemporaryDir folder;
    FLink fp;
    FLinkProgram program;
};

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// expected content fails in either case.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each slot builds its own driver, so settings, scripted answers and counters do not carry over
// from one test to the next; within a slot they do accumulate.
class TstFLink : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        FLink fp;
        QVERIFY(fp.exchangeDir().isEmpty());
        QCOMPARE(fp.fpid(), QStringLiteral("1"));
        QCOMPARE(fp.displaySize(), 20);
        QCOMPARE(fp.version(), QStringLiteral("9.5.28.204"));
        QVERIFY(!fp.verifyItems());
        QCOMPARE(fp.receiptTimeout(), 120000);
        QCOMPARE(fp.pendingReads(), 0);
    }

    void requestFileNameAndLine()
    {
        FLinkRig rig;
        rig.clock.set(QDateTime(QDate(2022, 10, 25), QTime(14, 3, 7)));
        // Holding the request keeps its file in the folder, so that its name and content can be
        // read from disk.
        rig.program.holdRequests = true;
        rig.fp.zReport();
        QVERIFY(QTest::qWaitFor([&] { return !rig.fp.pendingRequest().isEmpty(); }));
        QCOMPARE(rig.files(), QStringList{"2022.10.25_14.03.07_V1.inp"});
        QCOMPARE(readFile(rig.folder.filePath("2022.10.25_14.03.07_V1.inp")), QByteArray("V,1,______,_,__;E0"));

        // The request waits for the program without limit.
        rig.clock.advance(10 * 60 * 1000);
        // Moving the pinned clock runs no code by itself; this real wait gives the event loop a
        // chance to act on the ten minutes that have passed.
        QTest::qWait(120);
        QCOMPARE(rig.fp.pendingRequest(), QStringLiteral("2022.10.25_14.03.07_V1"));
        QVERIFY(rig.fp.lastError().isEmpty());

        // The first request is already written with 1, so the new id shows only in the line of the
        // command issued after it.
        rig.fp.setFpid(QStringLiteral("7"));
        rig.fp.openDrawer();
        rig.program.holdRequests = false;
        QVERIFY(rig.drain());
        QCOMPARE(rig.program.requests.size(), 2);
        QCOMPARE(rig.program.requests.at(1).line, QByteArray("L,7,______,_,__;OpenDrawer"));
        // The clock moved 600000 ms, so 14:03:07 became 14:13:07. The suffix joins the command's
        // letter to a counter that has gone from 1 to 2.
        QCOMPARE(rig.program.requests.at(1).name, QStringLiteral("2022.10.25_14.13.07_L2"));
        // Both answers were archived under their own names.
        QCOMPARE(rig.files("Printed"),
                 (QStringList{"2022.10.25_14.03.07_V1.in$", "2022.10.25_14.13.07_L2.in$"}));
        QCOMPARE(rig.files(), QStringList());
    }

    // The first column is a key into the map of calls in the test function and must match it
    // exactly; the second is the whole request line that the call must produce.
    void operationsWriteTheirLines_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("x info") << "xReportInfo" << QByteArray("V,1,______,_,__;A");
        QTest::newRow("x") << "xReport" << QByteArray("V,1,______,_,__;E2");
        QTest::newRow("copy") << "lastReceiptCopy" << QByteArray("D,1,______,_,__;");
        QTest::newRow("beep") << "test" << QByteArray("B,1,______,_,__;");
        QTest::newRow("clock") << "setDateTime" << QByteArray("L,1,______,_,__;SynchronizeTime");
        // The dates are written as day, month and two-digit year: 1 March 2022 becomes 010322. The
        // times of day given by the test are dropped.
        QTest::newRow("sum by date") << "sumByDate" << QByteArray("V,1,______,_,__;O010322,310322");
        QTest::newRow("detail by date") << "detailByDate" << QByteArray("V,1,______,_,__;^010322,310322");
        // 4000000000 is above 2147483647, the largest signed 32-bit value, so this row breaks if
        // the number passes through a signed int.
        QTest::newRow("sum by number") << "sumByNumber" << QByteArray("V,1,______,_,__;_3,4000000000");
        QTest::newRow("detail by number") << "detailByNumber" << QByteArray("V,1,______,_,__;I3,9");
        QTest::newRow("deposit") << "deposit" << QByteArray("V,1,______,_,__;F100.50");
        // Deposit and withdrawal share one command and differ by sign: withdraw(20) is written as
        // -20.00, always with two decimals here.
        QTest::newRow("withdrawal") << "withdraw" << QByteArray("V,1,______,_,__;F-20.00");
        // Each display line holds 20 characters. In the name the semicolon becomes a comma, the
        // newline a space and the double quote an apostrophe, and the final "a" is cut. The second
        // line is 2 x 1.50 = 3.00, ten spaces and 123.40, again 20 characters.
        QTest::newRow("display") << "display" << QByteArray("E,1,______,_,__;Sok, hladan 'Cedevit;3.00          123.40;");
        QTest::newRow("clear display") << "clearDisplay" << QByteArray("E,1,______,_,__;;;");
        QTest::newRow("delete items") << "deleteAllItems" << QByteArray("O,1,______,_,__;ALL");
        QTest::newRow("cancel") << "cancelReceipt" << QByteArray("N,1,______,_,__;");
        QTest::newRow("close") << "closeReceipt" << QByteArray("T,1,______,_,__;");
        QTest::newRow("refund open") << "openReceipt" << QByteArray("K,1,______,_,__;000042");
        // National letters are sent as single bytes, 0x8A for Š and 0x9E for ž. Tax group 1 is
        // written as 2, one higher than in the item, and the item id 17 closes the line.
        QTest::newRow("item") << "setItem" << QByteArray("U,1,______,_,__;\x8Aljiva, \x9Euta 'Bi';1.20;0.000;1;1;2;0;17");
    }

    void operationsWriteTheirLines()
    {
        QFETCH(QString, operation);
        FLinkRig rig;
        const QDateTime from(QDate(2022, 3, 1), QTime(0, 0));
        const QDateTime to(QDate(2022, 3, 31), QTime(23, 59));
        FPSale sale;
        // The semicolon separates fields in a request line, so one left inside a name would shift
        // every field after it. The newline and quote test the other replacements.
        sale.name = QStringLiteral("Sok; hladan\n\"Cedevita");
        sale.item = 4;
        sale.quantity = 2;
        sale.price = 1.5;
        FPItem item;
        item.id = 17;
        item.name = QStringLiteral("Šljiva; žuta \"Bi\"");
        item.price = 1.2;
        item.taxGroup = 1;
        // The lambdas capture the locals by reference, which holds because the chosen one is
        // called before this function returns.
        const QMap<QString, std::function<void()>> calls = {
            {"xReportInfo", [&] { rig.fp.xReportInfo(); }},
            {"xReport", [&] { rig.fp.xReport(); }},
            {"lastReceiptCopy", [&] { rig.fp.lastReceiptCopy(); }},
            {"test", [&] { rig.fp.test(); }},
            {"setDateTime", [&] { rig.fp.setDateTime(); }},
            {"sumByDate", [&] { rig.fp.sumReportByDate(from, to); }},
            {"detailByDate", [&] { rig.fp.detailReportByDate(from, to); }},
            {"sumByNumber", [&] { rig.fp.sumReportByNumber(3, 4000000000u); }},
            {"detailByNumber", [&] { rig.fp.detailReportByNumber(3, 9); }},
            {"deposit", [&] { rig.fp.deposit(100.5); }},
            {"withdraw", [&] { rig.fp.withdraw(20); }},
            {"display", [&] { rig.fp.displayFPSale(sale, 123.4); }},
            {"clearDisplay", [&] { rig.fp.clearDisplay(); }},
            {"deleteAllItems", [&] { rig.fp.deleteAllItems(); }},
            {"cancelReceipt", [&] { rig.fp.cancelReceipt(); }},
            {"closeReceipt", [&] { rig.fp.closeReceipt(); }},
            {"openReceipt", [&] { rig.fp.openReceipt(42); }},
            {"setItem", [&] { rig.fp.setItem(item); }},
        };
        // For an unknown key value() would return an empty std::function, and calling that throws;
        // this check turns a mistyped row into a plain failure.
        QVERIFY(calls.contains(operation));
        calls.value(operation)();
        QVERIFY(rig.drain());
        // Exactly one request is expected, so an operation that sends an extra command fails even
        // if its first line is right.
        QCOMPARE(rig.program.requests.size(), 1);
        QTEST(rig.program.requests.first().line, "line");
    }

    void receiptsPrintAndGetTheirNumber()
    {
        FLinkRig rig;
        rig.program.delayMs = 20;
        FPReceipt receipt;
        // The amounts add up: 2 x 1.50 less 0.50 is 2.50, plus 3.00 makes 5.50, paid as 2.00 and
        // 3.50. The line with item 0 and no price and the payment of 0.00 must both produce no
        // request.
        fillReceipt(receipt, 31, {{5, 2, 1.50, 0.50, 0, "Sok"}, {0, 1, 0, 0, 0, "Hvala"}, {8, 1, 3.00, 0, 0, "Kafa"}},
                    {{0, 2.00}, {3, 3.50}, {0, 0.00}});
        // Group 2 shows up as 3 in the fifth field of the "Kafa" line, while "Sok", left at its
        // default group, gets 1.
        receipt.sales[2].taxGroup = 2;
        QSignalSpy completed(&receipt, &FPReceipt::completed);
        QVERIFY(printAndWait(&rig.fp, receipt, 10000));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(receipt.fiscalId(), 105);
        QCOMPARE(rig.program.codes(), QStringLiteral("SSTT"));
        // The discount is folded into the unit price; card goes before cash.
        QCOMPARE(rig.program.dataOf('S'),
                 (QList<QByteArray>{"Sok;1.25;2.000;1;1;1;0;5;;;", "Kafa;3.00;1.000;1;1;3;0;8;;;"}));
        // Payment kind 3 is written as 1 and kind 0 as 0, and they go out in a different order
        // from the one in the receipt.
        QCOMPARE(rig.program.dataOf('T'), (QList<QByteArray>{"1;3.50;", "0;2.00;"}));
        // Two sales and two payments make four requests, and each answer must end up in the
        // archive.
        QCOMPARE(rig.files("Printed").size(), 4);

    }

    // The refund holds only the id of the document it returns. The driver has to find that
    // document's fiscal number in the database, so the row is prepared before printing: returnId
    // 31 leads to fiscal_id 42, sent as 000042 ahead of the sale.
    void refundsOpenWithTheRefundedNumber()
    {
        LinesFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(db.addDocuments({31}));
        QVERIFY(db.master().exec(QStringLiteral("UPDATE document SET fiscal_id = 42 WHERE id = 31")));
        FLinkRig rig;
        FPReceipt refund;
        fillReceipt(refund, 32, {{5, 1, 1.50, 0, 0, "Sok"}}, {{3, 1.50}});
        refund.returnId = 31;
        QVERIFY(printAndWait(&rig.fp, refund, 10000));
        QCOMPARE(refund.fiscalId(), 105);
        QCOMPARE(rig.program.codes(), QStringLiteral("KST"));
        QCOMPARE(rig.program.dataOf('K'), QList<QByteArray>{"000042"});
        // Its payment carries the kind alone.
        QCOMPARE(rig.program.dataOf('T'), QList<QByteArray>{"1;"});
    }

    void answersMayComeLate()
    {
        // Well beyond the dozen roll calls an answer once had.
        FLinkRig rig;
        rig.program.delayMs = 900;
        FPReceipt receipt;
        fillReceipt(receipt, 33, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        // After this step the pinned clock stands still, so the real delay of the answers uses up
        // none of the driver's timeouts.
        rig.clock.advance(1000);
        QVERIFY(printAndWait(&rig.fp, receipt, 20000));
        QCOMPARE(receipt.fiscalId(), 105);
        // A sole payment of zero is still sent, as the kind without an amount; a zero payment
        // beside others is left out, as the receipt test above shows.
        QCOMPARE(rig.program.dataOf('T'), QList<QByteArray>{"0;"});
    }

    void emptyReceiptSkipped()
    {
        FLinkRig rig;
        rig.fp.setPrintEmpty(false);
        FPReceipt receipt;
        fillReceipt(receipt, 34, {{5, 1, 0.0, 0, 0, "Poklon"}}, {{0, 0}});
        QVERIFY(skippedUnprinted(&rig.fp, receipt));
        // Real time for a stray request to appear; checking at once could pass before the driver
        // had written anything.
        QTest::qWait(100);
        QVERIFY(rig.program.requests.isEmpty());
        QCOMPARE(rig.files(), QStringList());
    }

    void errorAnswers()
    {
        FLinkRig rig;
        // The error comes first and an Ok for the same command follows, so the test also shows
        // that the later line does not rescue the receipt.
        rig.program.script('S', "SErr;Nema papira\r\nSOk\r\n");
        FPReceipt receipt;
        fillReceipt(receipt, 35, {{5, 1, 2.00, 0, 0, "Sok"}, {6, 1, 1.00, 0, 0, "Voda"}}, {{0, 0}});
        QSignalSpy failed(&receipt, &FPReceipt::failed);
        // printAndWait() returns true for a failed receipt too: it tells that the receipt has
        // finished, not that it was printed. The outcome has to be checked separately.
        QVERIFY(printAndWait(&rig.fp, receipt, 10000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(receipt.lastError(), QStringLiteral("Greska komande SErr;Nema papira"));
        QVERIFY(rig.drain());
        // Only the first sale went out: the failure dropped the second sale and the payment from
        // the queue.
        QCOMPARE(rig.program.codes(), QStringLiteral("S"));

        // An error to another command only reports itself.
        rig.program.script('V', "VErr;Nepoznat izvjestaj\r\n");
        rig.fp.sumReportByNumber(1, 2);
        rig.fp.openDrawer();
        QVERIFY(rig.drain());
        // The drawer command that succeeded afterwards does not clear the error. The codes below
        // confirm that it was still sent, so this error did not empty the queue.
        QCOMPARE(rig.fp.lastError(), QStringLiteral("Greska komande VErr;Nepoznat izvjestaj"));
        QCOMPARE(rig.program.codes(), QStringLiteral("SVL"));

        // An empty line ends the answer: the number after it is not read.
        rig.program.script('T', "TOk\r\n\r\nJOk;LastReceiptNumber;900\r\n");
        rig.fp.setReceiptTimeout(5000);
        FPReceipt second;
        fillReceipt(second, 36, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QSignalSpy secondFailed(&second, &FPReceipt::failed);
        // The result is ignored on purpose: without a receipt number, and with the clock standing
        // still, this receipt cannot finish within the 100 ms.
        printAndWait(&rig.fp, second, 100);
        QVERIFY(rig.drain());
        QCOMPARE(rig.fp.lastReceiptId(), 1);
        // One millisecond past the receipt timeout of 5000 set above. All requests are answered by
        // now, so it is the wait for the number that expires.
        rig.clock.advance(5001);
        QVERIFY(QTest::qWaitFor([&] { return secondFailed.count() == 1; }));
        QCOMPARE(second.lastError(), QStringLiteral("Isteklo vrijeme za stampu racuna"));

        // A receipt number that is no number fails the receipt.
        rig.program.script('T', "TOk\r\nJOk;LastReceiptNumber;12a\r\n");
        FPReceipt third;
        fillReceipt(third, 37, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(printAndWait(&rig.fp, third, 10000));
        QCOMPARE(third.fiscalId(), 0);
        QVERIFY(third.lastError().startsWith(QStringLiteral("Neispravan broj racuna")));
    }

    void silentProgramAndLateAnswer()
    {
        FLinkRig rig;
        rig.fp.setAnswerTimeout(30000);
        rig.program.silent = true;
        FPReceipt receipt;
        fillReceipt(receipt, 38, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QSignalSpy failed(&receipt, &FPReceipt::failed);
        // Printing is started without waiting, because the test has to move the clock between the
        // request and the failure.
        rig.fp.printReceipt(&receipt);
        QVERIFY(QTest::qWaitFor([&] { return rig.program.requests.size() == 1; }));
        QTest::qWait(150);
        QCOMPARE(failed.count(), 0);
        rig.clock.advance(29000);
        QTest::qWait(150);
        QCOMPARE(failed.count(), 0);
        // 29000 + 1001 = 30001 ms, just past the answer timeout of 30000; the earlier checks show
        // that neither real time nor 29 seconds of pinned time is enough.
        rig.clock.advance(1001);
        QVERIFY(QTest::qWaitFor([&] { return failed.count() == 1; }));
        const QString name = rig.program.requests.first().name;
        QCOMPARE(receipt.lastError(), QStringLiteral("Komanda ") + name
                                          + QStringLiteral(" uklonjena, provjerite status FLink drajvera"));
        QVERIFY(rig.fp.queuedCommands().isEmpty());

        // Its answer comes after all: archived and reported, never taken
        // for the next receipt.
        LogCapture log;
        // The answer is opened, written and closed without returning to the event loop, so the
        // driver, living in the same thread, cannot find it half written.
        QFile late(rig.folder.filePath(name + ".in$"));
        QVERIFY(late.open(QIODevice::WriteOnly));
        late.write("SOk\r\nJOk;LastReceiptNumber;777\r\n");
        late.close();
        QVERIFY(QTest::qWaitFor([&] { return rig.files().isEmpty(); }));
        QVERIFY(rig.files("Printed").contains(name + ".in$"));
        QVERIFY(log.contains(QtCriticalMsg, "Racun odstampan nakon odustajanja"));
        // The late number 777 must not become the last receipt number.
        QCOMPARE(rig.fp.lastReceiptId(), 1);

        rig.program.silent = false;
        FPReceipt next;
        fillReceipt(next, 39, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(printAndWait(&rig.fp, next, 10000));
        QCOMPARE(next.fiscalId(), 105);
    }

    void answerThatCannotBeOpenedIsReadLater()
    {
        FLinkRig rig;
        rig.program.silent = true;
        LogCapture log;
        rig.fp.test();
        QVERIFY(QTest::qWaitFor([&] { return rig.program.requests.size() == 1; }));
        const QString path = rig.folder.filePath(rig.program.requests.first().name + ".in$");
        // Something by the answer's name that cannot be opened yet.
        QVERIFY(QDir().mkdir(path));
        QVERIFY(QTest::qWaitFor([&] { return log.contains(QtWarningMsg, "zauzet"); }));
        // A failed open must leave the request pending, or the real answer written below would
        // have nothing to belong to.
        QVERIFY(!rig.fp.pendingRequest().isEmpty());
        QVERIFY(QDir().rmdir(path));
        QFile answer(path);
        QVERIFY(answer.open(QIODevice::WriteOnly));
        answer.write("BOk\r\n");
        answer.close();
        QVERIFY(rig.drain());
        QVERIFY(rig.fp.lastError().isEmpty());
    }

    void reports()
    {
        FLinkRig rig;
        rig.program.daySales = 12550;
        rig.program.dayRefunds = 550;
        QSignalSpy x(&rig.fp, &FiscalPrinter::xReportCompleted);
        QSignalSpy z(&rig.fp, &FiscalPrinter::zReportCompleted);
        rig.fp.xReport();
        rig.fp.zReport();
        QVERIFY(rig.drain());
        // One X and one Z report together give two X signals but only one Z signal.
        QCOMPARE(x.count(), 2);
        // Sales less refunds, in hundredths: 12550 - 550 = 12000, reported as 120.0.
        QCOMPARE(x.at(0).at(0).toDouble(), 120.0);
        QCOMPARE(z.count(), 1);
        QCOMPARE(z.at(0).at(0).toDouble(), 120.0);
        QCOMPARE(z.at(0).at(1).toInt(), 18);

        // A program that only says the report is done: the day stands in
        // for the number.
        rig.clock.set(QDateTime(QDate(2026, 12, 14), QTime(22, 30, 5)));
        rig.program.script('V', "ZOk\r\n");
        rig.fp.zReport();
        QVERIFY(rig.drain());
        QCOMPARE(z.count(), 2);
        // The date becomes one number, year first: 14 December 2026 gives 20261214. With no
        // figures in the answer the total is 0.
        QCOMPARE(z.at(1).at(1).toInt(), 20261214);
        QCOMPARE(z.at(1).at(0).toDouble(), 0.0);

        // Figures that cannot be read report nothing.
        rig.program.script('V', "WOk;18,0,abc,0,0,0,0,0,0\r\n");
        rig.fp.zReport();
        QVERIFY(rig.drain());
        // The count still stands at 2 from the reports before, so the unreadable "abc" raised no
        // signal.
        QCOMPARE(z.count(), 2);
        QVERIFY(rig.fp.lastError().startsWith(QStringLiteral("Neispravan odgovor izvjestaja")));
    }

    void itemsAreReadAndProgrammed()
    {
        FLinkRig rig;
        FPItem item;
        item.id = 17;
        item.name = QStringLiteral("Šljiva");
        item.price = 1.2;
        item.taxGroup = 1;
        QSignalSpy notReported(&rig.fp, &FiscalPrinter::itemFailed);
        LogCapture log;
        rig.fp.setItem(item);
        rig.fp.getItem(17);
        rig.fp.getItem(18);
        QVERIFY(rig.drain());
        QCOMPARE(rig.program.dataOf('L'), (QList<QByteArray>{"ReadArticle;17;", "ReadArticle;18;"}));
        QVERIFY(log.contains(QtWarningMsg, "Izvrseno RUCNO programiranje artikla fp: 17"));
        // Read back with its name in national letters, its price and group;
        // the unknown one as an empty slot.
        QStringList reads;
        // Collects the read messages in the order logged, which follows the order of the two
        // getItem() calls: 17 first, then 18.
        for (const LogCapture::Line &line : log.lines()) {
            if (line.text.contains("Izvrseno RUCNO citanje artikla"))
                reads << line.text;
        }
        QCOMPARE(reads.size(), 2);
        QVERIFY2(reads.at(0).contains("17") && reads.at(0).contains("Šljiva") && reads.at(0).contains("1.2"),
                 qPrintable(reads.at(0)));
        QVERIFY2(!reads.at(1).contains("Šljiva"), qPrintable(reads.at(1)));

        // A refused programming names its item from the command answered.
        rig.program.script('U', "UErr\r\n");
        // Without clearing, messages from the first programming would still be in the log when the
        // refusal is looked for.
        log.clear();
        rig.fp.setItem(item);
        QVERIFY(rig.drain());
        QVERIFY(log.contains(QtCriticalMsg, "RUCNO programiranje artikla fp: 17 NIJE izvrseno"));
        QCOMPARE(rig.fp.lastError(), QStringLiteral("Greska komande UErr"));
    }

    void noFolderNoRequests()
    {
        // No program serves this driver, so both failures must come from the driver itself; a wait
        // for an answer could not end under the pinned clock.
        FixedClock clock;
        FLink fp;
        fp.selfInit();
        FPReceipt receipt;
        fillReceipt(receipt, 40, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(printAndWait(&fp, receipt, 10000));
        QCOMPARE(receipt.lastError(), QStringLiteral("Folder za razmjenu sa FLink drajverom nije podesen"));

        QTemporaryDir dir;
        // The path lies inside an existing directory but is never created, so writing the request
        // fails. The new folder takes effect without another selfInit().
        fp.setExchangeDir(dir.filePath("missing"));
        FPReceipt second;
        fillReceipt(second, 41, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(printAndWait(&fp, second, 10000));
        // The message names the command that failed, here the sale of item 5, the first one of the
        // receipt.
        QVERIFY(second.lastError().startsWith(QStringLiteral("Komanda Prodaja artika 5 nije upisana")));
        // The payment queued behind the failed sale has to go as well, or it would be sent later
        // without its receipt.
        QVERIFY(fp.queuedCommands().isEmpty());
    }
};

QTEST_MAIN(TstFLink)
#include "tst_flink.moc"
