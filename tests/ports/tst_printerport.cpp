// PrinterPort against a recording printer queue.
#include "FakePrinterBackend.h"
#include "LogCapture.h"
#include "PrinterPort.h"

#include <QSignalSpy>
#include <QtTest>

// A write counts only as a whole: it returns the full size and emits sent after every printing
// step has succeeded, and otherwise returns 0 and emits nothing.
class TestPrinterPort : public QObject
{
    Q_OBJECT

private slots:
    void eachWriteIsOneRawJob()
    {
        PrinterPort port;
        auto *queue = new FakePrinterBackend;
        port.setBackend(queue);
        port.setAddress("Ticket");
        QSignalSpy sent(&port, &Port::sent);

        const QByteArray first(10, 'a');
        const QByteArray second(10, 'b');
        QCOMPARE(port.write(first), qint64(10));
        QCOMPARE(port.write(second), qint64(10));
        QCOMPARE(queue->jobs.size(), 2);
        for (const auto &job : queue->jobs) {
            QCOMPARE(job.printer, QString("Ticket"));
            QCOMPARE(job.documentName, QString("VostranaPOS"));
            QCOMPARE(job.dataType, QString("RAW"));
            QVERIFY(job.finished);
        }
        // The second job holds only its own ten bytes, so nothing is carried over from the first
        // write.
        QCOMPARE(queue->jobs.at(1).data, second);
        QCOMPARE(sent.count(), 2);
        // The queue records the steps of both jobs in one list. The first seven are the complete
        // first job, which is closed before the second one opens.
        QCOMPARE(queue->steps.mid(0, 7),
                 (QStringList{"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"}));
    }

    void unknownQueue()
    {
        PrinterPort port;
        auto *queue = new FakePrinterBackend;
        port.setBackend(queue);
        port.setAddress("Nema");
        QSignalSpy sent(&port, &Port::sent);
        QCOMPARE(port.write("x"), qint64(0));
        // Only the failure to open the queue is seen to set lastError; a refusal at a later step
        // leaves it empty, as refusedStepsAreUndone() checks.
        QCOMPARE(port.lastError(), QString("greška OpenPrinter"));
        QCOMPARE(sent.count(), 0);
        QVERIFY(queue->jobs.isEmpty());
    }

    // A refused step undoes what was begun, in reverse order.
    void refusedStepsAreUndone_data()
    {
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<QStringList>("steps");
        // Only steps that succeeded are undone: no document was begun, so endDoc is left out and
        // just the opened queue is closed.
        QTest::newRow("document") << "startDoc" << QStringList{"open", "startDoc", "close"};
        // The document was begun but the page was not, so endDoc runs and endPage does not.
        QTest::newRow("page") << "startPage" << QStringList{"open", "startDoc", "startPage", "endDoc", "close"};
        QTest::newRow("data") << "write"
                              << QStringList{"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"};
        // A refused endPage does not stop the cleanup; endDoc and close still follow. The steps
        // match those of a good job, so only the returned 0 and the absent sent reveal the
        // failure.
        QTest::newRow("end page") << "endPage"
                                  << QStringList{"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"};
        QTest::newRow("end document")
            << "endDoc" << QStringList{"open", "startDoc", "startPage", "write", "endPage", "endDoc", "close"};
    }

    void refusedStepsAreUndone()
    {
        QFETCH(QString, failAt);
        QFETCH(QStringList, steps);
        PrinterPort port;
        auto *queue = new FakePrinterBackend;
        // The refusal is armed before write(), which runs the whole sequence from open to close in
        // one call.
        queue->failAt = failAt;
        port.setBackend(queue);
        port.setAddress("Ticket");
        QSignalSpy sent(&port, &Port::sent);
        QCOMPARE(port.write("abc"), qint64(0));
        QCOMPARE(sent.count(), 0);
        QCOMPARE(queue->steps, steps);
        QVERIFY(port.lastError().isEmpty());
    }

    // The real CUPS layer: a queue that no server lists cannot be opened.
    void cupsUnknownQueue()
    {
        // No backend is set here, so the port uses its default one.
        PrinterPort port;
        port.setAddress("pelkari-no-such-queue");
        QCOMPARE(port.write("x"), qint64(0));
        QCOMPARE(port.lastError(), QString("greška OpenPrinter"));
    }

    void partlyTakenJob()
    {
        PrinterPort port;
        auto *queue = new FakePrinterBackend;
        // The queue accepts 6 of the 10 bytes, and the message reports the 4 left over. The result
        // is 0, not 6, so a caller cannot take a partial job for a shorter success.
        queue->takeAtMost = 6;
        port.setBackend(queue);
        port.setAddress("Ticket");
        QSignalSpy sent(&port, &Port::sent);
        LogCapture log;
        QCOMPARE(port.write(QByteArray(10, 'z')), qint64(0));
        QCOMPARE(sent.count(), 0);
        QVERIFY(log.dump().contains("Stampacu NIJE predato  4  od  10  podataka"));
    }
};

QTEST_MAIN(TestPrinterPort)
#include "tst_printerport.moc"
