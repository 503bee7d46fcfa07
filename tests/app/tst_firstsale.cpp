// The newcomer's path of the README on an offline installation: the first
// start runs the installer's local kind with the "pos" scenario, whose
// FP700 on "/fp-port" reaches an imitated Datecs device through a pty pair
// (the program's own serial port and driver do the talking). The
// administrator logs in to a till that has its document and payment types;
// only a tax and an item are added by hand. The day begins with "Početak
// dana" from the fiscal printer's menu, also when the device refuses the
// deposit; the sale closes as a fiscal receipt, and "Kraj dana" ends the
// day, each deposit and withdrawal counted only once the device took it,
// and a deposit corrected later that day gives the device the difference.
// A receipt the device printed but never confirmed closing stays the
// sale's: the sale waits, nothing else reaches the device meanwhile, and
// once the device answers the held receipt is closed for that sale.
#include "Baza.h"
#include "Cashier.h"
#include "DatecsLine.h"
#include "DocumentSearchForm.h"
#include "DialogAnswerer.h"
#include "InstalledTill.h"
#include "ItemModel.h"
#include "FailedJobs.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "OpenDocumentModel.h"
#include "PosCore.h"
#include "ProgramShutdown.h"
#include "Retail.h"
#include "RunningClock.h"
#include "RetailForm.h"
#include "ScreenNotices.h"
#include "TaxModel.h"
#include "TempWorkDir.h"
#include "TimeSource.h"
#include "User.h"
#include "VostranaInstaller.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

class TestFirstSale : public QObject
{
    Q_OBJECT

    TempWorkDir m_dir;
    QString m_file;
    QDateTime m_now;
    DatecsLine m_fp700;
    DatecsImitator &m_device = m_fp700.device;
    Retail *m_screen = nullptr;
    // What the job windows would show: jobs that finished failed.
    std::unique_ptr<FailedJobs> m_failedJobs;

    QStringList sql(const QString &query) const { return InstalledTill::rows(m_file, query); }

    // The device's reply deadlines run on the program's clock, which moves
    // on while `work` runs, so that a silent device is given up on soon.
    void withRunningClock(const std::function<void()> &work) { ::withRunningClock(m_now, work); }

    // Opens "Uplata/isplata" of the fiscal printer's menu, as the cashier
    // does, and lets `step` work the window.
    void dayWindow(const Cashier::Step &step)
    {
        QAction *entry = Cashier::action(Object::findObject("/fp-menu"), "Uplata/isplata");
        QVERIFY(entry);
        Cashier cashier;
        cashier.then("FiscalClosureForm", step);
        withRunningClock([entry] { entry->trigger(); });
        QVERIFY(cashier.done());
    }

    // "Početak dana" with a deposit; what the window shows comes back.
    QString beginDay(const QString &deposit)
    {
        QString shown;
        dayWindow([&](QDialog *form) {
            auto *tabs = form->findChild<QTabWidget *>("tabWidget");
            tabs->setCurrentWidget(form->findChild<QWidget *>("startTab"));
            form->findChild<QLineEdit *>("inDeposit")->setText(deposit);
            Cashier::press(form, "start");
            shown = shownError(form);
            if (form->isVisible())
                form->reject();
        });
        return shown;
    }

    // One coffee on the current document, paid in cash.
    void ringUpCoffee()
    {
        m_screen->form()->searchString->setText("1001");
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        QCOMPARE(m_screen->lastError(), QString());
        m_screen->payCash();
    }

    void closeSale()
    {
        withRunningClock([this] { m_screen->on_printDocument_clicked(); });
    }

    // Gone before the next look, so that the menu opens it afresh.
    static void closeReview(QWidget *window)
    {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "Fiskalizacija" on the sale in "Pregled prodaje"; the review's
    // message, if it showed one, comes back.
    QString fiscalizeFromReview(int id)
    {
        return Cashier::fiscalizeFromReview(id, [this](const std::function<void()> &press) { withRunningClock(press); });
    }

    static QString shownError(QDialog *form) { return form->findChild<QLabel *>("error")->text(); }

    // The main window's status bar, where the log's errors land without a
    // tray (offscreen has none).
    static QString statusBar()
    {
        QWidget *window = qobject_cast<QWidget *>(Object::findObject("/gui"));
        QLabel *line = window ? window->findChild<QLabel *>("statusMessage") : nullptr;
        return line ? line->text() : QStringLiteral("no status bar");
    }

    bool pick(int id) { return Cashier::pickOpenDocument(m_screen, id); }

    // What reaches the cashier outside the window while `work` runs: the
    // status bar's notices (the tray's balloons land there on a till
    // without a tray) and the job windows of failed jobs.
    QStringList toldElsewhere(const std::function<void()> &work)
    {
        // The program's own background work is over first (the last sale's
        // push), so that only what `work` causes is heard.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        m_failedJobs->clear();
        QStringList told;
        const auto heard = [&told](const QString &source, const QString &text) {
            if (!text.isEmpty())
                told << source + ": " + text;
        };
        const QMetaObject::Connection notices = connect(ScreenNotices::instance(), &ScreenNotices::posted, this, heard);
        work();
        QCoreApplication::processEvents();
        disconnect(notices);
        return told + m_failedJobs->all();
    }

private slots:
    void initTestCase()
    {
        // Midday: the till's morning pull (6 to 10 o'clock) would ask first.
        m_now = QDateTime(QDate::currentDate(), QTime(12, 0));
        TimeSource::setNow(m_now);
        QVERIFY(m_fp700.isOpen());

        QDir().mkpath("data");
        m_file = m_dir.filePath("data/pelkari.sqlite");
        // The job centre as the program's start makes it; its windows stay
        // shut here, the failures they would show are kept instead.
        m_failedJobs.reset(new FailedJobs);
        Baza::dbType = "QSQLITE";
        Baza::dbName = m_file;

        // First start: the installer's local kind with the scenario "pos";
        // its question is confirmed as offered, except that a test reaches
        // no outside server and its fiscal printer is the imitated one.
        Baza::sqlVariables.insert("Url za sinhronizaciju", "http://127.0.0.1:1/sync");
        Baza::sqlVariables.insert("Url za nove verzije", "http://127.0.0.1:1/update.php");
        Baza::sqlVariables.insert("Serijski port za fiskalni stampac", m_fp700.port());
        MainApp::installerRunner = [] {
            VostranaInstaller w;
            QTimer::singleShot(0, &w, [&w] {
                w.findChild<QRadioButton *>("local")->setChecked(true);
                w.button(QWizard::NextButton)->click();
                w.findChild<QComboBox *>("scenario")->setEditText("pos");
                DialogAnswerer::instance()->answer("SqlVariablesDialog", "ok");
                w.button(QWizard::FinishButton)->click();
            });
            const bool installed = w.exec() == QDialog::Accepted;
            // The login window follows the installation.
            LoginAnswer::login("admin", "vretz");
            return installed;
        };
        auto *app = new MainApp;
        app->init();
        MainApp::installerRunner = nullptr;
        QVERIFY2(!app->property("error").isValid(), qPrintable(app->property("error").toString()));
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QCOMPARE(sql("SELECT class FROM object WHERE path = '/gui/tab/1h/1retail';"), QStringList("Retail"));
        QCOMPARE(sql("SELECT value FROM object_property WHERE name = 'address' AND object_id = "
                     "(SELECT id FROM object WHERE path = '/fp-port');"),
                 QStringList(m_fp700.port()));
        QCOMPARE(User::current()->username(), QString("admin"));
        // The scenario's shift goes on under the user who logged in.
        QCOMPARE(sql("SELECT COUNT(*), active_user_id FROM shift;"), QStringList("1|1"));
        m_screen = qobject_cast<Retail *>(Object::findObject("/gui/tab/1h/1retail"));
        QVERIFY(m_screen);
        m_screen->setUserConfirm(false);
    }

    // The document opened at the first start has the scenario's first type,
    // a fiscal receipt; the screen has nothing to complain of.
    void tillStartsWithItsTypes()
    {
        QCOMPARE(m_screen->lastError(), QString());
        QCOMPARE(m_screen->form()->documentType->text(), QString::fromUtf8("RAČUN"));
        QCOMPARE(sql("SELECT status, type_id FROM document;"), QStringList("open|1"));
    }

    // The tax and the item of the README, read by the running program as at
    // its next start; a fiscal sale then waits for the day's beginning.
    void saleWaitsForTheDay()
    {
        QCOMPARE(sql(InstalledTill::readmeRows), QStringList());
        TaxModel::instance()->load();
        ItemModel::instance()->load();
        m_screen->form()->searchString->setText("1001");
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        QCOMPARE(m_screen->lastError(), QString());
        m_screen->payCash();
        QVERIFY(m_screen->form()->printDocument->isEnabled());
        m_screen->on_printDocument_clicked();
        QCOMPARE(m_screen->lastError(), QString("Nije započet fiskalni period"));
        QCOMPARE(sql("SELECT status, COALESCE(number, 0) FROM document;"), QStringList("open|0"));
        QCOMPARE(m_device.receiptNumber, 1000);
    }

    // "Početak dana": the device refuses the deposit. The day begins all
    // the same, without it: the window says both and stays open, the
    // period of today is open with deposit 0, and the refused deposit is
    // kept unnumbered with its reason.
    void dayBeginsWhenTheDepositIsRefused()
    {
        QString refused;
        bool stayed = false;
        dayWindow([&](QDialog *form) {
            QCOMPARE(form->findChild<QTabWidget *>("tabWidget")->currentWidget()->objectName(), QString("startTab"));
            m_device.script('F', DatecsImitator::CarryOut); // the cash before, as reference
            m_device.script('F', DatecsImitator::Refuse);   // the deposit
            form->findChild<QLineEdit *>("inDeposit")->setText("50");
            Cashier::press(form, "start");
            refused = shownError(form);
            stayed = form->isVisible() && form->result() != QDialog::Accepted;
            // The window shows the period the day's sales go to.
            QVERIFY(form->findChild<QLabel *>("id")->text() != "-");
            form->reject();
        });
        QVERIFY(stayed);
        QCOMPARE(refused, QString::fromUtf8("Greška fiskalizacije depozita:Depozit novca nije uspjesno izvšen\n"
                                            "Fiskalni dan je započet, depozit nije registrovan"));
        QCOMPARE(sql("SELECT type_id, status, COALESCE(number, 0) FROM document WHERE type_id = 9;"),
                 QStringList("9|deleted|0"));
        QCOMPARE(m_device.cash, qint64(0));
        QCOMPARE(sql("SELECT deposit, total, closed_at IS NULL, substr(started_at, 1, 10) = '"
                     + QDate::currentDate().toString(Qt::ISODate) + "' FROM fiscal_closure;"),
                 QStringList("0.0|0.0|1|1"));
    }

    // F8 (cash) and F10 (close): the sale becomes the device's receipt.
    void saleIsAFiscalReceipt()
    {
        m_screen->on_printDocument_clicked();
        QCOMPARE(m_screen->lastError(), QString());
        QCOMPARE(m_device.receiptNumber, 1001);
        const QString year = QString::number(QDate::currentDate().year());
        QCOMPARE(sql("SELECT status, type_id, number, fiscal_id, user_id, code LIKE '%.1." + year
                     + ".1' FROM document WHERE type_id = 1 ORDER BY id;"),
                 (QStringList{"ok|1|1|1001|1|1", "open|1||||"}));
        QCOMPARE(sql("SELECT item_id, quantity, price, total FROM document_item;"), QStringList("1|1|1.5|1.5"));
        QCOMPARE(sql("SELECT payment_type_id, price FROM payment;"), QStringList("1|1.5"));
        QCOMPARE(sql("SELECT total FROM fiscal_closure;"), QStringList("1.5"));
        // The log's notes of the receipt's way (the program's own, and the
        // stock row the sale made) are not the cashier's to read.
        const QString status = statusBar();
        QVERIFY(status != QStringLiteral("no status bar"));
        for (const char *note : {"HITNO", "TODO", "nije postavljen id zaliha"})
            QVERIFY2(!status.contains(QLatin1String(note)), qPrintable(status));
    }

    // Pressed again after the sale, the device takes the cash, but its
    // answer is lost on the line and the driver reports the deposit failed.
    // The till asks the device at once, which tells it took the cash: the
    // cashier reads so in a box, and the window closes as after any
    // success, so that a second press cannot move the cash again. Nothing
    // beside the box (status bar, job window) says the deposit failed. The
    // deposit is a numbered document of type 9 and counts in the day's
    // period, once, and the device took it once.
    void depositRegisteredLater()
    {
        const qint64 cashIn = m_device.cashIn;
        bool closed = false;
        QAction *entry = Cashier::action(Object::findObject("/fp-menu"), "Uplata/isplata");
        QVERIFY(entry);
        Cashier cashier;
        cashier.then("FiscalClosureForm", [&](QDialog *form) {
            auto *tabs = form->findChild<QTabWidget *>("tabWidget");
            tabs->setCurrentWidget(form->findChild<QWidget *>("startTab"));
            m_device.script('F', DatecsImitator::CarryOut);  // the cash before, as reference
            m_device.script('F', DatecsImitator::LostReply); // the deposit, its answer lost
            form->findChild<QLineEdit *>("inDeposit")->setText("50");
            Cashier::press(form, "start");
            closed = !form->isVisible() && form->result() == QDialog::Accepted;
            // The cashier's second press books nothing.
            Cashier::press(form, "start");
            if (form->isVisible())
                form->reject();
        });
        cashier.then("periodNotice", [](QDialog *box) { box->accept(); });
        const QStringList told = toldElsewhere([&] { withRunningClock([entry] { entry->trigger(); }); });
        QCOMPARE(told, QStringList());
        QCOMPARE(m_device.cashIn - cashIn, qint64(5000));
        QVERIFY(closed);
        QVERIFY(cashier.done());
        QCOMPARE(cashier.unexpected(), QStringList());
        QCOMPARE(cashier.boxText("periodNotice"), QString::fromUtf8("Depozit je registrovan nakon provjere uređaja"));
        QCOMPARE(m_device.cash, qint64(5000));
        QCOMPARE(sql("SELECT d.status, d.number, d.fiscal_id = d.id, f.amount, d.user_id FROM document d "
                     "JOIN fiscal f ON f.id = d.id WHERE d.type_id = 9 AND d.status = 'ok';"),
                 QStringList("ok|1|1|50.0|1"));
        QCOMPARE(sql("SELECT deposit, total, closed_at IS NULL FROM fiscal_closure;"), QStringList("50.0|1.5|1"));
        QCOMPARE(sql("SELECT COUNT(*) FROM fiscal_pending;"), QStringList("0"));
    }

    // "Kraj dana": the window opens on the withdrawal with the day's cash
    // turnover proposed; the withdrawal is a numbered document of type 10.
    void dayEndsWithAWithdrawal()
    {
        QString proposed;
        dayWindow([&](QDialog *form) {
            QCOMPARE(form->findChild<QTabWidget *>("tabWidget")->currentWidget()->objectName(), QString("stopTab"));
            proposed = form->findChild<QLineEdit *>("inWithdraw")->text();
            Cashier::press(form, "stop");
        });
        QCOMPARE(proposed, QString("1.50"));
        QCOMPARE(m_device.cash, qint64(4850));
        QCOMPARE(sql("SELECT d.status, d.number, d.fiscal_id = d.id, f.amount FROM document d "
                     "JOIN fiscal f ON f.id = d.id WHERE d.type_id = 10;"),
                 QStringList("ok|1|1|1.5"));
        QCOMPARE(sql("SELECT deposit, withdrawal, closed_at IS NULL FROM fiscal_closure;"), QStringList("50.0|1.5|1"));
    }

    // "Gotovina" in "Pregled prodaje" shows the day's cash as the printer
    // registered it: the deposit (not the refused one), the cash sale and
    // the withdrawal.
    void cashPageShowsWhatThePrinterRegistered()
    {
        // The withdrawal's moment lies before the end of the period shown.
        m_now = m_now.addSecs(1);
        TimeSource::setNow(m_now);
        QAction *review = Cashier::action(Object::findObject("/pos-menu"), "Pregled prodaje");
        QVERIFY(review);
        review->trigger();
        QWidget *window = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->inherits("SalesForShiftForm") && top->isVisible())
                window = top;
        }
        QVERIFY(window);
        auto *pages = window->findChild<QTabWidget *>("tableTab");
        QVERIFY(pages);
        pages->setCurrentWidget(window->findChild<QWidget *>("tab_8"));
        QCOMPARE(pages->tabText(pages->currentIndex()), QString("Gotovina"));
        QAbstractItemModel *cash = window->findChild<QTableView *>("cashFlow")->model();
        QStringList rows;
        for (int row = 0; row < cash->rowCount(); ++row)
            rows << cash->index(row, 0).data().toString() + "|" + QString::number(cash->index(row, 1).data().toDouble());
        closeReview(window);
        QCOMPARE(rows, (QStringList{"Uplata|50", "Prodaja|1.5", "Isplate|-1.5"}));
    }

    // A withdrawal the device carried out but never answered for: the
    // window says it waits to be checked and nothing is booked meanwhile.
    // The settlement the next start runs asks the device, which then tells
    // that it paid the cash out: the withdrawal is recorded as usual.
    void unansweredWithdrawalIsCheckedLater()
    {
        QString told;
        QStringList meanwhile;
        dayWindow([&](QDialog *form) {
            m_device.script('F', DatecsImitator::CarryOut);  // the cash before
            m_device.script('F', DatecsImitator::LostReply); // paid out, the answer lost
            for (int i = 0; i < 20; ++i)
                m_device.script('F', DatecsImitator::Silence);
            form->findChild<QLineEdit *>("inWithdraw")->setText("10");
            Cashier::press(form, "stop");
            told = shownError(form);
            meanwhile = sql("SELECT d.status, COALESCE(d.number, 0), p.document_id IS NOT NULL FROM document d "
                            "LEFT JOIN fiscal_pending p ON p.document_id = d.id WHERE d.type_id = 10 ORDER BY d.id;")
                        + sql("SELECT withdrawal FROM fiscal_closure;");
            form->reject();
        });
        QVERIFY2(told.startsWith(QString::fromUtf8("Greška fiskalizacije isplate:Fiskalni uređaj nije odgovorio, "
                                                   "dokument ")),
                 qPrintable(told));
        QVERIFY2(told.contains(QString::fromUtf8("čeka provjeru")), qPrintable(told));
        QCOMPARE(meanwhile, (QStringList{"ok|1|0", "open|0|1", "1.5"}));
        QCOMPARE(m_device.cash, qint64(3850));

        m_device.clearScript();
        QVERIFY(PosCore::instance()->settlePending());
        QCOMPARE(sql("SELECT d.status, d.number, f.amount FROM document d JOIN fiscal f ON f.id = d.id "
                     "WHERE d.type_id = 10 ORDER BY d.id;"),
                 (QStringList{"ok|1|1.5", "ok|2|10.0"}));
        QCOMPARE(sql("SELECT withdrawal FROM fiscal_closure;"), QStringList("11.5"));
        QCOMPARE(sql("SELECT COUNT(*) FROM fiscal_pending;"), QStringList("0"));
    }

    // The device prints the sale and takes its payment, but its close is
    // never confirmed: the receipt stays open there, paid in full, and
    // nothing can cancel it. The sale waits under way, read-only, while the
    // screen goes on with a new sale; "Fiskalizacija" in the review asks the
    // device and prints nothing over the held receipt, and "Početak dana"
    // moves no cash while the device keeps silent. Once it answers, F10 on
    // the waiting sale has the held receipt closed for it and its number is
    // the sale's; nothing is printed twice.
    void saleWaitsForTheDeviceToClose()
    {
        const int receipts = m_device.journal.size();
        const int opened = m_device.requestsOf('0').size();
        const qint64 cash = m_device.cash;
        ringUpCoffee();
        // The sale's close and the settlement's close right after it.
        for (int i = 0; i < 12; ++i)
            m_device.script('8', DatecsImitator::Silence);
        closeSale();
        QVERIFY2(m_screen->lastError().contains(QString::fromUtf8("čeka provjeru")), qPrintable(m_screen->lastError()));
        const QStringList pending = sql("SELECT p.document_id FROM fiscal_pending p;");
        QCOMPARE(pending.size(), 1);
        const int id = pending.first().toInt();
        QCOMPARE(sql("SELECT status, COALESCE(fiscal_id, 0) FROM document WHERE id = " + pending.first() + ";"),
                 QStringList("open|0"));
        QVERIFY(m_device.fiscalOpen);
        QCOMPARE(m_device.receiptPaid, m_device.receiptTotal);
        QCOMPARE(m_device.journal.size(), receipts);
        // The screen goes on with a new sale; the waiting one is listed.
        QVERIFY(m_screen->document() && m_screen->document()->id() != id);
        QVERIFY(PosCore::instance()->openDocumentModel()->rowsById.contains(id));

        // "Fiskalizacija" asks the device, which still says nothing: the
        // sale keeps waiting, and no receipt is opened over the held one.
        for (int i = 0; i < 6; ++i)
            m_device.script('8', DatecsImitator::Silence);
        const int closes = m_device.requestsOf('8').size();
        const QString underWay = fiscalizeFromReview(id);
        QVERIFY2(underWay.contains(QString::fromUtf8("čeka provjeru")), qPrintable(underWay));
        QVERIFY(m_device.requestsOf('8').size() > closes);
        QCOMPARE(m_device.requestsOf('0').size(), opened + 1);
        QCOMPARE(sql("SELECT COUNT(*) FROM fiscal_pending;"), QStringList("1"));

        // The day's deposit waits while the device keeps the receipt
        // unanswered: the settlement comes first, and no cash moves.
        for (int i = 0; i < 6; ++i)
            m_device.script('8', DatecsImitator::Silence);
        const int deposits = m_device.requestsOf('F').size();
        const QString refused = beginDay("10");
        QVERIFY2(refused.contains(QString::fromUtf8("Prodaje započete ranije nisu razriješene")), qPrintable(refused));
        QCOMPARE(m_device.requestsOf('F').size(), deposits);
        QCOMPARE(m_device.cash, cash);
        QCOMPARE(sql("SELECT COUNT(*) FROM fiscal_pending;"), QStringList("1"));
        QVERIFY(m_device.fiscalOpen);

        // The device answers: F10 on the waiting sale asks it first.
        m_device.clearScript();
        QVERIFY(pick(id));
        QVERIFY(m_screen->readOnly());
        closeSale();
        QCOMPARE(m_screen->lastError(), QString());
        QVERIFY(m_screen->document()->id() != id);
        QCOMPARE(sql("SELECT status, fiscal_id FROM document WHERE id = " + pending.first() + ";"),
                 QStringList("ok|1002"));
        QCOMPARE(sql("SELECT COUNT(*) FROM fiscal_pending;"), QStringList("0"));
        QVERIFY(!m_device.fiscalOpen);
        QCOMPARE(m_device.journal.size(), receipts + 1);
        QVERIFY(m_device.journal.last().startsWith("RACUN 1002 "));
        QCOMPARE(m_device.requestsOf('0').size(), opened + 1);
    }

    // A sale closed without a receipt (the device refused to open one) is
    // fiscalized later from "Pregled prodaje"; the device prints it and
    // never confirms the close. The sale stays closed and marked, is not
    // fiscalized again meanwhile, and "Početak dana" settles it first once
    // the device answers: the held receipt's number goes to the sale, and
    // the period counts the sale once.
    void saleFiscalizedLaterWaitsForTheDeviceToClose()
    {
        ringUpCoffee();
        // Refused, and refused again each time the driver repeats it.
        for (int i = 0; i < 6; ++i)
            m_device.script('0', DatecsImitator::Refuse);
        closeSale();
        m_device.clearScript();
        // Closed as with a paper book, marked as not fiscalized.
        const QString id = sql("SELECT MAX(id) FROM document WHERE type_id = 1 AND status = 'ok';").value(0);
        QCOMPARE(sql("SELECT COALESCE(d.fiscal_id, 0), f.error LIKE 'NIJE FISKALIZOVAN %' FROM document d "
                     "JOIN fiscal f ON f.id = d.id WHERE d.id = " + id + ";"),
                 QStringList("0|1"));
        QCOMPARE(sql("SELECT COUNT(*) FROM fiscal_pending;"), QStringList("0"));
        const QStringList period = sql("SELECT total FROM fiscal_closure;");
        const int receipts = m_device.journal.size();
        const qint64 cash = m_device.cash;

        for (int i = 0; i < 12; ++i)
            m_device.script('8', DatecsImitator::Silence);
        // The review says why the sale has no receipt yet.
        const QString unanswered = fiscalizeFromReview(id.toInt());
        QVERIFY2(unanswered.contains(QString::fromUtf8("čeka provjeru")), qPrintable(unanswered));
        QCOMPARE(sql("SELECT d.status, COALESCE(d.fiscal_id, 0), p.document_id FROM document d "
                     "JOIN fiscal_pending p ON p.document_id = d.id;"),
                 QStringList("ok|0|" + id));
        QVERIFY(m_device.fiscalOpen);
        QCOMPARE(m_device.journal.size(), receipts);

        // Asked again meanwhile: the device is asked what became of the
        // held receipt, and nothing is printed over it.
        for (int i = 0; i < 6; ++i)
            m_device.script('8', DatecsImitator::Silence);
        const int opens = m_device.requestsOf('0').size();
        const QString underWay = fiscalizeFromReview(id.toInt());
        QVERIFY2(underWay.contains(QString::fromUtf8("čeka provjeru")), qPrintable(underWay));
        QCOMPARE(m_device.requestsOf('0').size(), opens);
        QCOMPARE(m_device.journal.size(), receipts);
        QCOMPARE(sql("SELECT COUNT(*) FROM fiscal_pending;"), QStringList("1"));

        // The day's deposit of 50 is corrected to 60 meanwhile: the device
        // is given only the 10 of difference.
        const qint64 cashIn = m_device.cashIn;
        const qint64 cashOut = m_device.cashOut;
        m_device.clearScript();
        QCOMPARE(beginDay("60"), QString());
        QCOMPARE(sql("SELECT d.status, d.fiscal_id, COALESCE(f.error, '') FROM document d JOIN fiscal f "
                     "ON f.id = d.id WHERE d.id = " + id + ";"),
                 QStringList("ok|1003|"));
        QCOMPARE(sql("SELECT COUNT(*) FROM fiscal_pending;"), QStringList("0"));
        QVERIFY(!m_device.fiscalOpen);
        QCOMPARE(m_device.journal.size(), receipts + 1);
        QVERIFY(m_device.journal.last().startsWith("RACUN 1003 "));
        QCOMPARE(m_device.cash, cash + 1000);
        QCOMPARE(m_device.cashIn, cashIn + 1000);
        QCOMPARE(m_device.cashOut, cashOut);
        QCOMPARE(sql("SELECT total FROM fiscal_closure;"), period);
        QCOMPARE(sql("SELECT deposit FROM fiscal_closure;"), QStringList("60.0"));
        QCOMPARE(sql("SELECT f.amount FROM document d JOIN fiscal f ON f.id = d.id WHERE d.type_id = 9 "
                     "AND d.status = 'ok' ORDER BY d.id;"),
                 (QStringList{"50.0", "60.0"}));
    }

    // The program's own end, while the application still exists: a push
    // still under way is given up before the pool is waited for.
    void cleanupTestCase() { ProgramShutdown::run(); }
};

QTEST_MAIN(TestFirstSale)
#include "tst_firstsale.moc"
