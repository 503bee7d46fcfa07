// The entrance ticket tool bar driving a fiscal printer by its slots.
#include "DateTicketToolBar.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "Object.h"

#include <QAction>
#include <QInputDialog>
#include <QSignalSpy>
#include <QtTest>

// Records the non-fiscal block calls as the fiscal printer receives them.
class RecordingFiscalPrinter : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
public slots:
    // The tool bar gets this object by a registered path and knows it just as a QObject, so slot
    // names and parameter types are the contract. Renaming one here makes the recorded sequence
    // come out short.
    void test() { calls << "test"; }
    void openTicket() { calls << "openTicket"; }
    void printTicketText(QString tekst) { calls << "text:" + tekst; }
    void barCode(QString text, char type) { calls << QString("barCode:%1:%2").arg(text).arg(int(type)); }
    void closeTicket() { calls << "closeTicket"; }
};

class TestDateTicket : public QObject
{
    Q_OBJECT

private:
    // Arm this before the call that opens the dialog, which blocks until it is answered. The text
    // and the choice are captured by value because the lambda runs after this function has
    // returned.
    static void answerComment(const QString &text, bool accept)
    {
        ModalHelper::onNextModal([text, accept](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Barcode ulaznica"));
            QCOMPARE(dialog->labelText(), QString("Komentar:"));
            dialog->setTextValue(text);
            accept ? dialog->accept() : dialog->reject();
        });
    }

private slots:
    void checkLetterAndCode_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("code");
        // 1^2^2^4^0^3^0^3^1^4^0^5 = 5 -> F
        QTest::newRow("item 12") << "12" << "122403031405F";
        // Without an item the date part alone is folded: 2^4^0^3^0^3^1^4^0^5 = 6 -> G.
        QTest::newRow("no item") << "" << "2403031405G";
    }
    void checkLetterAndCode()
    {
        QFETCH(QString, item);
        QFETCH(QString, code);
        // The 59 seconds must be dropped, not rounded: 14:05:59 stays 1405.
        QCOMPARE(DateTicketToolBar::ticketCode(item, QDateTime(QDate(2024, 3, 3), QTime(14, 5, 59))), code);
    }

    // No characters fold to 0, hence A. In the last case š is 0x0161: if it counted, its low four
    // bits, 1, would cancel those of "1" and give A instead of B.
    void checkLetterEdges()
    {
        QCOMPARE(DateTicketToolBar::checkLetter(QString()), QChar('A'));
        QCOMPARE(DateTicketToolBar::checkLetter("?"), QChar('P')); // 0x3F & 15 = 15
        // Characters from 256 up do not count.
        QCOMPARE(DateTicketToolBar::checkLetter(QString("1") + QChar(0x0161)), QChar('B'));
    }

    void namesAndPrinter()
    {
        DateTicketToolBar bar;
        bar.setObjectName("ulaz");
        QCOMPARE(bar.windowTitle(), QString("ulaz"));
        QCOMPARE(bar.ticketAction()->toolTip(), QString("ulaz"));
        QCOMPARE(bar.ticketAction()->text(), QString("Barcode Ulaznica"));
        QVERIFY(!bar.ticketAction()->icon().isNull());

        RecordingFiscalPrinter fp;
        Object::registerObject("/test/fp1", &fp);
        QSignalSpy changed(&bar, &DateTicketToolBar::printerChanged);
        bar.setPrinter("/test/fp1");
        QCOMPARE(bar.printer(), QString("/test/fp1"));
        // A path that leads to no object is logged and otherwise ignored: the earlier printer
        // stays bound and printerChanged is not emitted again, so the count remains 1.
        LogCapture log;
        bar.setPrinter("/test/nothing");
        QVERIFY(log.contains(QtCriticalMsg, "nije pronadjen stampac"));
        QCOMPARE(bar.printer(), QString("/test/fp1"));
        QCOMPARE(changed.count(), 1);
    }

    void printsTicketWithCommentAsValue()
    {
        // The code on the ticket contains the current minute, so the clock has to stand still for
        // an exact comparison.
        FixedClock clock(QDateTime(QDate(2024, 3, 3), QTime(14, 5)));
        RecordingFiscalPrinter fp;
        Object::registerObject("/test/fp2", &fp);
        DateTicketToolBar bar;
        bar.setItem("12");
        bar.setPrinter("/test/fp2");
        LogCapture log;
        // A comma and a parenthesis stay inside the one text line.
        answerComment("Sto 4, (terasa)", true);
        bar.ticketAction()->trigger();
        // The T stands before the finished code and does not enter the check letter, which is the
        // same F as in the table above.
        QCOMPARE(fp.calls, QStringList({"test", "openTicket", "text:Sto 4, (terasa)",
                                        "barCode:T122403031405F:51", "closeTicket"}));
        QVERIFY(log.contains(QtDebugMsg, "generisana ulaznica T122403031405F"));
    }

    void cancelOrNoPrinterPrintsNothing()
    {
        RecordingFiscalPrinter fp;
        Object::registerObject("/test/fp3", &fp);
        DateTicketToolBar bar;
        bar.setPrinter("/test/fp3");
        LogCapture log;
        answerComment("x", false);
        bar.printTicket();
        // Cancelling must come before the first call: not even test() may reach the printer.
        QVERIFY(fp.calls.isEmpty());
        QVERIFY(!log.contains("generisana ulaznica"));

        // With no printer bound there is no recorder to look at, so the absence of the log line,
        // in the same capture, is the evidence.
        DateTicketToolBar unbound;
        answerComment("x", true);
        unbound.printTicket();
        QVERIFY(!log.contains("generisana ulaznica"));
    }
};

QTEST_MAIN(TestDateTicket)
#include "tst_dateticket.moc"
