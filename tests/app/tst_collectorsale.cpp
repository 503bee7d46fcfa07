// A first sale at a "collector" till, which has no fiscal device: the
// installation brings its document and payment types, a tax and an item
// are added by hand, and the sales screen the loader composed sells. The
// day's cash deposit and withdrawal are made where the scenario offers
// them ("Pregled prodaje", "Uplata Isplata") and recorded without asking
// any fiscalizer.
#include "Cashier.h"
#include "Fiscalizer.h"
#include "InstalledTill.h"
#include "ItemModel.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "ProgramShutdown.h"
#include "Retail.h"
#include "RetailForm.h"
#include "TaxModel.h"
#include "TempWorkDir.h"
#include "TimeSource.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

class TestCollectorSale : public QObject
{
    Q_OBJECT

    TempWorkDir m_dir;
    QString m_file;
    Retail *m_screen = nullptr;

    QStringList sql(const QString &query) const { return InstalledTill::rows(m_file, query); }

    // "Uplata Isplata" of the sales review, with `step` working the window.
    void cashWindow(const Cashier::Step &step)
    {
        QWidget *review = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->inherits("SalesForShiftForm") && window->isVisible())
                review = window;
        }
        QVERIFY(review);
        Cashier cashier;
        cashier.then("FiscalClosureForm", step);
        Cashier::press(review, "cashInOut");
        QVERIFY(cashier.done());
    }

private slots:
    void initTestCase()
    {
        TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
        m_file = m_dir.filePath("pelkari.sqlite");
        QVERIFY(InstalledTill::install(m_file, "collector", InstalledTill::offline()));
        const QString failed = InstalledTill::start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_screen = qobject_cast<Retail *>(Object::findObject("/gui/form/1retail"));
        QVERIFY(m_screen);
        m_screen->setUserConfirm(false);
        QVERIFY(!Fiscalizer::instance());
    }

    void saleWithoutFiscalDevice()
    {
        QCOMPARE(m_screen->lastError(), QString());
        QCOMPARE(m_screen->form()->documentType->text(), QString::fromUtf8("RAČUN"));
        QVERIFY(InstalledTill::addRows(m_file, InstalledTill::readmeRows));
        TaxModel::instance()->load();
        ItemModel::instance()->load();
        m_screen->form()->searchString->setText("2*1001");
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        m_screen->payCash();
        m_screen->on_printDocument_clicked();
        QCOMPARE(m_screen->lastError(), QString());
        QCOMPARE(sql("SELECT status, type_id, number, COALESCE(fiscal_id, 0) FROM document ORDER BY id;"),
                 (QStringList{"ok|1|1|0", "open|1||0"}));
        QCOMPARE(sql("SELECT item_id, quantity, total FROM document_item;"), QStringList("1|2|3"));
        QCOMPARE(sql("SELECT payment_type_id, price FROM payment;"), QStringList("1|3.0"));
    }

    // The day's cash in and out, with no fiscal period begun before: each
    // is a numbered document of its fixed type, and the period follows.
    // The review's list shows each as soon as its window closes.
    void depositAndWithdrawalWithoutFiscalDevice()
    {
        QAction *review = Cashier::action(Object::findObject("/pos-menu"), "Pregled prodaje");
        QVERIFY(review);
        review->trigger();
        QWidget *reviewWindow = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->inherits("SalesForShiftForm") && window->isVisible())
                reviewWindow = window;
        }
        QVERIFY(reviewWindow);
        // The kinds of the documents the review lists for the chosen day.
        QWidget *list = reviewWindow->findChild<QWidget *>("documentSearchForm");
        QVERIFY(list);
        const QAbstractItemModel *listed = list->findChild<QTableView *>()->model();
        QVERIFY(listed);
        const auto kinds = [listed] {
            QStringList shown;
            for (int row = 0; row < listed->rowCount(); ++row)
                shown << listed->index(row, 1).data().toString();
            return shown;
        };
        QVERIFY(!kinds().contains("DEPOZIT"));
        // The review lists up to now, now excluded: a minute passes before
        // each window closes.
        const auto later = [] { TimeSource::setNow(TimeSource::now().addSecs(60)); };
        bool accepted = false;
        cashWindow([&](QDialog *form) {
            form->findChild<QLineEdit *>("inDeposit")->setText("20");
            Cashier::press(form, "start");
            accepted = form->result() == QDialog::Accepted;
            later();
        });
        QVERIFY(accepted);
        QVERIFY2(kinds().contains("DEPOZIT"), qPrintable(kinds().join(',')));
        cashWindow([&](QDialog *form) {
            form->findChild<QLineEdit *>("inWithdraw")->setText("15");
            Cashier::press(form, "stop");
            accepted = form->result() == QDialog::Accepted;
            later();
        });
        QVERIFY(accepted);
        QVERIFY2(kinds().contains("ISPLATA PROMETA"), qPrintable(kinds().join(',')));
        QCOMPARE(sql("SELECT d.type_id, d.status, d.number, COALESCE(d.fiscal_id, 0), f.amount FROM document d "
                     "JOIN fiscal f ON f.id = d.id ORDER BY d.id;"),
                 (QStringList{"9|ok|1|0|20.0", "10|ok|1|0|15.0"}));
        QCOMPARE(sql("SELECT deposit, withdrawal, closed_at IS NULL FROM fiscal_closure;"), QStringList("20.0|15|1"));
        QCOMPARE(sql("SELECT COUNT(*) FROM fiscal_pending;"), QStringList("0"));
    }

    // The program's own end, while the application still exists: a push
    // still under way is given up before the pool is waited for.
    void cleanupTestCase() { ProgramShutdown::run(); }
};

QTEST_MAIN(TestCollectorSale)
#include "tst_collectorsale.moc"
