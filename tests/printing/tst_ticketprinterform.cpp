// The ticket printer status form bound to a printer by path.
#include "LogCapture.h"
#include "Object.h"
#include "Timer.h"
#include "TicketPrinter.h"
#include "TicketPrinterForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// The form's widgets by their object names.
struct Widgets {
    // findChild() gives null for a name the form does not use, and the tests dereference these
    // pointers directly, so the strings must match the object names in the form. The widgets
    // belong to the form, which must outlive this struct.
    explicit Widgets(TicketPrinterForm &form)
        : group(form.findChild<QGroupBox *>("group"))
        , icom(form.findChild<QLabel *>("icom"))
        , state(form.findChild<QLabel *>("state"))
        , debug1(form.findChild<QToolButton *>("debug1"))
        , debug0(form.findChild<QToolButton *>("debug0"))
    {
    }
    QGroupBox *group;
    QLabel *icom;
    QLabel *state;
    QToolButton *debug1;
    QToolButton *debug0;
};

} // namespace

class TestTicketPrinterForm : public QObject
{
    Q_OBJECT

private slots:
    // No viewee is ever set here. The form is not shown either, so the checks use isHidden(),
    // which reports an explicit hide; isVisible() would be false for the buttons even after
    // showControls().
    void unconfigured()
    {
        TicketPrinterForm form;
        Widgets w(form);
        QCOMPARE(form.windowTitle(), QString("T"));
        QCOMPARE(w.group->title(), QString("Forma nije konfigurisana!"));
        QCOMPARE(w.state->text(), QString("Nije dodijeljen stampac"));
        QVERIFY(w.debug1->isHidden());
        QVERIFY(w.debug0->isHidden());
        QVERIFY(!w.icom->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(!w.debug1->icon().isNull());
        QVERIFY(!w.debug0->icon().isNull());
        form.showControls();
        QVERIFY(!w.debug1->isHidden());
        form.hideControls();
        QVERIFY(w.debug0->isHidden());
    }

    // One path has no object behind it, the other leads to an object of another class. The second
    // column is text the critical message must carry: the path itself when nothing was found, the
    // object's name when the class is wrong.
    void wrongViewee_data()
    {
        QTest::addColumn<QString>("viewee");
        QTest::addColumn<QString>("line");
        QTest::newRow("missing") << "/form-test/none" << "/form-test/none";
        QTest::newRow("another class") << "/form-test/timer" << "clock";
    }

    void wrongViewee()
    {
        QFETCH(QString, viewee);
        QFETCH(QString, line);
        Timer timer;
        timer.setObjectName("clock");
        // Registered for both rows, though only "another class" looks it up.
        Object::registerObject("/form-test/timer", &timer);
        TicketPrinterForm form;
        Widgets w(form);
        form.setObjectName("form");
        LogCapture log;
        log.setQuiet(true);
        form.setViewee(viewee);
        // "/form-test/none" expects the not-found wording, "/form-test/timer" the wrong-class
        // wording, and each exactly once.
        const QString reason = viewee.endsWith("none") ? "nije pronadjen" : "nije klase TicketPrinter,";
        QCOMPARE(log.count(QtCriticalMsg, reason), 1);
        QVERIFY2(log.contains(QtCriticalMsg, line), qPrintable(log.dump()));
        QCOMPARE(w.group->title(), QString("Forma nije konfigurisana!"));
        QCOMPARE(w.state->text(), QString("Nije dodijeljen stampac"));
    }

    // The form follows the printer; the buttons make the printer itself
    // report, so every component wired to it reacts.
    void followsThePrinter()
    {
        TicketPrinter printer;
        printer.setObjectName("Ulaz 1");
        Object::registerObject("/form-test/tp", &printer);
        TicketPrinterForm form;
        Widgets w(form);
        form.setViewee("/form-test/tp");
        QCOMPARE(w.group->title(), QString("Ulaz 1"));
        // Binding clears the text about the unassigned printer and puts nothing in its place until
        // the printer reports.
        QVERIFY(w.state->text().isEmpty());

        printer.setBusy(true);
        QCOMPARE(w.state->text(), QString("Stampac je zauzet"));
        printer.setBusy(false);
        // Leaving the busy state does not touch the label; the next text comes with a completed or
        // failed ticket.
        QCOMPARE(w.state->text(), QString("Stampac je zauzet"));

        QSignalSpy completed(&printer, &TicketPrinter::ticketCompleted);
        QSignalSpy failed(&printer, &TicketPrinter::ticketFailed);
        form.showControls();
        w.debug1->click();
        QCOMPARE(completed.count(), 1);
        QCOMPARE(w.state->text(), QString("Stampac spreman"));
        w.debug0->click();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(w.state->text(), QString("GRESKA STAMPE"));

        // Binding again adds the connections again.
        form.setViewee("/form-test/tp");
        w.debug1->click();
        // One completion came from the earlier click. This click runs through two connections and
        // emits twice, so 1 + 2 = 3.
        QCOMPARE(completed.count(), 3);
    }
};

QTEST_MAIN(TestTicketPrinterForm)
#include "tst_ticketprinterform.moc"
