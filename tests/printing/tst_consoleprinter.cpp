// A console installation (--no-gui, a parking controller) has no GUI
// application: printers must still build and print tickets there.
#include "Epson.h"
#include "SpyBytes.h"

#include <QSignalSpy>
#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

class TestConsolePrinter : public QObject
{
    Q_OBJECT

private slots:
    void printsWithoutGui()
    {
        // The guiless main creates a plain QCoreApplication, so the cast yields null; under a GUI
        // application the rest would prove nothing.
        QVERIFY(!qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
        Epson printer;
        QSignalSpy sent(&printer, &TicketPrinter::sent);
        QSqlRecord row;
        QSqlField id("id", QVariant::Int);
        id.setValue(3);
        row.append(id);
        printer.printTicket(row);
        // The ticket is held back until 0x16, the ready status, arrives; before that sent carries
        // no ticket text.
        printer.read(QByteArray::fromHex("16"));
        QVERIFY(joined(sent).contains("Ulaznica 3"));

        const QByteArray ticket = printer.cmdReset() + printer.cmdFontSize(1, 1) + printer.cmdText("Izlaz")
            + printer.cmdBold() + printer.cmdQRCode("https://pelkari.me") + printer.cmdCut();
        QVERIFY(ticket.contains("Izlaz"));
        // A line feed, then GS V 48: the full cut ends the ticket.
        QVERIFY(ticket.endsWith(QByteArray::fromHex("0a1d5630")));
        // Passes by returning; its result is not examined.
        printer.calibrateFont();
    }
};

QTEST_GUILESS_MAIN(TestConsolePrinter)
#include "tst_consoleprinter.moc"
