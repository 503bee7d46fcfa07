// The Serbian receipt: the controller's journal text printed with our
// relabelling, advance lines and the verification code; errors, preview,
// picture mode and the item line of advance invoices.
#include "DialogAnswerer.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "ESIRThermalPrinter.h"
#include "LogCapture.h"
#include "ReceiptTestSupport.h"
#include "SdcJournal.h"
#include "TempWorkDir.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDialog>
#include <QtTest>

#include <memory>
#include <tuple>

namespace {

// Both the journal and the reference QR command use this address, so the two can be compared byte
// for byte.
const QString url = QStringLiteral("https://suf.test/v/?vl=AAAA");
// The controller's invoice number, which fiscalization makes the code.
const QString invoice = QStringLiteral("AB12CD34-AB12CD34-41");

// A journal as the controller writes it: CR LF lines, the fifth separator
// before the tax sum, a refund amount after the fourth.
QStringList journalLines()
{
    // The tests refer to these lines by position. The cash amount is negative on purpose: that
    // line is printed as the refund, under another label and with a space in place of the minus.
    // The other lines are expected back unchanged.
    return {
        "========  ОВО НИЈЕ ФИСКАЛНИ РАЧУН  ========",
        "ПИБ:                           100000001",
        "----------------------------------------",
        "Артикли",
        "Water (Ђ)           60,00  2     120,00",
        "----------------------------------------",
        "Укупан износ:                    120,00",
        "----------------------------------------",
        "Готовина:                       -100,00",
        "----------------------------------------",
        "ПФР време:          02.03.2026. 9:30:15",
        "========================================",
        "======== КРАЈ ФИСКАЛНОГ РАЧУНА =========",
    };
}

void writeJournal(int fiscalId, const QByteArray &content)
{
    // The path is relative to the working directory, so a test builds its Setup, which holds the
    // TempWorkDir, before it calls this.
    QDir().mkpath("data/fiscal/journal");
    QFile file(ESIRThermalPrinter::journalPath(fiscalId));
    // A failed check here records the failure and leaves only this helper; the calling test goes
    // on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QJsonObject journalObject(const QString &text, const QString &number = invoice)
{
    // The printer compares invoiceNumber with the document's code. A journal with another number
    // is refused even if its file name fits.
    return QJsonObject{{"journal", text}, {"verificationUrl", url}, {"invoiceNumber", number}};
}

QByteArray journalJson(const QString &text, const QString &number = invoice)
{
    return QJsonDocument(journalObject(text, number)).toJson();
}

// Everything a receipt needs: database, working directory, document and printer. The members are
// destroyed in reverse order, so the document and the printer go before the database they were
// built on.
struct Setup {
    explicit Setup(const QString &sql = QString())
        : db(DbFixture::Sqlite)
    {
        // Extra rows have to be in the database before the document is built from it.
        if (!sql.isEmpty())
            db.exec(sql);
        // The document is made in the constructor's body, when the database member is ready.
        // Fiscal id 5 leads to data/fiscal/journal/5.json, and the code has to equal the invoice
        // number in that file.
        document.reset(DocumentFixture::sale());
        document->setTypeId(1);
        document->setFiscalId(5);
        document->setCode(invoice);
        printer.setObjectName("esir");
        printer.setQrMode(1); // the printer's own QR command: predictable bytes
    }
    DocumentFixture db;
    TempWorkDir dir;
    std::unique_ptr<Document> document;
    ESIRThermalPrinter printer;
};

} // namespace

// The tests put a journal on disk, print a document that points to it, and look at two results:
// the bytes collected by a WriteRecorder and the text of the printer's mirror. A second, unused
// printer often supplies the reference commands, so the expected bytes follow the builders, which
// have their own byte tables.
class TestEsirReceipt : public QObject
{
    Q_OBJECT

private slots:
    void journalReceipt_data()
    {
        // Both rows share one expected receipt, so a closing CR LF must not add an empty line.
        QTest::addColumn<bool>("endsWithCrLf");
        QTest::newRow("closing CR LF") << true;
        QTest::newRow("no closing CR LF") << false;
    }
    void journalReceipt()
    {
        QFETCH(bool, endsWithCrLf);
        Setup s;
        QVERIFY2(s.db.isValid(), qPrintable(s.db.error()));
        auto *advance = new DocumentPayment;
        // Type -1 marks the payment as an advance, and that is what brings the three advance lines
        // into the receipt.
        advance->setValue("type", -1);
        advance->setPrice(1200);
        advance->setReceived(1200);
        s.document->documentPaymentModel()->addRow(advance);
        auto *comment = new DocumentGraph;
        // A graph row on the layer "comment" is printed below the journal, just before the feed
        // and the cut.
        comment->setLayer("comment");
        comment->setName("Sto 4");
        s.document->documentGraphModel()->addRow(comment);
        writeJournal(5, journalJson(journalLines().join("\r\n") + (endsWithCrLf ? "\r\n" : "")));

        // The recorder has to be attached before printing. The whole receipt is expected as a
        // single write.
        WriteRecorder out(&s.printer);
        s.printer.print(s.document.get(), true);
        QCOMPARE(out.writes.size(), 1);
        const QByteArray bytes = out.writes.first();

        // Tax share of the advance: taxTotal / total of the document.
        const double share = s.document->taxTotal() / s.document->total();
        // The amount uses a decimal comma, like the journal. If the tax share were one sixth, 1200
        // would give 200,00.
        const QString pdv = QString::number(1200 * share, 'f', 2).replace('.', ',');
        const QStringList expected{
            "", // the double-height command opens a line of its own in the mirror
            "========  ОВО НИЈЕ ФИСКАЛНИ РАЧУН  ========",
            "ПИБ:                           100000001",
            "----------------------------------------",
            "Артикли",
            "Water (Ђ)           60,00  2     120,00",
            "----------------------------------------",
            "Укупан износ:                    120,00",
            "----------------------------------------",
            QString("Повраћај").leftJustified(32) + " 100,00", // the width before the minus, then the amount
            "Плаћено авансом:                 1200,00",
            "(PDV на аvans):" + pdv.rightJustified(25),
            "Преостало за плаћање:               0,00",
            "----------------------------------------",
            "ПФР време:          02.03.2026. 9:30:15",
            "========================================",
            "======== КРАЈ ФИСКАЛНОГ РАЧУНА =========",
            "Sto 4",
            ""};
        // The advance lines stand between the refund and the separator that followed it, so from
        // there on a journal line sits four places further down than in journalLines: the closing
        // line moves from 12 to 16.
        QCOMPARE(s.printer.mirrorDocument()->toPlainText().split('\n'), expected);
        // Entries 10 to 12 are the advance lines. They must fill the journal's width of 40, for
        // example a label of 15 characters and an amount padded to 25.
        for (const QString &line : expected.mid(10, 3))
            QCOMPARE(line.size(), 40);

        ESIRThermalPrinter reference;
        // Text mode sends a UTF-8 switch right after the reset. The picture mode test checks that
        // the same bytes are absent there.
        const QByteArray start = reference.cmdReset() + QByteArray::fromHex("1c284302003050");
        QVERIFY(bytes.startsWith(start));
        // The non-fiscal mark in double height on a line of its own.
        QVERIFY(bytes.mid(start.size()).startsWith(
            QByteArray::fromHex("1d2101") + expected.at(1).toUtf8() + QByteArray::fromHex("1d2100") + "\n"));
        // The verification code sits right before the journal's last line.
        reference.setQrMode(1);
        // The module size is part of the QR commands, so the reference has to use the same one or
        // the search below finds nothing.
        reference.setQrSize(s.printer.qrSize());
        const QByteArray qr = reference.cmdQRCode(url);
        // The "=\n" is the end of the separator line, which also shows that CR LF from the journal
        // is sent as a plain line feed.
        QVERIFY(bytes.contains("=\n" + qr + expected.at(16).toUtf8() + "\n"));
        // One line feed ends the comment and three more feed the paper. The cut command then
        // starts with a line feed of its own.
        QVERIFY(bytes.endsWith("Sto 4\n\n\n\n" + reference.cmdCut(false)));
    }

    void advanceInvoiceListsItemsNotAdvanceLines()
    {
        // The row for type 13 goes in through Setup, so it exists before the document is loaded
        // and given that type.
        Setup s("INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, "
                "code, report, fiscal, sync) VALUES (13, 'AVANSNI RAČUN', 'invoice', NULL, 0, 0, 1, 0, 1, 1, 0, 1, 1)");
        QVERIFY2(s.db.isValid(), qPrintable(s.db.error()));
        s.document->setTypeId(13);
        // Stops the test early if the type was not accepted; the checks below would otherwise be
        // about an ordinary sale.
        QCOMPARE(s.document->typeId(), 13);
        auto *advance = new DocumentPayment;
        // The advance payment is there on purpose: its lines must be missing because of the
        // document's type and not for lack of a payment.
        advance->setValue("type", -1);
        advance->setReceived(50);
        s.document->documentPaymentModel()->addRow(advance);
        writeJournal(5, journalJson(journalLines().join("\r\n")));
        WriteRecorder out(&s.printer);
        s.printer.print(s.document.get(), true);
        QCOMPARE(out.writes.size(), 1);
        const QString text = s.printer.mirrorDocument()->toPlainText();
        QVERIFY(!text.contains("Плаћено авансом:"));
        // The two items must follow each other directly, in the order of the model, each ended by
        // a line feed.
        QVERIFY2(text.contains(ESIRThermalPrinter::itemLine(s.document->documentItemModel()->at(0)) + "\n"
                               + ESIRThermalPrinter::itemLine(s.document->documentItemModel()->at(1)) + "\n"),
                 qPrintable(text));
    }

    void itemLine_data()
    {
        // A line is 40 characters wide. In the first row the text is padded to 36 and "5.00" fills
        // the last four; in the second it is padded to 33 and "3085.00" takes seven.
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        // Item 2 of the fixture (2.50 a piece) with its tax in group Ђ.
        QTest::newRow("fits") << 2.0 << "Water"
                              << QString("* 2 x Water/kom (Ђ)").leftJustified(36) + "5.00";
        // 1234 pieces at 2.50 cost 3085.00.
        QTest::newRow("three significant digits") << 1234.0 << "Water"
                                                  << QString("* 1.23e+03 x Water/kom (Ђ)").leftJustified(33) + "3085.00";
        // "* 2 x ", 23 letters and "/kom (Ђ)" make 6 + 23 + 8 = 37 characters. The total needs
        // four more, and 41 is over 40, so it moves to a second line, aligned to the right edge.
        QTest::newRow("total on its own line") << 2.0 << QString(23, 'W')
                                               << "* 2 x " + QString(23, 'W') + "/kom (Ђ)\n" + QString("5.00").rightJustified(40);
    }
    void itemLine()
    {
        QFETCH(double, quantity);
        QFETCH(QString, description);
        QFETCH(QString, expected);
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // 1026 is the Unicode number of the letter Ђ (U+0402), which the line prints in brackets.
        // Both updates have to run before the line is built from the database.
        QVERIFY(db.exec("UPDATE tax SET tax_group = 1026 WHERE id = 2"));
        QVERIFY(db.exec("UPDATE item SET measure = 'kom' WHERE id = 2"));
        std::unique_ptr<DocumentItem> line(LinesFixture::line(2, quantity));
        line->setDescription(description);
        QCOMPARE(ESIRThermalPrinter::itemLine(line.get()), expected);
    }

    void failuresSetLastErrorAndPrintNothing_data()
    {
        // An empty file column means that no journal is written, and an empty error means that
        // lastError must stay empty.
        QTest::addColumn<int>("fiscalId");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("not fiscalized") << 0 << QByteArray() << "nije fiskalizovan";
        QTest::newRow("no journal") << 7 << QByteArray() << "data/fiscal/journal/7.json nije pronađen";
        QTest::newRow("not JSON") << 5 << QByteArray("{journal") << "JSON parse error:\r\n";
        // The content parses, but it is an array. Nothing is printed and no error text is set,
        // unlike in the other rows.
        QTest::newRow("not an object") << 5 << QByteArray("[1, 2]") << "";
        QTest::newRow("another invoice's journal")
            << 5 << journalJson("ПИБ: 1", "ZZ99ZZ99-ZZ99ZZ99-7")
            << "data/fiscal/journal/5.json nije pronađen: žurnal je računa ZZ99ZZ99-ZZ99ZZ99-7";
    }
    void failuresSetLastErrorAndPrintNothing()
    {
        QFETCH(int, fiscalId);
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        Setup s;
        QVERIFY2(s.db.isValid(), qPrintable(s.db.error()));
        // Replaces the 5 from Setup, so a row can ask for a journal that doesn't exist (7) or for
        // a document without a fiscal id (0).
        s.document->setFiscalId(fiscalId);
        if (!file.isEmpty())
            writeJournal(5, file);
        WriteRecorder out(&s.printer);
        s.printer.print(s.document.get(), true);
        QCOMPARE(out.writes.size(), 0);
        // Every string contains the empty string, so the row without an error text needs a check
        // of its own.
        if (error.isEmpty())
            QVERIFY(s.printer.lastError().isEmpty());
        else
            QVERIFY2(s.printer.lastError().contains(error), qPrintable(s.printer.lastError()));
    }

    // A reset controller counting again gives two invoices one fiscal id;
    // the journal writer files the second as "<n>-2.json". Each document
    // prints its own receipt, found by its invoice number, in either order.
    void equalCountersPrintTheirOwnJournal()
    {
        Setup s;
        QVERIFY2(s.db.isValid(), qPrintable(s.db.error()));
        const QString second = QStringLiteral("EF56GH78-EF56GH78-3");
        SdcJournal journal;
        // The writer returns the path it chose. For the second invoice 5.json is taken, so it
        // becomes 5-2.json although the fiscal id is again 5.
        QCOMPARE(journal.write(journalObject("Први рачун\r\n", invoice), 5), QString("data/fiscal/journal/5.json"));
        QCOMPARE(journal.write(journalObject("Други рачун\r\n", second), 5), QString("data/fiscal/journal/5-2.json"));
        std::unique_ptr<Document> other(DocumentFixture::sale());
        other->setTypeId(1);
        other->setFiscalId(5);
        other->setCode(second);

        WriteRecorder out(&s.printer);
        // The second invoice goes first: its receipt is not in 5.json, so the printer has to look
        // past the file named after the fiscal id.
        for (auto [document, text, wrong] : {std::make_tuple(other.get(), "Други рачун", "Први рачун"),
                                            std::make_tuple(s.document.get(), "Први рачун", "Други рачун")}) {
            // Cleared so that the count below belongs to this print alone.
            out.writes.clear();
            s.printer.print(document, true);
            QCOMPARE(out.writes.size(), 1);
            const QString mirror = s.printer.mirrorDocument()->toPlainText();
            QVERIFY2(mirror.contains(QString::fromUtf8(text)), qPrintable(mirror));
            QVERIFY(!mirror.contains(QString::fromUtf8(wrong)));
        }
    }

    void previewAndPictureMode()
    {
        Setup s;
        QVERIFY2(s.db.isValid(), qPrintable(s.db.error()));
        writeJournal(5, journalJson(journalLines().join("\r\n")));
        WriteRecorder out(&s.printer);

        // The answer is set before printing because print(..., false) opens the preview dialog and
        // waits for it. Passing true, as the other tests do, skips the question.
        DialogAnswerer::instance()->answerResult("", QDialog::Rejected);
        LogCapture log;
        s.printer.print(s.document.get(), false);
        QCOMPARE(out.writes.size(), 0);
        QVERIFY(log.contains(QtDebugMsg, "Korisnik nije potvrdio štampu"));

        // Mode 1 sends the receipt as a picture. The two checks for missing bytes below follow
        // from that: there is neither a UTF-8 switch nor Cyrillic text in the data.
        s.printer.setPrintMode(1);
        DialogAnswerer::instance()->answerResult("", QDialog::Accepted);
        s.printer.print(s.document.get(), false);
        QCOMPARE(out.writes.size(), 1);
        const QByteArray bytes = out.writes.first();
        ESIRThermalPrinter reference;
        QVERIFY(bytes.startsWith(reference.cmdReset()));
        QVERIFY(!bytes.contains(QByteArray::fromHex("1c284302003050")));
        QVERIFY(!bytes.contains("ПФР"));
        QVERIFY(bytes.endsWith("\n\n\n" + reference.cmdCut(false)));
        // The picture of the receipt also went to the clipboard.
        const QImage picture = QGuiApplication::clipboard()->image();
        // The picture is as wide as the print area in dots, so it needs no scaling on the way to
        // the paper.
        QCOMPARE(picture.width(), s.printer.pixelWidth());
        QVERIFY(picture.height() > 100);
    }

    void fontTestWritesFiveTimes()
    {
        ESIRThermalPrinter printer;
        WriteRecorder out(&printer);
        printer.fontTest();
        // The count covers the whole sequence. The exact bytes are then checked for the Latin
        // sample, the paper feed and the cut, and the sample must go out as UTF-8.
        QCOMPARE(out.writes.size(), 5);
        QCOMPARE(out.writes.at(1), QString("Latinica ćčžšđĆČŽĐŠ\n").toUtf8());
        QCOMPARE(out.writes.at(3), QByteArray("\n\n\n"));
        QCOMPARE(out.writes.at(4), printer.cmdCut(false));
    }

    void answersAsDocumentPrinter()
    {
        ESIRThermalPrinter printer;
        // The printer is found both by the interface's plain name and by its identifier;
        // qobject_cast asks for the identifier. For a name it doesn't know, qt_metacast returns
        // null.
        QVERIFY(printer.qt_metacast("DocumentPrinter"));
        QVERIFY(printer.qt_metacast("pelkari.DocumentPrinter"));
        QVERIFY(qobject_cast<DocumentPrinter *>(&printer));
    }
};

// The clipboard, the preview dialog and the fonts need a GUI application, which this macro creates
// before the tests run.
QTEST_MAIN(TestEsirReceipt)
#include "tst_esirreceipt.moc"
