/*
 * Drives the fiscal printer forms, the printer menu and the report questions through their
 * widgets, then checks which commands ended up in the queue of an imitated printer. One such
 * printer is created at the start and shared by the tests, so those that compare its queue empty
 * it first. Dialogs are answered by a handler or a prepared answer that is set up before the click
 * that opens them. The timeout tests replace the clock and step the printer by hand, so no real
 * waiting for a device takes place.
 */
#include "DeviceWait.h"
#include "DialogAnswerer.h"
#include "FailureBox.h"
#include "FiscalPrinterForm.h"
#include "FiscalPrinterKlenForm.h"
#include "FiscalPrinterMenu.h"
#include "ImitatedPrinter.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "ScreenNotices.h"
#include "TempWorkDir.h"
#include "TimeSource.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Stands in for the ESC/POS printer the menu opens the drawer of.
class TicketPrinter : public Object
{
    Q_OBJECT

public:
    // Counts calls to the slot, including the ones that are refused.
    int drawerOpened = 0;
    // Why the drawer command could not go out (no port wired), if it could not.
    QString refusal;

public slots:
    void openDrawer()
    {
        // The count goes up before the refusal is looked at, so a test can tell a refused call
        // from one that never arrived.
        ++drawerOpened;
        if (!refusal.isEmpty())
            setLastError(refusal);
    }
};

namespace {

// Lists the names in queue order. It reads what is still waiting, so a cancelled command is no
// longer listed.
QStringList sentNames(const ImitatedPrinter &fp)
{
    QStringList names;
    for (const FiscalPrinterCommand &command : fp.queued())
        names << command.name;
    return names;
}

// Finds the button by object name. A failed check returns only from this helper, not from the
// calling test, which then carries on. QAbstractButton::click() does nothing on a disabled button,
// so that case shows up only as a missing effect later.
void click(QWidget *form, const char *button)
{
    auto *widget = form->findChild<QAbstractButton *>(QLatin1String(button));
    QVERIFY2(widget, button);
    widget->click();
}

// Fills and confirms (or closes) the manual payment dialog once it shows.
void answerPayment(const QString &amount, int row, bool accept)
{
    // The handler runs after this function has returned, when the following click opens the
    // dialog, so it captures the amount, row and choice by value.
    ModalHelper::onNextModal([=](QWidget *dialog) {
        if (!accept) {
            // The dialog arrives as a plain QWidget, which has no reject(), so the slot is invoked
            // by name.
            QMetaObject::invokeMethod(dialog, "reject");
            return;
        }
        dialog->findChild<QLineEdit *>(QStringLiteral("amount"))->setText(amount);
        dialog->findChild<QComboBox *>(QStringLiteral("kind"))->setCurrentIndex(row);
        dialog->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    });
}

} // namespace

// Qt Test runs initTestCase first and then the other private slots in the order declared here.
class TestForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void controlFormOpens();
    void controlFormBinding();
    void controlFormCommands();
    void manualPayment();
    void deleteAllItemsAsksFirst();
    void headerAndFooterEditors();
    void createFormBindsWithoutPath();
    void journalForm();
    void menuWithTicketPrinter();
    void menuWithFiscalPrinter();
    void reportConfirmations();
    void reportNotCarriedOutIsTold();
    void commandShowsItsWait();

private:
    // Shared by the tests, so its queue, last error and silence carry over from one test to the
    // next unless they are reset.
    ImitatedPrinter *m_fp = nullptr;
};

void TestForms::initTestCase()
{
    // Registered under a path because the forms and the menu look their printer up by path in
    // setPrinter.
    m_fp = new ImitatedPrinter;
    Object::registerObject(QStringLiteral("/fp"), m_fp);
    // An object that exists under its path but is no printer, used to check that binding to it is
    // refused.
    auto *plain = new Object;
    plain->setObjectName(QStringLiteral("plain"));
    Object::registerObject(QStringLiteral("/plain"), plain);
}

void TestForms::controlFormOpens()
{
    FiscalPrinterForm form;
    QCOMPARE(form.size(), QSize(938, 605));
    QCOMPARE(form.windowTitle(), QStringLiteral("Fiskalni štampač - status"));
    QCOMPARE(form.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->currentIndex(), 1);
    QCOMPARE(form.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->tabText(1), QStringLiteral("Porezi"));
    QVERIFY(form.findChild<QRadioButton *>(QStringLiteral("period"))->isChecked());
    // The day numbers belong to the report by closure, so they stay disabled while the report by
    // period is selected.
    auto *danOd = form.findChild<QSpinBox *>(QStringLiteral("danOd"));
    QVERIFY(!danOd->isEnabled());
    // The default period runs from the first of the month to the end of today: opened on 17 March,
    // it reads 1 March 00:00:00 to 17 March 23:59:59.
    const QDate today = QDate::currentDate();
    QCOMPARE(form.findChild<QDateTimeEdit *>(QStringLiteral("datumOd"))->dateTime(),
             QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    QCOMPARE(form.findChild<QDateTimeEdit *>(QStringLiteral("datumDo"))->dateTime(),
             QDateTime(today, QTime(23, 59, 59)));
    form.findChild<QRadioButton *>(QStringLiteral("closure"))->setChecked(true);
    QVERIFY(danOd->isEnabled());
}

void TestForms::controlFormBinding()
{
    FiscalPrinterForm form;
    QSignalSpy changed(&form, &FiscalPrinterForm::printerChanged);
    // Must exist before setPrinter is called, since the message it looks for is logged during that
    // call.
    LogCapture log;
    form.setPrinter(QStringLiteral("/nema"));
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("nije pronadjen fiskalni printer")));
    form.setPrinter(QStringLiteral("/plain"));
    QVERIFY(!form.boundPrinter());
    // Neither the unknown path nor the object that is no printer may announce a change.
    QCOMPARE(changed.count(), 0);
    form.setPrinter(QStringLiteral("/fp"));
    // Setting the same path again must not emit the signal a second time, hence the count of one
    // below.
    form.setPrinter(QStringLiteral("/fp"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(form.printer(), QStringLiteral("/fp"));
    QCOMPARE(form.boundPrinter(), m_fp);
    // The form is already bound here, so this checks that the label follows a later change and not
    // just the value at binding time.
    m_fp->setLastError(QStringLiteral("Nema papira"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("lastError"))->text(), QStringLiteral("Nema papira"));
    QCOMPARE(form.findChild<QTableView *>(QStringLiteral("state"))->model()->rowCount(), 2);
    // Clears the error so that it does not leak into the tests that follow.
    m_fp->setLastError(QString());
}

void TestForms::controlFormCommands()
{
    m_fp->cancelAll();
    FiscalPrinterForm form;
    form.connectPrinter(m_fp);
    // A negative deposit is accepted and is sent as "-250", without decimals.
    form.findChild<QDoubleSpinBox *>(QStringLiteral("depozit"))->setValue(-250.0);
    click(&form, "Depozit");
    form.findChild<QRadioButton *>(QStringLiteral("closure"))->setChecked(true);
    // The range is deliberately reversed: 5 to 3 goes out as "5;3", neither swapped nor rejected
    // by the form.
    form.findChild<QSpinBox *>(QStringLiteral("danOd"))->setValue(5);
    form.findChild<QSpinBox *>(QStringLiteral("danDo"))->setValue(3);
    click(&form, "sumReport");
    // The selected radio button decides the kind of report: the summary above went by closure
    // number, the detailed one here goes by date.
    form.findChild<QRadioButton *>(QStringLiteral("period"))->setChecked(true);
    click(&form, "detailReport");
    click(&form, "drawer");
    click(&form, "duplicate");
    click(&form, "test");
    // Nothing has run the printer's cycle yet, so all six commands are still queued in the order
    // of the clicks.
    const QList<FiscalPrinterCommand> sent = m_fp->queued();
    QCOMPARE(sentNames(*m_fp), (QStringList{QStringLiteral("Depozit"), QStringLiteral("Sumarni po broju"),
                                            QStringLiteral("Detaljni po datumu"), QStringLiteral("Fioka"),
                                            QStringLiteral("Duplikat"), QStringLiteral("Test")}));
    QCOMPARE(sent.at(0).data, QByteArray("-250"));
    QCOMPARE(sent.at(1).data, QByteArray("5;3"));
    // The cancel button must empty the whole queue, not just drop the last command.
    click(&form, "Otkazi");
    QVERIFY(m_fp->queued().isEmpty());
}

void TestForms::manualPayment()
{
    m_fp->cancelAll();
    FiscalPrinterForm form;
    form.connectPrinter(m_fp);
    answerPayment(QStringLiteral("12,50"), 0, true);
    click(&form, "completePayment");
    answerPayment(QStringLiteral("12.50"), 4, true);
    click(&form, "completePayment");
    // Closing the dialog without confirming must send nothing, so three clicks leave two commands.
    answerPayment(QString(), 0, false);
    click(&form, "completePayment");
    const QList<FiscalPrinterCommand> sent = m_fp->queued();
    QCOMPARE(sent.size(), 2);
    // The data is the row of the payment kind, a semicolon and the amount. Row 0 with "12,50"
    // gives "0;0", while row 4 with "12.50" gives "4;12.5".
    QCOMPARE(sent.at(0).data, QByteArray("0;0"));
    QCOMPARE(sent.at(1).data, QByteArray("4;12.5"));
}

void TestForms::deleteAllItemsAsksFirst()
{
    m_fp->cancelAll();
    FiscalPrinterForm form;
    form.connectPrinter(m_fp);
    // The answer is keyed by the name of the question and gives the text of the button to press.
    // It has to be in place before the click, which raises the question.
    DialogAnswerer::instance()->answer(QStringLiteral("deleteAllItemsConfirmation"), QStringLiteral("Odustani"));
    click(&form, "deleteAllItems");
    QVERIFY(m_fp->queued().isEmpty());
    DialogAnswerer::instance()->answer(QStringLiteral("deleteAllItemsConfirmation"),
                                       QStringLiteral("Obriši sve artikle"));
    click(&form, "deleteAllItems");
    QCOMPARE(sentNames(*m_fp), QStringList{QStringLiteral("Brisanje artikala")});
    m_fp->cancelAll();
}

void TestForms::headerAndFooterEditors()
{
    FiscalPrinterForm form;
    form.connectPrinter(m_fp);
    auto *header = form.findChild<QPlainTextEdit *>(QStringLiteral("header"));
    // Text typed but not sent is replaced as soon as the printer reports a new header.
    header->setPlainText(QStringLiteral("neposlato"));
    m_fp->setHeader(QStringLiteral("Radnja 1\nPodgorica"));
    QCOMPARE(header->toPlainText(), QStringLiteral("Radnja 1\nPodgorica"));
    header->setPlainText(QStringLiteral("Radnja 2"));
    click(&form, "writeHeader");
    QCOMPARE(m_fp->header(), QStringLiteral("Radnja 2"));
    form.findChild<QPlainTextEdit *>(QStringLiteral("footer"))->setPlainText(QStringLiteral("Hvala"));
    click(&form, "writeFooter");
    // The imitated device has no footer command: the printer says so.
    QCOMPARE(form.findChild<QPlainTextEdit *>(QStringLiteral("footer"))->toPlainText(),
             QStringLiteral("Komanda sendFooter nije implementirana"));
}

void TestForms::createFormBindsWithoutPath()
{
    m_fp->createForm();
    FiscalPrinterForm *opened = nullptr;
    // The form is looked up among the application's top-level windows, where it must appear as a
    // window of its own.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<FiscalPrinterForm *>(widget))
            opened = form;
    }
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    QCOMPARE(opened->boundPrinter(), m_fp);
    // The form was bound to the printer object itself, so there is no path to report.
    QVERIFY(opened->printer().isEmpty());
    // Removes the window so that it does not stay open during the later tests.
    delete opened;
}

void TestForms::journalForm()
{
    TempWorkDir dir;
    FiscalPrinterKlenForm form;
    auto *start = form.findChild<QDateTimeEdit *>(QStringLiteral("dtStart"));
    auto *end = form.findChild<QDateTimeEdit *>(QStringLiteral("deEnd"));
    QCOMPARE(start->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    // The default range is one whole day, from midnight today to midnight tomorrow.
    QCOMPARE(end->dateTime(), QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
    // Moving the start drags the end to one day later, even though the old end was still after the
    // new start: 1 March 10:00 gives 2 March 10:00.
    start->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    QCOMPARE(end->dateTime(), QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
    // The reverse does not hold: an end set before the start leaves the start where it was.
    end->setDateTime(QDateTime(QDate(2024, 2, 1), QTime(10, 0)));
    QCOMPARE(start->dateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));

    form.setPrinter(QStringLiteral("/fp"));
    QCOMPARE(form.printer(), QStringLiteral("/fp"));
    // Cleared first, so the message checked below can only come from this click.
    m_fp->setLastError(QString());
    click(&form, "readKlen");
    QCOMPARE(m_fp->lastError(), QStringLiteral("Komanda nije implementirana za ovaj model stampaca"));
    // The signals are emitted directly because this printer does not implement the reading
    // command. The pieces are joined exactly as received, so only the newline inside "drugi\n"
    // breaks a line.
    emit m_fp->receivedKlen(QStringLiteral("prvi "));
    emit m_fp->receivedKlen(QStringLiteral("drugi\n"));
    emit m_fp->receivedKlen(QStringLiteral("treci"));
    auto *klen = form.findChild<QTextEdit *>(QStringLiteral("klen"));
    QCOMPARE(klen->toPlainText(), QStringLiteral("prvi drugi\ntreci"));

    const QString file = dir.filePath(QStringLiteral("zurnal.txt"));
    ModalHelper::onNextModal([file](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        QVERIFY(dialog);
        dialog->selectFile(file);
        // QFileDialog declares accept() as protected, so it is invoked by name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    click(&form, "saveKlen");
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("prvi drugi\ntreci"));
    click(&form, "clearKlen");
    QVERIFY(klen->toPlainText().isEmpty());
}

void TestForms::menuWithTicketPrinter()
{
    TicketPrinter ticket;
    Object::registerObject(QStringLiteral("/ticket"), &ticket);
    FiscalPrinterMenu menu;
    menu.setObjectName(QStringLiteral("fpMenu"));
    QCOMPARE(menu.windowTitle(), QStringLiteral("fpMenu"));
    // The default locale here is not Montenegrin: no signature check.
    QCOMPARE(menu.actions().size(), QLocale().country() == QLocale::Montenegro ? 4 : 3);
    QSignalSpy changed(&menu, &FiscalPrinterMenu::printerChanged);
    menu.setPrinter(QStringLiteral("/ticket"));
    QCOMPARE(changed.count(), 1);
    menu.openDrawer();
    QCOMPARE(ticket.drawerOpened, 1);
    // A command the printer could not send is told to the cashier waiting
    // for the drawer, with the printer's reason.
    ticket.refusal = QStringLiteral("Štampač nije povezan ni sa jednim portom");
    QString told;
    // Has to be called before the drawer command, and the string must outlive the box, because the
    // text is filled in later while QTRY_COMPARE runs the event loop.
    readFailureBox(&told);
    menu.openDrawer();
    QTRY_COMPARE(told, QStringLiteral("Fioka za novac nije otvorena: Štampač nije povezan ni sa jednim portom"));
    LogCapture log;
    menu.setPrinter(QStringLiteral("/plain"));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("NIJE FISKALNI STAMPAC")));
    // A refused path leaves the previous printer in place.
    QCOMPARE(menu.printer(), QStringLiteral("/ticket"));
    // A ticket printer can open the drawer but is no fiscal printer, so the Z report ends in a
    // logged error.
    menu.zReportShowDialog();
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("nije dodijeljen fiskalni stampac")));
}

void TestForms::menuWithFiscalPrinter()
{
    m_fp->cancelAll();
    FiscalPrinterMenu menu;
    menu.setObjectName(QStringLiteral("kasa"));
    // Counted before binding because the number depends on the locale. The checks below are made
    // relative to it.
    const int basic = menu.actions().size();
    // Taken before binding on purpose: its button must keep just the basic actions, and asking
    // again later must return the same toolbar.
    QToolBar *early = menu.toolBar();
    menu.setPrinter(QStringLiteral("/fp"));
    QCOMPARE(menu.boundPrinter(), m_fp);
    QCOMPARE(menu.actions().size(), basic + 9); // six actions and three separators
    QCOMPARE(early->findChild<QToolButton *>(QStringLiteral("kasa"))->actions().size(), basic);
    QCOMPARE(menu.toolBar(), early);

    // Two drawer actions: only the printer's own reaches a fiscal printer.
    QAction *menuDrawer = nullptr;
    // The two labels differ only by the ampersand that marks the shortcut key, so the texts have
    // to be compared exactly.
    QAction *printerDrawer = nullptr;
    for (QAction *action : menu.actions()) {
        if (action->text() == QStringLiteral("Fioka za novac"))
            menuDrawer = action;
        if (action->text() == QStringLiteral("&Fioka za novac"))
            printerDrawer = action;
    }
    QVERIFY(menuDrawer && printerDrawer);
    menuDrawer->trigger();
    QVERIFY(m_fp->queued().isEmpty());
    printerDrawer->trigger();
    QCOMPARE(sentNames(*m_fp), QStringList{QStringLiteral("Fioka")});

    DialogAnswerer::instance()->answer(QStringLiteral("zReportConfirmation"), QStringLiteral("Odustani"));
    menu.zReportShowDialog();
    // The one command is the drawer from above, so the declined question has added nothing.
    QCOMPARE(m_fp->queued().size(), 1);
    DialogAnswerer::instance()->answer(QStringLiteral("zReportConfirmation"), QStringLiteral("Z Izvjestaj"));
    menu.zReportShowDialog();
    QCOMPARE(sentNames(*m_fp).last(), QStringLiteral("Z izvjestaj"));
    m_fp->cancelAll();
}

void TestForms::reportConfirmations()
{
    m_fp->cancelAll();
    // Asked in this order. Declining the Z question queues nothing, while both X answers queue a
    // command, reading only or printing, so four answers leave three commands.
    const QList<QPair<QString, QString>> answers{
        {QStringLiteral("zReportConfirmation"), QStringLiteral("Odustani")},
        {QStringLiteral("zReportConfirmation"), QStringLiteral("Z Izvjestaj")},
        {QStringLiteral("xReportConfirmation"), QStringLiteral("Samo pročitaj")},
        {QStringLiteral("xReportConfirmation"), QStringLiteral("Štampaj")},
    };
    for (const auto &answer : answers) {
        DialogAnswerer::instance()->answer(answer.first, answer.second);
        if (answer.first.startsWith(QLatin1Char('z')))
            m_fp->zReportUser();
        else
            m_fp->xReportUser();
    }
    QCOMPARE(sentNames(*m_fp), (QStringList{QStringLiteral("Z izvjestaj"), QStringLiteral("X info"),
                                            QStringLiteral("X izvjestaj")}));
    // Escape in the Z question issues nothing.
    ModalHelper::onNextModal([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
    m_fp->zReportUser();
    // Still the three commands from the loop above.
    QCOMPARE(m_fp->queued().size(), 3);
    m_fp->cancelAll();
}

// A report the device never answers: after the driver's retries the user
// reads why nothing was printed.
void TestForms::reportNotCarriedOutIsTold()
{
    m_fp->cancelAll();
    // The printer stops answering, which leaves the outcome to the driver's retries and timeouts.
    m_fp->silent = true;
    QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    TimeSource::setNow(now);
    // A failed check returns from the test early, so the shared printer and the clock are restored
    // by a guard and not by lines at the end.
    const auto restore = qScopeGuard([this] {
        m_fp->silent = false;
        m_fp->cancelAll();
        TimeSource::setNow(QDateTime());
    });
    DialogAnswerer::instance()->answer(QStringLiteral("xReportConfirmation"), QStringLiteral("Štampaj"));
    m_fp->xReportUser();
    // No answer left over means that the question was really asked.
    QCOMPARE(DialogAnswerer::instance()->pending(), 0);
    QString told;
    readFailureBox(&told);
    // Each turn moves the clock 30 seconds, runs the printer once and lets the failure box appear.
    // The loop ends when its text has been read, or after 50 turns, which is 25 minutes of
    // imitated time.
    for (int i = 0; i < 50 && told.isEmpty(); ++i) {
        now = now.addSecs(30);
        TimeSource::setNow(now);
        m_fp->cycle();
        QCoreApplication::processEvents();
    }
    QVERIFY(m_fp->sent.count(QStringLiteral("X izvjestaj")) > 1); // sent again before giving up
    QCOMPARE(told, QStringLiteral("Presjek stanja nije izvršen: Fiskalni stampac ne odgovara na komandu"));
}

// A command of the menu that waits for the device shows so at once (a busy
// cursor and a notice under the printer's name) and, once the device
// answered, its outcome; a device that never answers ends the wait with the
// failure box.
void TestForms::commandShowsItsWait()
{
    m_fp->cancelAll();
    FiscalPrinterMenu menu;
    menu.setPrinter(QStringLiteral("/fp"));
    const auto find = [&menu](const QString &text) {
        for (QAction *action : menu.actions()) {
            if (action->text() == text)
                return action;
        }
        // The cast gives both return statements the same type, which a lambda without a declared
        // return type requires.
        return static_cast<QAction *>(nullptr);
    };
    QSignalSpy notices(ScreenNotices::instance(), &ScreenNotices::posted);
    // Runs pending events before reading, so a notice still on its way is counted. The second
    // argument of the signal is the text, the first is the heading.
    const auto lastNotice = [&notices] {
        QCoreApplication::processEvents();
        return notices.isEmpty() ? QString() : notices.last().value(1).toString();
    };
    const auto busy = [] {
        // overrideCursor() is null when no override is set, so it is tested before its shape is
        // read.
        return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    };
    // Pairs the menu label with the title used in notices, which lacks the ampersand: "Presjek
    // stanja (&X)" becomes "Presjek stanja (X)".
    const struct {
        const char *action;
        const char *title;
    } commands[] = {
        {"Presjek stanja (&X)", "Presjek stanja (X)"},
        {"&Duplikat poslednjeg računa", "Duplikat poslednjeg računa"},
        {"&Fioka za novac", "Fioka za novac"},
    };
    for (const auto &command : commands) {
        QAction *action = find(QString::fromUtf8(command.action));
        QVERIFY2(action, command.action);
        action->trigger();
        // Checked right after the trigger, before the printer has run, since the wait must show at
        // once.
        QVERIFY2(busy(), command.action);
        QCOMPARE(DeviceWait::showing(), 1);
        QCOMPARE(lastNotice(), QString::fromUtf8(command.title) + QStringLiteral(": čeka se odgovor uređaja..."));
        QCOMPARE(notices.last().value(0).toString(), m_fp->objectName() + QStringLiteral(" (naredba)"));
        // Lets the device carry out the command. The outcome is expected only after this and one
        // further cycle.
        m_fp->runUntilIdle();
        m_fp->cycle();
        QCOMPARE(lastNotice(), QString::fromUtf8(command.title) + QStringLiteral(": izvršeno"));
        // Told as something done, not as a failure.
        QVERIFY(ScreenNotices::isSuccess(m_fp->objectName() + QStringLiteral(" (naredba)")));
        QCOMPARE(DeviceWait::showing(), 0);
        // A cursor left overridden here would make the busy check of the next command pass without
        // reason.
        QVERIFY(!QApplication::overrideCursor());
    }

    m_fp->silent = true;
    QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    TimeSource::setNow(now);
    const auto restore = qScopeGuard([this] {
        m_fp->silent = false;
        m_fp->cancelAll();
        TimeSource::setNow(QDateTime());
    });
    find(QStringLiteral("&Duplikat poslednjeg računa"))->trigger();
    QString told;
    readFailureBox(&told);
    for (int i = 0; i < 50 && told.isEmpty(); ++i) {
        // The wait has to stay visible through all the retries, right up to the failure box.
        QVERIFY(busy());
        now = now.addSecs(30);
        TimeSource::setNow(now);
        m_fp->cycle();
        QCoreApplication::processEvents();
    }
    QCOMPARE(told, QStringLiteral("Duplikat poslednjeg računa nije odštampan: Fiskalni stampac ne odgovara na komandu"));
    // The notice repeats the text of the failure box and replaces the one about waiting.
    QCOMPARE(lastNotice(), told);
    QVERIFY(!ScreenNotices::isSuccess(m_fp->objectName() + QStringLiteral(" (naredba)")));
    QCOMPARE(DeviceWait::showing(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT classes are declared in this source file and not in a header.
QTEST_MAIN(TestForms)
#include "tst_forms.moc"
