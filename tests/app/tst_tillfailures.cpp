// What a cashier reads when something fails at the "pos" till as the
// program composes it: a fiscal printer with no device on its serial line,
// a central server that does not answer, a desktop without a system tray.
// Every message is looked for where the cashier looks: the status bar, a
// box, a form's own message line.
#include "Cashier.h"
#include "Document.h"
#include "InstalledTill.h"
#include "LogCapture.h"
#include "MainWindow.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "PaymentType.h"
#include "PaymentsForm.h"
#include "ProgramShutdown.h"
#include "Retail.h"
#include "RetailForm.h"
#include "TempWorkDir.h"
#include "TimeSource.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class TestTillFailures : public QObject
{
    Q_OBJECT

    TempWorkDir m_dir;
    QString m_file;
    QDateTime m_now;
    MainWindow *m_window = nullptr;
    Retail *m_screen = nullptr;

    QString statusBar() const { return m_window->findChild<QLabel *>("statusMessage")->text(); }

    void scan(const QString &code)
    {
        m_screen->form()->searchString->setText(code);
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
    }

    // Read by another program, which waits out the till's brief locks.
    QString sql(const QString &query) { return InstalledTill::rows(m_file, query).join(QLatin1Char('\n')); }

private slots:
    void initTestCase()
    {
        // Midday: the till's morning pull (6 to 10 o'clock) would ask first.
        m_now = QDateTime(QDate::currentDate(), QTime(12, 0));
        TimeSource::setNow(m_now);
        m_file = m_dir.filePath("pelkari.sqlite");
        QVERIFY(InstalledTill::install(m_file, "pos", InstalledTill::offline()));
        QVERIFY(InstalledTill::addRows(m_file, InstalledTill::readmeRows));
        const QString failed = InstalledTill::start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_window = qobject_cast<MainWindow *>(Object::findObject("/gui"));
        m_screen = qobject_cast<Retail *>(Object::findObject("/gui/tab/1h/1retail"));
        QVERIFY(m_window && m_screen);
        m_screen->setUserConfirm(false);
        m_window->show();
    }

    // The shipped till sends every error to the tray's balloon; a kiosk
    // till has no tray (offscreen has none either): the error stands in
    // the status bar.
    void errorsWithoutTrayInStatusBar()
    {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        qCritical() << "Proba: stampac bez papira";
        QTRY_VERIFY2(statusBar().contains("Upozorenje: Proba: stampac bez papira"), qPrintable(statusBar()));
        // The log's line names the component first and quotes its texts;
        // the cashier reads the text alone. The log keeps the line.
        {
            LogCapture log;
            m_screen->setLastError(QString::fromUtf8("Artikal \"1001\" nije na stanju"), true);
            QTRY_VERIFY2(statusBar().contains(QString::fromUtf8("Upozorenje: Artikal \"1001\" nije na stanju")),
                         qPrintable(statusBar()));
            QVERIFY2(!statusBar().contains(m_screen->objectName()), qPrintable(statusBar()));
            QVERIFY2(log.contains(QtCriticalMsg, QString::fromUtf8("\"%1\" \"Artikal \\\"1001\\\" nije na stanju\"")
                                                     .arg(m_screen->objectName())),
                     qPrintable(log.dump()));
            QObject *core = Object::findObject("/pos-sync");
            QVERIFY(core);
            core->setProperty("lastError", QString::fromUtf8("Proba: server zauzet"));
            QTRY_VERIFY2(statusBar().contains(QString::fromUtf8("Upozorenje: Proba: server zauzet")), qPrintable(statusBar()));
            QVERIFY2(!statusBar().contains("Upozorenje: " + core->objectName())
                         && !statusBar().contains("Upozorenje: \"" + core->objectName()),
                     qPrintable(statusBar()));
            core->setProperty("lastError", QString());
            m_screen->setLastError(QString());
        }
        qCritical() << "Proba: stampac bez papira";

        // An inventory of an item without a stock row makes the row, and the
        // log notes it at its level for whoever keeps the stock: nothing the
        // cashier can mend, so the status bar keeps the failure above.
        LogCapture log;
        m_screen->changeDocumentType(5);
        QCOMPARE(m_screen->document()->typeId(), 5);
        scan("1001");
        QTRY_COMPARE(m_screen->form()->itemsTable->model()->rowCount(), 1);
        const int inventory = m_screen->document()->id();
        m_screen->on_printDocument_clicked();
        QCOMPARE(sql(QString("SELECT status FROM document WHERE id = %1").arg(inventory)), QString("ok"));
        QVERIFY2(log.contains(QtCriticalMsg, "Dokument utice na zalihe ali nije postavljen id zaliha za"),
                 qPrintable(log.dump()));
        QVERIFY2(statusBar().contains("Upozorenje: Proba: stampac bez papira"), qPrintable(statusBar()));
        QVERIFY2(!statusBar().contains("zalihe"), qPrintable(statusBar()));
    }

    // The operator's commands of the fiscal printer menu reach a printer
    // that never answers: after the driver's retries the cashier reads
    // what was not done and why, and the status bar keeps what the printer
    // dropped.
    void printerCommandsThatFailAreTold_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("failure");
        QTest::newRow("X") << "Presjek stanja (&X)" << "Presjek stanja (X) nije izvršen";
        QTest::newRow("Z") << "Dnevni izvještaj (&Z)" << "Dnevni izvještaj (Z) nije izvršen";
        QTest::newRow("copy") << "&Duplikat poslednjeg računa" << "Duplikat poslednjeg računa nije odštampan";
        QTest::newRow("drawer") << "&Fioka za novac" << "Fioka za novac nije otvorena";
    }
    void printerCommandsThatFailAreTold()
    {
        QFETCH(QString, entry);
        QFETCH(QString, failure);
        QAction *command = Cashier::action(Object::findObject("/fp-menu"), entry);
        QVERIFY2(command, qPrintable(entry));
        Cashier cashier;
        if (entry.contains("(&Z)"))
            cashier.then("zReportConfirmation", [](QDialog *box) { Cashier::press(box, "Z Izvjestaj"); });
        cashier.then("commandFailed", [](QDialog *box) { box->accept(); });
        command->trigger();
        // The device's reply deadlines run on the program's clock.
        for (int i = 0; i < 100 && !cashier.done(); ++i) {
            m_now = m_now.addSecs(30);
            TimeSource::setNow(m_now);
            QTest::qWait(60);
        }
        QVERIFY(cashier.done());
        QCOMPARE(cashier.boxText("commandFailed"), failure + ": Fiskalni stampac ne odgovara na komandu");
        QVERIFY2(statusBar().contains(QRegularExpression(
                     "FP700: Stampa prekinuta obrisano \\d+ naredbi: Fiskalni stampac ne odgovara na komandu")),
                 qPrintable(statusBar()));
        // The command's own outcome stands beside it, on a line of its own.
        QVERIFY2(statusBar().contains("FP700 (naredba): " + failure + ": Fiskalni stampac ne odgovara na komandu"),
                 qPrintable(statusBar()));
    }

    // "Početak dana" with a printer that never answers: no cash command is
    // sent to it and no deposit is booked, but the day begins, with
    // deposit 0; the window says both and stays open.
    void dayStartWithoutPrinterIsTold()
    {
        QAction *dayForm = Cashier::action(Object::findObject("/fp-menu"), "Uplata/isplata");
        QVERIFY(dayForm);
        const QString documents = sql("SELECT COUNT(*) FROM document");
        const QString periods = sql("SELECT COUNT(*) FROM fiscal_closure");
        Cashier cashier;
        QString told;
        bool stayed = false;
        cashier.then("FiscalClosureForm", [&](QDialog *form) {
            form->findChild<QLineEdit *>("inDeposit")->setText("50");
            Cashier::press(form, "start");
            told = form->findChild<QLabel *>("error")->text();
            stayed = form->isVisible() && form->result() != QDialog::Accepted;
            form->reject();
        });
        // The device's reply deadlines run on the program's clock.
        QTimer clock;
        connect(&clock, &QTimer::timeout, this, [this] {
            m_now = m_now.addSecs(2);
            TimeSource::setNow(m_now);
        });
        clock.start(20);
        dayForm->trigger();
        clock.stop();
        QVERIFY(cashier.done());
        QVERIFY(stayed);
        QCOMPARE(told, QString::fromUtf8("Greška fiskalizacije depozita:Uređaj nije odgovorio (stanje uplata i isplata)\n"
                                         "Fiskalni dan je započet, depozit nije registrovan"));
        QCOMPARE(sql("SELECT COUNT(*) FROM document"), documents);
        QCOMPARE(sql("SELECT COUNT(*) FROM fiscal_closure"), QString::number(periods.toInt() + 1));
        // The period starts on the program's day, which is the wall clock's
        // only until midnight passes during the run.
        QCOMPARE(sql("SELECT deposit, closed_at IS NULL, date(started_at) FROM fiscal_closure ORDER BY id DESC LIMIT 1"),
                 QStringLiteral("0.0|1|") + m_now.date().toString(Qt::ISODate));
    }

    // Taking a server document over needs an empty document: the refusal
    // is said, not only logged.
    void takeOverRefusedOnAFilledDocument()
    {
        scan("1001");
        QTRY_COMPARE(m_screen->form()->itemsTable->model()->rowCount(), 1);
        QAction *estimate = Cashier::action(Object::findObject("/pos-sync-menu"), QString::fromUtf8("Učitaj predračun"));
        QVERIFY(estimate);
        Cashier cashier;
        cashier.then("posSyncMessage", [](QDialog *box) { box->accept(); });
        estimate->trigger();
        QVERIFY(cashier.done());
        QCOMPARE(cashier.boxText("posSyncMessage"), QStringLiteral("Prije preuzimanja dokument mora biti prazan"));
        QCOMPARE(m_screen->form()->itemsTable->model()->rowCount(), 1);
    }

    // The synchronising till stores a new barcode on the central server
    // only: with the server gone nothing is stored, and the barcode form
    // says so and why. Enter in the barcode field confirms.
    void barcodeNotStoredWithoutServer()
    {
        if (m_screen->form()->itemsTable->model()->rowCount() == 0)
            scan("1001");
        m_screen->form()->itemsTable->selectRow(0);
        QVERIFY(QMetaObject::invokeMethod(m_screen, "editBarcode"));
        QWidget *form = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == "ItemBarcodeForm" && top->isVisible())
                form = top;
        }
        QVERIFY(form);
        auto *barcode = form->findChild<QLineEdit *>("barcode");
        barcode->setText("3870009990001");
        QTest::keyClick(barcode, Qt::Key_Return);
        auto *message = form->findChild<QLabel *>("message");
        QVERIFY(message);
        QTRY_VERIFY(message->isVisible());
        QVERIFY2(message->text().startsWith(QString::fromUtf8("Barkod nije sačuvan: ")), qPrintable(message->text()));
        QVERIFY2(message->text().size() > 25, qPrintable(message->text())); // the reason follows
        QVERIFY(form->isVisible());
        QCOMPARE(sql("SELECT COUNT(*) FROM item_barcode"), QStringLiteral("0"));
        form->close();
    }

    // A new customer goes to the central server too: the cashier reads
    // why it was not stored, and the entries come back for another try.
    void customerNotStoredWithoutServer()
    {
        const QString before = sql("SELECT COUNT(*) FROM subject");
        Cashier cashier;
        cashier.then("SubjectSearchForm", [](QDialog *search) {
            Cashier::press(search, "insert");
            search->reject();
        });
        cashier.then("SubjectEditForm", [](QDialog *edit) {
            edit->findChild<QLineEdit *>("name")->setText("Novi Kupac");
            edit->findChild<QLineEdit *>("code")->setText("02000999");
            Cashier::press(edit, "accept");
        });
        cashier.then("subjectNotStored", [](QDialog *box) { box->accept(); });
        cashier.then("SubjectEditForm", [](QDialog *edit) {
            QCOMPARE(edit->findChild<QLineEdit *>("name")->text(), QStringLiteral("Novi Kupac"));
            edit->reject();
        });
        QVERIFY(QMetaObject::invokeMethod(m_screen, "searchCustomer"));
        QVERIFY(cashier.done());
        const QString told = cashier.boxText("subjectNotStored");
        QVERIFY2(told.startsWith(QString::fromUtf8("Subjekat nije sačuvan:\n")), qPrintable(told));
        QVERIFY2(told.size() > 25, qPrintable(told));
        QCOMPARE(sql("SELECT COUNT(*) FROM subject"), before);
    }

    // The payments panel speaks to the cashier: a card payment without the
    // card's last four digits says what to type, and a closed sale says why
    // it takes no payment and loses none, on the tab "Plaćanja" where the
    // cashier is. Neither the red line nor the status bar shows the panel's
    // operations or the reference's pattern; the log keeps both.
    void paymentsPanelSpeaksToTheCashier()
    {
        RetailForm *form = m_screen->form();
        // Read on the page the cashier is on.
        const auto readHere = [form] {
            return form->documentTab->currentWidget() == form->paymentPage && form->lastError->isVisible()
                   && form->paymentPage->isAncestorOf(form->lastError);
        };
        if (m_screen->form()->itemsTable->model()->rowCount() == 0)
            scan("1001");
        PaymentsForm *panel = m_screen->form()->paymentsForm;
        auto *received = panel->findChild<QLineEdit *>("received");
        auto *add = panel->findChild<QToolButton *>("addPayment");
        LogCapture log;
        QApplication::setActiveWindow(m_window);
        QTest::keyClick(m_screen, Qt::Key_F6);
        QVERIFY(panel->currentType());
        QCOMPARE(panel->currentType()->name(), QStringLiteral("Kartica"));
        panel->findChild<QLineEdit *>("reference")->setText("12");
        received->setText("1.50");
        add->click();
        QCOMPARE(m_screen->lastError(), QString::fromUtf8("Plaćanje nije spremno: Unesite posljednje 4 cifre kartice"));
        QVERIFY(readHere());
        QCOMPARE(form->lastError->text(), m_screen->lastError());
        QVERIFY2(log.contains("Nije zadovoljen format reference") && log.contains("[0-9]{4}"), qPrintable(log.dump()));

        // The sale closed: neither a payment nor a deletion.
        Document *sale = m_screen->document();
        sale->setStatus("ok");
        const QString closed = QString::fromUtf8("Dokument je zaključen i ne može se mijenjati (dokument %1)").arg(sale->id());
        received->setText("1.50");
        add->click();
        QCOMPARE(m_screen->lastError(), closed);
        m_screen->setLastError(QString());
        QAction *deleteAll = nullptr;
        for (QAction *action : panel->findChild<QTableView *>("payments")->actions()) {
            if (action->text() == QString::fromUtf8("Obriši sva plaćanja"))
                deleteAll = action;
        }
        QVERIFY(deleteAll);
        deleteAll->trigger();
        QCOMPARE(m_screen->lastError(), closed);
        QVERIFY(readHere());
        // Back on the basket, the line stands under the search line.
        form->documentTab->setCurrentIndex(0);
        QVERIFY(form->lastError->isVisible());
        QCOMPARE(form->lastError->parentWidget(), form->searchString->parentWidget());
        sale->setStatus("open");
        QVERIFY(log.contains("on_addPayment_clicked Dokument je zaključen i ne može se mijenjati"));
        QVERIFY(log.contains("deleteSelected Dokument je zaključen i ne može se mijenjati"));
        QCoreApplication::processEvents();
        for (const char *inner : {"on_addPayment_clicked", "deleteSelected", "[0-9]", "format reference"})
            QVERIFY2(!statusBar().contains(QLatin1String(inner)), qPrintable(statusBar()));
    }

    // The program's own end, while the application still exists: a push
    // still under way is given up before the pool is waited for.
    void cleanupTestCase() { ProgramShutdown::run(); }
};

QTEST_MAIN(TestTillFailures)
#include "tst_tillfailures.moc"
