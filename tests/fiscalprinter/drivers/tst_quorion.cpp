// The QUORION driver against the imitated register: start-up questions,
// receipts typed in as keys, recovery of what was left open, reports,
// items, the journal and failures, on every model.
#include "Document.h"
#include "LogCapture.h"
#include "QUORION.h"
#include "QuorionImitator.h"
#include "QuorionRig.h"
#include "ReceiptFixture.h"

#include <QSignalSpy>
#include <QtTest>

// Tests that compare the whole command list clear it after start(), so the list holds only what
// the test itself caused. Scripted faults are used up one arrival at a time, and timeouts are
// reached by moving rig.clock by hand.
class TstQuorion : public QObject
{
    Q_OBJECT

private slots:
    void modelsAndDefaults_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QList<int>>("sizes"); // barcode, item, text, display, count
        // The five numbers are matched by position with the getters listed in modelsAndDefaults(),
        // so a new size has to be added at the same place in both.
        QTest::newRow("QUORION") << "QUORION" << QList<int>{0, 26, 30, 20, 20000};
        QTest::newRow("QPrintFM") << "QPrintFM" << QList<int>{1, 42, 42, 16, 99999};
        QTest::newRow("CR21") << "CR21" << QList<int>{1, 24, 24, 12, 99999};
    }

    void modelsAndDefaults()
    {
        QFETCH(QString, model);
        QFETCH(QList<int>, sizes);
        QuorionRig rig(model);
        QVERIFY(rig.fp);
        QCOMPARE((QList<int>{rig.fp->printBarCode(), rig.fp->itemSize(), rig.fp->textSize(), rig.fp->displaySize(),
                             rig.fp->itemCount()}),
                 sizes);
        QCOMPARE(rig.fp->protocolVersion(), 2);
        // Read before start(), so this is what a new driver still has to ask for, ahead of any
        // exchange.
        QCOMPARE(rig.fp->pendingReads(), 0xA1);
        QCOMPARE(rig.fp->statusNames().size(), 15);
        // The child is found by its object name, so renaming the Bisync object breaks this lookup
        // even when its path is unchanged.
        QCOMPARE(rig.fp->findChild<QObject *>(QStringLiteral("Bisync"))->property("path").toString(),
                 QStringLiteral("protocol"));
        // The firmware text and the protocol number are two properties.
        rig.fp->setVersion(QStringLiteral("QMP 1.4"));
        // Both setters run before either value is read back. If the two shared one store, the
        // second write would overwrite the first and the next comparison would fail.
        rig.fp->setProtocolVersion(3);
        QCOMPARE(rig.fp->version(), QStringLiteral("QMP 1.4"));
        // Read by name through the meta-object, which covers the property declaration as well as
        // the getter.
        QCOMPARE(rig.fp->property("protocolVersion").toInt(), 3);
    }

    void startUpQuestionsAreAskedOnce()
    {
        QuorionRig rig;
        // Answers slower than the work cycle must not bring the questions
        // again.
        rig.device.lateMs = 200;
        rig.device.script("F0;3", QuorionImitator::Late);
        // The last byte is the number of the tax rate, so the late answer is the one for rate 8,
        // the last that is asked.
        rig.device.script(QByteArray("PR\x01\x04\x01\x08", 6), QuorionImitator::Late);
        QVERIFY(rig.start());
        // Nine is one F0;3 and eight PR questions, one for each tax rate. A question repeated
        // because of the late answers would raise the count.
        QCOMPARE(rig.device.commands.size(), 9);
        QCOMPARE(rig.device.commands.first(), QByteArray("F0;3"));
        QCOMPARE(rig.device.commandsStartingWith("PR").size(), 8);
        // The acknowledgements match the eight PR answers in number; the F0;3 answer adds none.
        QCOMPARE(rig.device.acks, 8);
        QCOMPARE(rig.fp->serialNumber(), QStringLiteral("QM-00012345"));
        QCOMPARE(rig.fp->lastReceiptId(), 300);
        QCOMPARE(rig.fp->taxModel()->rowCount(), 8);
        QCOMPARE(rig.fp->lastZReportNumber(), 12);
        // With the register's clock in step, start-up must not type in a new time.
        QVERIFY(rig.device.commandsStartingWith("U5;1;9").isEmpty());
    }

    void clockFarOffIsSetOnce()
    {
        QuorionRig rig;
        rig.device.clockOffset = -150;
        QVERIFY(rig.start());
        // The digits travel as their character codes: 49;52 is 14, 49;50 is 12 and 50;48;50;54 is
        // 2026, then after the 9 comes 49;48;48;50 for 10:02.
        QCOMPARE(rig.device.commandsStartingWith("U5;1;9"),
                 QList<QByteArray>{"U5;1;9;49;52;49;50;50;48;50;54;9;49;48;48;50;8"});
        // The clock is put out by the same amount again. The count of clock commands must stay at
        // one after testExtended(), so the correction is not repeated in the same session.
        rig.device.clockOffset = -150;
        rig.fp->testExtended();
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.commandsStartingWith("U5;1;9").size(), 1);
    }

    void receiptIsTypedInAndCompletedByItsPayment()
    {
        QuorionRig rig;
        QVERIFY(rig.start());
        rig.device.commands.clear();
        FPReceipt receipt;
        fillReceipt(receipt, 123, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 2.00}});
        QSignalSpy completed(&receipt, &FPReceipt::completed);
        QVERIFY(printAndWait(rig.fp.data(), receipt, 10000));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(rig.device.commands,
                 (QList<QByteArray>{"F0", "F2;8;4;;\"Ana\"", "F1;7;0000000000123;3456", "F2;1;0",
                                    "U5;1;49;2;50;48;48;25;53;10000", "F2;2;;1"}));
        // The imitated register starts at 300, so the first completed receipt is 301.
        QCOMPARE(receipt.fiscalId(), 301);
        QCOMPARE(rig.device.receiptNumber, 301);
    }

    // A sale left under way: the status block tells the last receipt's
    // number, one more than before the sale means the sale's receipt.
    void lastReceiptAnswersForASaleLeftUnderWay()
    {
        QuorionRig rig;
        QVERIFY(rig.start());
        rig.device.commands.clear();
        Document sale;
        // The text is the last receipt number known before the sale. The register still stands at
        // 300, so nothing was issued for it.
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("300"), QDateTime()), Fiscalizer::ReceiptNotIssued);
        // One status question settles the matter; nothing is typed or printed while finding out.
        QCOMPARE(rig.device.commands, QList<QByteArray>{"F0"});
        // Stands for a register that finished the receipt although the program never learned of
        // it.
        rig.device.receiptNumber = 301;
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("300"), QDateTime()), Fiscalizer::ReceiptIssued);
        QCOMPARE(sale.fiscalId(), 301);
    }

    // Follows one receipt through item keys, price changes and payments. The lines come to 7.00 -
    // 0.70 + 3.00 + 0.30 = 9.60, against 24.00 paid.
    void salesDiscountsAndPayments()
    {
        QuorionRig rig;
        QVERIFY(rig.start());
        rig.device.commands.clear();
        FPReceipt receipt;
        // The fourth value lowers the price when positive and raises it when negative. The last
        // line has item 0 and no price, so it must not appear among the U5;1 commands.
        fillReceipt(receipt, 124,
                    {{17, 2, 3.50, 0.70, 0, "Kafa"}, {5, 1.5, 2.00, -0.30, 0, "Sok"}, {0, 1, 0, 0, 0, "Hvala"}},
                    {{0, 20.00}, {1, 3.00}, {7, 1.00}});
        // Change is set on the cash payment, so cash has to be sent with its amount, 20,00,
        // instead of being left empty to take the rest.
        receipt.payments[0].change = 24.00 - 9.60;
        QVERIFY(printAndWait(rig.fp.data(), receipt, 10000));
        QCOMPARE(receipt.fiscalId(), 301);
        // Code 29 is the decimal point, so 49;29;53 is quantity 1.5, while a whole quantity such
        // as 2 is sent without one. The prices are 350 and 200, the items 17 and 5.
        QCOMPARE(rig.device.commandsStartingWith("U5;1"),
                 (QList<QByteArray>{"U5;1;50;2;51;53;48;25;49;55;10000", "U5;1;49;29;53;2;50;48;48;25;53;10000"}));
        // Price changes are sent as percentages in hundredths: 0.70 of 7.00 and 0.30 of 3.00 are
        // both 10 %, hence 1000. The third field tells a discount (1) from a surcharge (2).
        QCOMPARE(rig.device.commandsStartingWith("F2;6"),
                 (QList<QByteArray>{"F2;6;;1;\"Popust\";1000;;46", "F2;6;;2;\"Dodatak\";1000;;46"}));
        // From the highest type down; a type the register does not know
        // goes as tender 0.
        QCOMPARE(rig.device.commandsStartingWith("F2;2"),
                 (QList<QByteArray>{"F2;2;1,00;0", "F2;2;3,00;5", "F2;2;20,00;1"}));
    }

    void cashWithoutChangeTakesTheRest()
    {
        QuorionRig rig;
        QVERIFY(rig.start());
        rig.device.commands.clear();
        FPReceipt receipt;
        // The goods come to 5.50 and so do the payments, with cash split into 1.50 and 1.00 around
        // the other tender.
        fillReceipt(receipt, 125, {{5, 1, 2.00, 0, 0, "Sok"}, {17, 1, 3.50, 0, 0, "Kafa"}},
                    {{0, 1.50}, {1, 3.00}, {0, 1.00}});
        QVERIFY(printAndWait(rig.fp.data(), receipt, 10000));
        QCOMPARE(receipt.fiscalId(), 301);
        // The two cash entries become one command with an empty amount, sent last. The register
        // then takes what remains, 5.50 - 3.00 = 2.50.
        QCOMPARE(rig.device.commandsStartingWith("F2;2"), (QList<QByteArray>{"F2;2;3,00;5", "F2;2;;1"}));
    }

    void leftOpenIsClosedFirst_data()
    {
        QTest::addColumn<char>("state");
        QTest::addColumn<QByteArray>("corrective");
        // Each state has its own closing command, and sending the wrong one would leave the
        // register as it was. F1;2 is also what closeTicket() sends.
        QTest::newRow("fiscal receipt") << 'O' << QByteArray("F2;5;4");
        QTest::newRow("non-fiscal block") << 'N' << QByteArray("F1;2");
    }

    void leftOpenIsClosedFirst()
    {
        QFETCH(char, state);
        QFETCH(QByteArray, corrective);
        QuorionRig rig;
        QVERIFY(rig.start());
        // Set after start(), so the driver first meets the open state when the receipt asks for
        // status.
        rig.device.state = state;
        rig.device.commands.clear();
        FPReceipt receipt;
        fillReceipt(receipt, 126, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QSignalSpy completed(&receipt, &FPReceipt::completed);
        QVERIFY(printAndWait(rig.fp.data(), receipt, 10000));
        // Index 0 is the status question that reveals the open state; the correction has to come
        // next, before the first command of the new receipt. value() gives an empty array when the
        // list is too short, so the comparison fails without a crash.
        QCOMPARE(rig.device.commands.value(1), corrective);
        // A plain sale takes six commands, as receiptIsTypedInAndCompletedByItsPayment() lists
        // them, and the correction makes seven.
        QCOMPARE(rig.device.commands.size(), 7);
        // Closing the block did not complete the fiscal receipt early.
        QCOMPARE(completed.count(), 1);
        QCOMPARE(receipt.fiscalId(), 301);
    }

    // The receipts share one rig on purpose: each failure must leave the driver fit to print the
    // next one.
    void refusalsAndSilence()
    {
        QuorionRig rig;
        QVERIFY(rig.start());
        // Error 31 has a text in the driver's table, and that text ends up in the receipt's
        // lastError().
        rig.device.script("U5;1", QuorionImitator::Error, 31);
        FPReceipt receipt;
        fillReceipt(receipt, 127, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(printAndWait(rig.fp.data(), receipt, 10000));
        QCOMPARE(receipt.lastError(), QStringLiteral("FP Greska: Receipt Paper End"));
        // A refusal drops the rest of the receipt, so the payment never goes out for goods the
        // register did not accept.
        QVERIFY(rig.fp->queuedCommands().isEmpty());
        QVERIFY(rig.device.commandsStartingWith("F2;2").isEmpty());

        // Code 77 is not in the error table, so the message is the prefix with nothing after it.
        rig.device.script("F2;1;0", QuorionImitator::Error, 77);
        FPReceipt second;
        fillReceipt(second, 128, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(printAndWait(rig.fp.data(), second, 10000));
        QCOMPARE(second.lastError(), QStringLiteral("FP Greska: "));

        rig.device.script("F2;8", QuorionImitator::Nak);
        FPReceipt third;
        fillReceipt(third, 129, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(printAndWait(rig.fp.data(), third, 10000));
        QCOMPARE(third.lastError(), QStringLiteral(" <- [NAK] - fiskalni nije primio ispravan paket:"));

        // Silence: a command with one repeat is written twice, then fails.
        rig.device.script("F1;7", QuorionImitator::Silence);
        // One entry is used up by each arrival of the command, so the first write and its repeat
        // need one each.
        rig.device.script("F1;7", QuorionImitator::Silence);
        rig.device.commands.clear();
        FPReceipt fourth;
        fillReceipt(fourth, 130, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QSignalSpy failed(&fourth, &FPReceipt::failed);
        // printReceipt() is called directly because the clock has to be moved while the receipt is
        // still under way.
        rig.fp->printReceipt(&fourth);
        QVERIFY(QTest::qWaitFor([&] { return rig.device.commandsStartingWith("F1;7").size() == 1; }));
        // The timeout runs on the rig's clock, so going one past 2000 triggers the repeat without
        // a real wait.
        rig.clock.advance(2001);
        QVERIFY(QTest::qWaitFor([&] { return rig.device.commandsStartingWith("F1;7").size() == 2; }));
        // A short real wait gives a failure signalled too early the time to show up before the
        // count is checked.
        QTest::qWait(100);
        QCOMPARE(failed.count(), 0);
        rig.clock.advance(2001);
        QVERIFY(QTest::qWaitFor([&] { return failed.count() == 1; }));
        QCOMPARE(fourth.lastError(), QStringLiteral("Fiskalni stampac ne odgovara na komande"));

        // A SYN on the way changes nothing.
        rig.device.script("F2;2", QuorionImitator::Syn);
        FPReceipt fifth;
        fillReceipt(fifth, 131, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(printAndWait(rig.fp.data(), fifth, 10000));
        // The four receipts that failed took no number, so this one is still 301, the first after
        // 300.
        QCOMPARE(fifth.fiscalId(), 301);
    }

    void unansweredReportDoesNotFailTheNextReceipt()
    {
        QuorionRig rig;
        QVERIFY(rig.start());
        rig.device.script("F3;1;1", QuorionImitator::Silence);
        rig.fp->xReport();
        // The report must already be on the line before the receipt is queued, otherwise the test
        // would not cover waiting behind it.
        QVERIFY(QTest::qWaitFor([&] { return !rig.device.commandsStartingWith("F3;1;1").isEmpty(); }));
        FPReceipt receipt;
        fillReceipt(receipt, 132, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QSignalSpy completed(&receipt, &FPReceipt::completed);
        rig.fp->printReceipt(&receipt);
        QTest::qWait(100);
        // The receipt waits behind the report, which fails on its own.
        QVERIFY(rig.device.commandsStartingWith("F2;1;0").isEmpty());
        // The report is given longer than the 2001 that was enough for a receipt command in
        // refusalsAndSilence().
        rig.clock.advance(5001);
        QVERIFY(QTest::qWaitFor([&] { return completed.count() == 1; }));
        QCOMPARE(receipt.fiscalId(), 301);
        // The error stays with the printer, as it belongs to the report, while the receipt
        // completes with its own number.
        QCOMPARE(rig.fp->lastError(), QStringLiteral("Fiskalni stampac ne odgovara na komande"));
    }

    void reports()
    {
        QuorionRig rig;
        QVERIFY(rig.start());
        rig.device.dayTurnover = 125.5;
        rig.device.commands.clear();
        QSignalSpy x(rig.fp.data(), &FiscalPrinter::xReportCompleted);
        QSignalSpy z(rig.fp.data(), &FiscalPrinter::zReportCompleted);
        rig.fp->zReport();
        QVERIFY(rig.drain());
        // The turnover is read with RSx before F3;1;0 closes the day, since both completion
        // signals below carry it. A Z report emits the X signal too.
        QCOMPARE(rig.device.commands, (QList<QByteArray>{"F0;3", "RSx0000001", "F3;1;0"}));
        QCOMPARE(x.count(), 1);
        QCOMPARE(x.at(0).at(0).toDouble(), 125.5);
        QCOMPARE(z.count(), 1);
        QCOMPARE(z.at(0).at(0).toDouble(), 125.5);
        // The last Z report was number 12 at start-up, so this one is 13.
        QCOMPARE(z.at(0).at(1).toInt(), 13);

        LogCapture log;
        // This line has seven fields and the turnover is read from the ninth, so the X report can
        // be asked for but not evaluated.
        rig.device.reportLines = {"1;1;1;1;1;0;0"};
        rig.fp->xReport();
        QVERIFY(rig.drain());
        QVERIFY(log.contains(QtCriticalMsg, "Nema dovoljno podataka za promet"));
        // Still one from the Z report above: without a turnover no completion is signalled.
        QCOMPARE(x.count(), 1);

        rig.device.commands.clear();
        const QDateTime from(QDate(2026, 12, 1), QTime(0, 0));
        const QDateTime to(QDate(2026, 12, 14), QTime(0, 0));
        rig.fp->sumReportByDate(from, to);
        rig.fp->detailReportByDate(from, to);
        rig.fp->sumReportByNumber(3, 9);
        rig.fp->detailReportByNumber(3, 9);
        rig.fp->printKlen(from, to);
        rig.fp->deposit(100);
        rig.fp->withdraw(2.5);
        rig.fp->openDrawer();
        QVERIFY(rig.drain());
        // Report dates are written year, month, day, so 1 December 2026 is 261201. Amounts are
        // typed in hundredths: 100 becomes the digits 10000 and 2.5 becomes 250. printKlen() sends
        // the same command as the detailed report by date.
        QCOMPARE(rig.device.commands,
                 (QList<QByteArray>{"F3;2;261201;261214", "F3;5;261201;261214", "F3;3;3;9", "F3;5;3;9",
                                    "F3;5;261201;261214", "U5;1;49;48;48;48;48;902", "U5;1;50;53;48;901",
                                    "F2;11;6;1"}));
        // 100 paid in less 2.5 taken out leaves 97.5.
        QCOMPARE(rig.device.drawer, 97.5);
        // No drain() is needed here: the refusal is set during the call, without asking the
        // register.
        rig.fp->lastReceiptCopy();
        QCOMPARE(rig.fp->lastError(),
                 QStringLiteral("Funkcija za štampanje duplikata računa ne postoji za ovaj fiskalni štampač"));
    }

    void journalIsReadWhole()
    {
        QuorionRig rig;
        QVERIFY(rig.start());
        QSignalSpy klen(rig.fp.data(), &FiscalPrinter::receivedKlen);
        rig.fp->readKlen(QDateTime(QDate(2026, 12, 1), QTime(0, 0)), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
        // Looked at before the event loop runs again, while the command is still waiting in the
        // queue.
        QCOMPARE(rig.fp->queuedCommands().first().code, int('F'));
        QVERIFY(QTest::qWaitFor([&] { return klen.count() == 1; }));
        QCOMPARE(klen.at(0).at(0).toString(), QStringLiteral("Racun 299\nRacun 300\n"));
        // The journal takes its dates day first, 011226 for 1 December 2026, unlike the year-first
        // dates in reports().
        QCOMPARE(rig.device.commands.last(), QByteArray("RUz120001001;011226;141226;0;0"));
    }

    void itemsAreMergedReadAndProgrammed()
    {
        QuorionRig rig;
        QVERIFY(rig.start());
        rig.device.commands.clear();
        LogCapture log;
        rig.fp->getItem(17);
        rig.fp->getItem(5);
        QVERIFY(rig.drain());
        rig.fp->getItem(99);
        QVERIFY(rig.drain());
        // The first two reads are queued before any merge has been answered, so each brings its
        // own CPM. By the time item 99 is read the file is known to be merged and the question
        // goes out alone.
        QCOMPARE(rig.device.commands,
                 (QList<QByteArray>{"CPM", "D10000;17", "CPM", "D10000;5", "D10000;99"}));
        QVERIFY(rig.fp->itemFileMerged());
        QStringList reads;
        // The capture may hold other lines, so only the messages about items read by hand are
        // collected.
        for (const LogCapture::Line &line : log.lines()) {
            if (line.text.contains("Izvrseno RUCNO citanje artikla"))
                reads << line.text;
        }
        QCOMPARE(reads.size(), 3);
        QVERIFY2(reads.at(0).contains("Kafa") && reads.at(0).contains("3.5"), qPrintable(reads.at(0)));

        FPItem item;
        item.id = 21;
        // The name holds both characters that would break the command: the field separator and the
        // quote.
        item.name = QStringLiteral("Čaj; \"zeleni\"");
        item.price = 1.2;
        item.taxGroup = 1;
        rig.device.commands.clear();
        rig.fp->setItem(item);
        QVERIFY(rig.drain());
        // The tax group counts from 0 in the program and from 1 on the line, so 1 is sent as 2. A
        // merge follows the programming without being asked for.
        QCOMPARE(rig.device.commands, (QList<QByteArray>{QStringLiteral("U10000;21;\"Čaj, 'zeleni'\";;2;;;1,20").toUtf8(),
                                                         "CPM"}));
        QCOMPARE(rig.device.items.value(21).name, QStringLiteral("Čaj, 'zeleni'").toUtf8());

        rig.device.script("CPX", QuorionImitator::Error, 6);
        rig.fp->deleteAllItems();
        QVERIFY(rig.drain());
        QVERIFY(log.contains(QtCriticalMsg, "Greska brisanja artikala"));
        // The scripted refusal is used up, so the same call now reaches the register and empties
        // its items.
        rig.fp->deleteAllItems();
        QVERIFY(rig.drain());
        QVERIFY(rig.device.items.isEmpty());
    }

    void displayAndTickets()
    {
        // CR21 has the narrowest display of the three models, 12 characters, which makes both
        // padding and cutting visible.
        QuorionRig rig(QStringLiteral("CR21"));
        QVERIFY(rig.start());
        rig.device.commands.clear();
        FPSale sale;
        sale.name = QStringLiteral("Sok od jabuke 1l");
        sale.item = 5;
        sale.quantity = 2;
        sale.price = 2;
        rig.fp->displayFPSale(sale, 4);
        rig.fp->printBarCode(QStringLiteral("123456789012345"));
        rig.fp->openTicket();
        rig.fp->printTicketText(QStringLiteral("Hvala \"dodjite\" opet;"));
        rig.fp->closeTicket();
        rig.fp->clearDisplay();
        QVERIFY(rig.drain());
        // The total is padded on the left to 12 characters and the name is cut to 12. The 15-digit
        // bar code goes out unchanged, whereas a short receipt number is filled up to 13. Clearing
        // the display means writing an empty text to both rows.
        QCOMPARE(rig.device.commands,
                 (QList<QByteArray>{"F1;6;2;1;\"        4.00\"", "F1;6;2;2;\"Sok od jabuk\"",
                                    "F1;7;123456789012345;3456", "F1;1", "F1;3;\"Hvala 'dodjite' opet,\"", "F1;2",
                                    "F1;6;2;1;\"\"", "F1;6;2;2;\"\""}));
        QCOMPARE(rig.device.ticket, QStringList{"Hvala 'dodjite' opet,"});
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it; without that the program does not link.
QTEST_MAIN(TstQuorion)
#include "tst_quorion.moc"
