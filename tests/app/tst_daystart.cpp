// The Montenegrin till ("pos_me") on a morning when its central server is
// down: "Početak dana" cannot register the deposit, yet the day begins,
// the cashier reads that it began without the deposit, and the day's sales
// close the way a sale closes while the fiscal service cannot be reached.
// The program's own clock stamps every document: only a document that its
// clock makes older than a quarter of an hour is asked a late reason, so the
// test gives the same answers at any hour of the wall clock.
#include "Cashier.h"
#include "Document.h"
#include "Fiscal.h"
#include "Fiscalizer.h"
#include "InstalledTill.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "ProgramShutdown.h"
#include "Retail.h"
#include "RetailForm.h"
#include "TempWorkDir.h"
#include "TimeSource.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>

class TestDayStart : public QObject
{
    Q_OBJECT

    TempWorkDir m_dir;
    QString m_file;
    Retail *m_screen = nullptr;
    // Midday: the till's morning pull (6 to 10 o'clock) would ask first.
    const QDateTime m_midday{QDate::currentDate(), QTime(12, 0)};

    QStringList sql(const QString &query) const { return InstalledTill::rows(m_file, query); }

    // The cashier names the first reason of a late fiscalization.
    static void nameLateReason(QDialog *dialog)
    {
        auto *list = dialog->findChild<QListView *>();
        QVERIFY(list && list->model() && list->model()->rowCount() > 0);
        list->setCurrentIndex(list->model()->index(0, 0));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    }

private slots:
    void initTestCase()
    {
        TimeSource::setNow(m_midday);
        m_file = m_dir.filePath("pelkari.sqlite");
        QVariantMap answers = InstalledTill::offline();
        // The README's item comes without stock rows.
        answers.insert("Da li su zalihe obavezne", "0");
        QVERIFY(InstalledTill::install(m_file, "pos_me", answers));
        QVERIFY(InstalledTill::addRows(m_file, InstalledTill::readmeRows));
        const QString failed = InstalledTill::start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_screen = qobject_cast<Retail *>(Object::findObject("/gui/tab/1h/1retail"));
        QVERIFY(m_screen);
        m_screen->setUserConfirm(false);
    }

    void dayBeginsWithoutTheServer()
    {
        QAction *dayForm = Cashier::action(Object::findObject("/fp-menu"), "Uplata/isplata");
        QVERIFY(dayForm);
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
        dayForm->trigger();
        QVERIFY(cashier.done());
        // Stamped and sent at the same moment of the program's clock: no
        // late reason is asked.
        QCOMPARE(cashier.unexpected(), QStringList());
        QVERIFY(stayed);
        QVERIFY2(told.startsWith(QString::fromUtf8("Greška fiskalizacije depozita:")), qPrintable(told));
        QVERIFY2(told.endsWith(QString::fromUtf8("\nFiskalni dan je započet, depozit nije registrovan")),
                 qPrintable(told));
        // Kept with its reason, unnumbered; the period of today is open
        // without it.
        QCOMPARE(sql("SELECT status, COALESCE(number, 0) FROM document WHERE type_id = 9;"),
                 QStringList("deleted|0"));
        QCOMPARE(sql("SELECT deposit, closed_at IS NULL, substr(started_at, 1, 10) = '"
                     + m_midday.date().toString(Qt::ISODate) + "' FROM fiscal_closure;"),
                 QStringList("0.0|1|1"));
        QCOMPARE(sql("SELECT COUNT(*) FROM fiscal_pending;"), QStringList("0"));
    }

    // The sale is no longer refused for want of a period: it closes
    // numbered, marked as not fiscalized for a later fiscalization, and its
    // cash counts in the day's period.
    void saleClosesAsWithoutTheService()
    {
        m_screen->form()->searchString->setText("1001");
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        QCOMPARE(m_screen->lastError(), QString());
        m_screen->payCash();
        Cashier cashier;
        m_screen->on_printDocument_clicked();
        QCOMPARE(cashier.unexpected(), QStringList());
        QVERIFY2(m_screen->lastError() != QString::fromUtf8("Nije započet fiskalni period"),
                 qPrintable(m_screen->lastError()));
        QCOMPARE(sql("SELECT d.status, d.number > 0, f.error LIKE 'NIJE FISKALIZOVAN%' FROM document d "
                     "JOIN fiscal f ON f.id = d.id WHERE d.type_id = 1 AND d.status = 'ok';"),
                 QStringList("ok|1|1"));
        QCOMPARE(sql("SELECT total FROM fiscal_closure;"), QStringList("1.5"));
    }

    // Twenty minutes later by the program's clock the stored sale goes to
    // the service again: now it is late, and the cashier is asked why.
    void laterFiscalizationAsksWhy()
    {
        const QStringList ids = sql("SELECT id FROM document WHERE type_id = 1 AND status = 'ok';");
        QCOMPARE(ids.size(), 1);
        Document sale;
        sale.dbLoad(ids.first().toInt());
        QCOMPARE(sale.issueDate(), m_midday);
        TimeSource::setNow(m_midday.addSecs(20 * 60));
        Fiscalizer *fiscalizer = Fiscalizer::instance();
        QVERIFY(fiscalizer);
        Cashier cashier;
        cashier.then("ModelSelectDialog", nameLateReason);
        fiscalizer->fiscalize(&sale);
        QVERIFY(cashier.done());
        QCOMPARE(cashier.unexpected(), QStringList());
        QVERIFY(!sale.fiscal()->subsequent().isEmpty());
    }

    // The program's own end, while the application still exists: a push
    // still under way is given up before the pool is waited for.
    void cleanupTestCase() { ProgramShutdown::run(); }
};

QTEST_MAIN(TestDayStart)
#include "tst_daystart.moc"
