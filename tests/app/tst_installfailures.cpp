// The installer's local kind with a scenario one of whose rows fails: the
// company and the store given the same id, so the store's row cannot go
// in. The rest of the scenario still does: the installer says what failed
// (how many statements, the first error) and does not come back, and the
// administrator logs in to a till that has its users, document and payment
// types and takes a sale.
#include "Baza.h"
#include "Cashier.h"
#include "InstalledTill.h"
#include "ItemModel.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "ProgramShutdown.h"
#include "Retail.h"
#include "RetailForm.h"
#include "SqlScript.h"
#include "TaxModel.h"
#include "TempWorkDir.h"
#include "TimeSource.h"
#include "User.h"
#include "VostranaInstaller.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class TestInstallFailures : public QObject
{
    Q_OBJECT

    TempWorkDir m_dir;

private slots:
    void failingRowLeavesAUsableTill()
    {
        // Midday: the till's morning pull (6 to 10 o'clock) would ask first.
        TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
        QDir().mkpath("data");
        const QString file = m_dir.filePath("data/pelkari.sqlite");
        Baza::dbType = "QSQLITE";
        Baza::dbName = file;
        // Every question answered as offered, off the outside servers, and
        // the store under the company's id.
        for (const SqlScript::Variable &v : SqlScript::variables(InstalledTill::scriptText("QSQLITE", "pos")))
            Baza::sqlVariables.insert(v.label, v.defaultValue);
        const QVariantMap offline = InstalledTill::offline();
        for (auto it = offline.cbegin(); it != offline.cend(); ++it)
            Baza::sqlVariables.insert(it.key(), it.value());
        Baza::sqlVariables.insert("ID Preduzeca", "1");
        Baza::sqlVariables.insert("ID Magacina", "1");

        int runs = 0;
        QString said;
        QString firstError;
        MainApp::installerRunner = [&] {
            ++runs;
            VostranaInstaller w;
            QTimer::singleShot(0, &w, [&] {
                w.findChild<QRadioButton *>("local")->setChecked(true);
                w.button(QWizard::NextButton)->click();
                w.findChild<QComboBox *>("scenario")->setEditText("pos");
                // The scenario runs as the wizard closes, and says what failed.
                Cashier cashier;
                cashier.then("installationFailures", [&firstError](QDialog *box) {
                    firstError = qobject_cast<QMessageBox *>(box)->informativeText();
                    Cashier::press(box, "OK");
                });
                w.button(QWizard::FinishButton)->click();
                said = cashier.boxText("installationFailures");
            });
            const bool installed = w.exec() == QDialog::Accepted;
            LoginAnswer::login("admin", "vretz");
            return installed;
        };
        auto *app = new MainApp;
        app->init();
        MainApp::installerRunner = nullptr;
        QVERIFY2(!app->property("error").isValid(), qPrintable(app->property("error").toString()));
        QCOMPARE(runs, 1);
        QVERIFY2(said.contains("pos") && said.contains("Neuspjelih upita: 1."), qPrintable(said));
        QVERIFY2(firstError.contains("subject.id"), qPrintable(firstError));

        // Only the store's row is missing.
        QCOMPARE(InstalledTill::rows(file, "SELECT id, type FROM subject;"), QStringList("1|company"));
        QCOMPARE(InstalledTill::rows(file, "SELECT username FROM user;"), QStringList("admin"));
        QCOMPARE(InstalledTill::rows(file, "SELECT COUNT(*) FROM document_type;"), QStringList("18"));
        QCOMPARE(InstalledTill::rows(file, "SELECT name FROM payment_type WHERE id = 1;"), QStringList("Gotovina"));
        QCOMPARE(User::current()->username(), QString("admin"));

        // A sale: the item of the README scanned and paid in cash.
        auto *screen = qobject_cast<Retail *>(Object::findObject("/gui/tab/1h/1retail"));
        QVERIFY(screen);
        screen->setUserConfirm(false);
        QCOMPARE(screen->form()->documentType->text(), QString::fromUtf8("RAČUN"));
        QVERIFY(InstalledTill::addRows(file, InstalledTill::readmeRows));
        TaxModel::instance()->load();
        ItemModel::instance()->load();
        screen->form()->searchString->setText("1001");
        QTest::keyClick(screen->form()->searchString, Qt::Key_Return);
        QCOMPARE(screen->lastError(), QString());
        screen->payCash();
        QCOMPARE(screen->lastError(), QString());
        QVERIFY(screen->form()->printDocument->isEnabled());
        QCOMPARE(InstalledTill::rows(file, "SELECT item_id, quantity, price FROM document_item;"), QStringList("1|1|1.5"));
    }

    // The program's own end, while the application still exists: a push
    // still under way is given up before the pool is waited for.
    void cleanupTestCase() { ProgramShutdown::run(); }
};

QTEST_MAIN(TestInstallFailures)
#include "tst_installfailures.moc"
