// The Montenegrin e-fiscal receipt: layout, fiscal codes, preview and the
// arithmetic that must stay printable.
#include "Document.h"
#include "DocumentFixture.h"
#include "Discount.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DialogAnswerer.h"
#include "EFIThermalPrinter.h"
#include "FixedClock.h"
#include "Fiscal.h"
#include "LogCapture.h"
#include "PaymentTypeModel.h"
#include "ReceiptTestSupport.h"
#include "FakePrinterBackend.h"
#include "TempWorkDir.h"
#include "Subject.h"
#include "Object.h"

#include <QDialog>
#include <QtTest>

#include <memory>

// Two outputs are checked side by side: the bytes caught by WriteRecorder and the mirror document,
// the plain text behind the preview. They differ on purpose in places, so a change of layout
// usually needs both expectations updated.
class TestEfiReceipt : public QObject
{
    Q_OBJECT

private:
    static QString mirrorText(EFIThermalPrinter &printer)
    {
        return printer.mirrorDocument()->toPlainText();
    }

private slots:
    // Pins one complete receipt, first as preview text and then as bytes. All values that vary
    // between runs, such as clock, codes and working directory, are fixed first.
    void wholeReceipt()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // noFiscalizerNoHeader places a header picture under data/fiscal of the working directory;
        // a fresh directory has none, so no picture bytes come before the company name.
        TempWorkDir dir;
        // Fifteen seconds later than the issue date, so that the printing time in the footer
        // cannot be confused with the date in the receipt body.
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15)));
        // It is not handed to the printer, which has to find it by itself, so it must stay alive
        // until print() returns.
        CodesFiscalizer efi;
        efi.company = "F03";
        efi.store = "ab123cd456";
        efi.device = "xy789zz001";
        efi.software = "sw111aa222";

        // The sale is 2 x 2.50 at 7 % and 1 x 12.10 at 21 %, tax included: 5.00 * 7 / 107 = 0.33
        // and 12.10 * 21 / 121 = 2.10, together 2.43 of 17.10. Paying 20.00 in cash leaves -2.90
        // as change.
        std::unique_ptr<Document> doc(DocumentFixture::sale());
        doc->setCode("17/2026");
        doc->setIssueDate(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
        doc->setCustomerId(2);
        // This user shows a name but nothing where footerLayout has OP1, hence the two blanks in
        // the operator line.
        doc->setUserId(3);
        // Reaches the paper as QR data, not as preview text. The store command counts the data
        // plus three parameter bytes: 36 + 3 = 39, the 2700 (low byte first) in the expected hex.
        // Another URL length changes that count too.
        doc->fiscal()->setUrl("https://efi.test/ic/#/verify?iic=ABC");
        doc->fiscal()->setNumber("ab123cd456/17/2026/xy789zz001");
        doc->fiscal()->setSignature("ABCDEF0123");
        doc->fiscal()->setCode("aaaa-bbbb");

        EFIThermalPrinter printer;
        printer.setObjectName("efi");
        printer.setQrMode(1); // the printer's own QR command: no picture bytes
        WriteRecorder out(&printer);
        printer.print(doc.get(), true);
        // The receipt leaves as one write, from reset to drawer pulse, not piece by piece.
        QCOMPARE(out.writes.size(), 1);

        // What the preview shows: the codes after "PJ/ENU: " go to the bytes only;
        // the size commands start a new mirror line of their own.
        const QStringList shown{
            "Firma", "", "F03", "", "Prodavnica", "", "", "PJ/ENU: ", "",
            "Račun: 17/2026",
            "Datum: 2026-03-02T09:30:00",
            "Kupac: Kupac",
            "PIB kupca: K02",
            QString(48, '-'),
            "Hljeb",
            " 2.000 x 2.50                               5.00",
            "Kafa",
            " 1.000 x 12.10                             12.10",
            QString(48, '-'),
            "Stopa  EX.                       Porez    Promet",
            "21.00%                            2.10     12.10",
            " 7.00%                            0.33      5.00",
            QString(48, '.'),
            "Ukupno:                           2.43     17.10",
            QString(48, '-'),
            "Gotovina:                                  20.00",
            " - KUSUR:                                  -2.90",
            "",
            "Ukupno:                                    17.10",
            "",
            QString(48, '-'),
            "",
            "BROJ: ab123cd456/17/2026/xy789zz001",
            "IKOF: ABCDEF0123",
            "JIKR: aaaa-bbbb",
            "Operater:  Firma",
            "Štampano: 2026-03-02T09:30:15",
            "Softver:  sw111aa222 https://pelkari.me",
            "", "", "", ""};
        // Splitting into lines makes a failure name the first line that differs instead of showing
        // two long texts.
        QCOMPARE(mirrorText(printer).split('\n'), shown);

        // Byte for byte: reset with code page 18, centred header with the store in
        // bold double height, "PJ/ENU: " and the codes, the body, the printer's own
        // QR command, font B, the fiscal codes, the footer, partial cut, drawer.
        const QByteArray expected = QByteArray::fromHex(
            "1b401b74121b61014669726d610a0a4630330a1b47011d210150726f6461766e6963610a1d21001b47000a504a2f454e"
            "553a20616231323363643435362f78793738397a7a3030310a0a1b61005261c48d756e3a2031372f323032360a446174"
            "756d3a20323032362d30332d30325430393a33303a30300a4b757061633a204b757061630a504942206b757063613a20"
            "4b30320a2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d"
            "2d2d2d2d0a486c6a65620a20322e303030207820322e3530202020202020202020202020202020202020202020202020"
            "20202020202020352e30300a4b6166610a20312e30303020782031322e31302020202020202020202020202020202020"
            "20202020202020202020202031322e31300a2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d"
            "2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d0a53746f7061202045582e20202020202020202020202020202020202020"
            "20202020506f72657a2020202050726f6d65740a32312e30302520202020202020202020202020202020202020202020"
            "202020202020322e3130202020202031322e31300a20372e303025202020202020202020202020202020202020202020"
            "20202020202020302e3333202020202020352e30300a2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e"
            "2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e0a556b75706e6f3a202020202020202020202020202020202020"
            "202020202020202020322e3433202020202031372e31300a2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d"
            "2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d0a476f746f76696e613a2020202020202020202020202020"
            "202020202020202020202020202020202020202032302e30300a202d204b555355523a20202020202020202020202020"
            "2020202020202020202020202020202020202020202d322e39300a1b47011d2101556b75706e6f3a2020202020202020"
            "2020202020202020202020202020202020202020202020202020202031372e31300a1d21001b47002d2d2d2d2d2d2d2d"
            "2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d2d0a1b61001d286b04"
            "00314132001d286b03003143041d286b03003145311d286b270031503068747470733a2f2f6566692e746573742f6963"
            "2f232f7665726966793f6969633d4142431d286b03003151301b4d010a42524f4a3a20616231323363643435362f3137"
            "2f323032362f78793738397a7a3030310a494b4f463a20414243444546303132330a4a494b523a20616161612d626262"
            "620a1b61004f706572617465723a20204669726d610ac5a074616d70616e6f3a20323032362d30332d30325430393a33"
            "303a31350a536f66747665723a2020737731313161613232322068747470733a2f2f70656c6b6172692e6d650a0a0a0a"
            "0a1d56311b703032c8");
        // Compared as hex because the stream holds control and zero bytes that would make a
        // failure message unreadable.
        QCOMPARE(out.all().toHex(), expected.toHex());
    }

    void discountPercentStaysPrintable_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("reduction") << 2.5 << 10.0 << " (-10%)";
        // The percentage is written with two significant digits, so 100 comes out as 1e+02 while
        // 10 stays 10.
        QTest::newRow("whole price") << 2.5 << 100.0 << " (-1e+02%)";
        QTest::newRow("surcharge") << 2.5 << -10.0 << "(+-10%)";
    }
    void discountPercentStaysPrintable()
    {
        QFETCH(double, price);
        QFETCH(double, percent);
        QFETCH(QString, shown);
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // The line receives a bare pointer to the discount. Declared before the document's owner,
        // the discount is destroyed after it, so the pointer stays valid for the document's whole
        // life.
        auto discount = LinesFixture::makeDiscount(90, percent, 0, 1);
        auto *doc = new Document;
        std::unique_ptr<Document> owner(doc);
        DocumentItem *line = LinesFixture::line(2, 1, price);
        line->addDiscount(discount.get());
        doc->documentItemModel()->merge(line);
        EFIThermalPrinter printer;
        WriteRecorder out(&printer);
        printer.print(doc, true);
        // The lines are read from the preview text, where no printer commands stand between
        // quantity, price and percentage.
        const QString text = printer.mirrorDocument()->toPlainText();
        QVERIFY2(text.contains(" 1.000 x 2.50" + shown), qPrintable(text));
        // At 100 % the discounted price is 0, so a percentage worked out by dividing by it would
        // print as inf or nan. This guards the arithmetic whatever the layout.
        QVERIFY(!text.contains("inf") && !text.contains("nan"));
    }

    void noFiscalizerNoHeader()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        TempWorkDir dir;
        // The picture is put in place so that an empty header can be blamed on the missing
        // fiscalizer and not on a missing file.
        QDir().mkpath("data/fiscal");
        QImage(8, 8, QImage::Format_RGB32).save("data/fiscal/header.png");
        // A fiscalizer left over from another test would make the checks below meaningless, so its
        // absence is confirmed first.
        QVERIFY(!Fiscalizer::instance());
        EFIThermalPrinter printer;
        QCOMPARE(printer.headerData(nullptr, nullptr), QByteArray());
        std::unique_ptr<Document> doc(new Document);
        WriteRecorder out(&printer);
        LogCapture log;
        printer.print(doc.get(), true);
        // The missing fiscalizer is reported as critical, yet printing goes on and bytes still
        // come out.
        QVERIFY(log.contains(QtCriticalMsg, "EFI nije pronađen"));
        // A second printer supplies the expected commands. Left alignment must follow the reset
        // directly, which leaves no room for header bytes between them.
        EFIThermalPrinter reference;
        QVERIFY(out.all().startsWith(reference.cmdReset() + reference.cmdAlign(Qt::AlignLeft)));
        QVERIFY(!printer.mirrorDocument()->toPlainText().contains("Softver:"));
    }

    void footerLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("48, short name") << 48 << "Ana" << "Operater: OP1 Ana\n";
        // The ten blanks equal the width of the label, so the name stands under OP1; 10 + 30 = 40
        // fits into 48 columns.
        QTest::newRow("48, own line indented") << 48 << QString(30, 'n')
                                               << "Operater: OP1\n" + QString(10, ' ') + QString(30, 'n') + "\n";
        // Behind the ten-blank indent 40 characters would need 50 columns, so the name is set
        // flush right instead: 8 blanks + 40 = 48.
        QTest::newRow("48, own line right") << 48 << QString(40, 'n')
                                            << "Operater: OP1\n" + QString(40, 'n').rightJustified(48) + "\n";
    }
    void footerLayout()
    {
        QFETCH(int, width);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        CodesFiscalizer efi;
        efi.software = "sw1";
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15)));
        Subject user;
        user.setName(name);
        user.setValue("vat", "OP1");
        EFIThermalPrinter printer;
        printer.setTextWidth(width);
        // The footer is built on its own, without a document or database; the mirror then holds
        // nothing but the footer lines.
        printer.footerData(&user);
        QCOMPARE(printer.mirrorDocument()->toPlainText(),
                 expected + "Štampano: 2026-03-02T09:30:15\nSoftver:  sw1 " + TicketPrinter::productLink() + "\n\n\n\n");
    }

    // With the three-character code and the link the line would take exactly 32 characters, and at
    // that width it is already broken. The link continues under the code, indented by the ten
    // columns of the label.
    void narrowPaperBreaksSoftwareLine()
    {
        CodesFiscalizer efi;
        efi.software = "sw1";
        EFIThermalPrinter printer;
        printer.setTextWidth(32);
        printer.footerData();
        QVERIFY(printer.mirrorDocument()->toPlainText().contains("Softver:  sw1\n          " + TicketPrinter::productLink()));
    }

    // The second argument of print() decides about the preview: with false the user must confirm
    // first, with true the job goes straight out. Both ways of not printing are covered, refusal
    // by the user and refusal by the queue.
    void previewAndFailedPrint()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        std::unique_ptr<Document> doc(DocumentFixture::sale());
        doc->setCode("9/2026");
        EFIThermalPrinter printer;
        WriteRecorder out(&printer);
        LogCapture log;
        // The answer must be registered before print(), which waits for the dialog.
        DialogAnswerer::instance()->answerResult("", QDialog::Rejected);
        printer.print(doc.get(), false);
        QVERIFY(out.writes.isEmpty());
        QVERIFY(log.contains(QtDebugMsg, "Korisnik nije potvrdio štampu"));

        // The queue refuses the job: the cashier must learn of it.
        auto *backend = new FakePrinterBackend;
        // The job fails at its very start. The backend and the local printer name must both be set
        // before print() for the job to take this road.
        backend->failAt = "startDoc";
        printer.setSpoolerBackend(backend);
        printer.setLocalPrinter("Ticket");
        printer.print(doc.get(), true);
        QVERIFY(log.contains(QtCriticalMsg, "Račun nije odštampan: 9/2026"));
        // The same message, with the receipt's code in it, goes to the log and to lastError(), so
        // a caller can show it without reading the log.
        QCOMPARE(printer.lastError(), QString("Račun nije odštampan: 9/2026"));
    }

    // Code that holds a plain QObject finds the printer by these strings at run time. Class name
    // and interface identifier are separate entries in the meta-object, so losing one would break
    // lookups without any compile error.
    void answersAsDocumentPrinter()
    {
        EFIThermalPrinter printer;
        QVERIFY(printer.qt_metacast("DocumentPrinter"));
        QVERIFY(printer.qt_metacast("pelkari.DocumentPrinter"));
        QVERIFY(Object::answers(&printer, "DocumentPrinter"));
    }
};

// The preview needs a QDialog, so this test runs with the application object of QTEST_MAIN, not
// the guiless one.
QTEST_MAIN(TestEfiReceipt)
#include "tst_efireceipt.moc"
