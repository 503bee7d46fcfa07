// The newcomer's path of the README on an offline installation: the first
// start runs the installer's local kind with the "pos" scenario and the
// defaults its question offers, the administrator logs in and finds a till
// without document types; a few SQL lines add a tax, an item, a sales
// document type and cash, and once the program reads them the document
// opened at the first start sells the item as a typed sale.
#include "Baza.h"
#include "DialogAnswerer.h"
#include "DocumentTypeModel.h"
#include "InstalledTill.h"
#include "ItemModel.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "PaymentTypeModel.h"
#include "Retail.h"
#include "RetailForm.h"
#include "TempWorkDir.h"
#include "TaxModel.h"
#include "TimeSource.h"
#include "TestEnv.h"
#include "User.h"
#include "VostranaInstaller.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

namespace {

QStringList sqlite(const QString &file, const QString &sql)
{
    int code = -1;
    const QByteArray out = TestEnv::run("sqlite3", {"-separator", "\t", file}, sql.toUtf8(), &code);
    return code == 0 ? QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts) : QStringList{"sqlite3 failed"};
}

} // namespace

class TestFirstSale : public QObject
{
    Q_OBJECT

private slots:
    void offlineInstallationSells()
    {
        TempWorkDir dir;
        // Midday: the till's morning pull (6 to 10 o'clock) would ask first.
        TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
        const auto resetClock = qScopeGuard([] { TimeSource::setNow(QDateTime()); });
        QDir().mkpath("data");
        const QString file = dir.filePath("data/pelkari.sqlite");
        Baza::dbType = "QSQLITE";
        Baza::dbName = file;

        // First start: the installer's local kind with the scenario "pos";
        // its question is confirmed as offered, except that a test reaches
        // no outside server and no serial line. Then the login.
        Baza::sqlVariables.insert("Url za sinhronizaciju", "http://127.0.0.1:1/sync");
        Baza::sqlVariables.insert("Url za nove verzije", "http://127.0.0.1:1/update.php");
        Baza::sqlVariables.insert("Serijski port za fiskalni stampac", "/dev/pelkari-nema");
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
        const auto noInstaller = qScopeGuard([] { MainApp::installerRunner = nullptr; });
        MainApp app;
        app.init();
        QVERIFY2(!app.property("error").isValid(), qPrintable(app.property("error").toString()));
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QCOMPARE(sqlite(file, "SELECT class FROM object WHERE path = '/gui/tab/1h/1retail';"), QStringList("Retail"));
        QCOMPARE(User::current()->username(), QString("admin"));
        // The scenario's shift goes on under the user who logged in.
        QCOMPARE(sqlite(file, "SELECT COUNT(*), active_user_id FROM shift;"), QStringList("1\t1"));
        auto *screen = qobject_cast<Retail *>(Object::findObject("/gui/tab/1h/1retail"));
        QVERIFY(screen);

        // A till without document types says so and sells nothing.
        QVERIFY2(screen->lastError().contains("Nije definisana nijedna vrsta dokumenta"), qPrintable(screen->lastError()));
        QVERIFY(!screen->form()->printDocument->isEnabled());
        QCOMPARE(sqlite(file, "SELECT status, IFNULL(type_id, 'NULL') FROM document;"), QStringList("open\tNULL"));

        // The README's lines. The program reads them at its next start; here
        // the running one reads the same tables again, which is what reaches
        // the document the screen is on.
        QCOMPARE(sqlite(file, InstalledTill::readmeRows), QStringList());
        TaxModel::instance()->load();
        ItemModel::instance()->load();
        PaymentTypeModel::instance()->load();
        DocumentTypeModel::instance()->load();
        QCOMPARE(screen->lastError(), QString());
        QCOMPARE(screen->form()->documentType->text(), QString("Prodaja"));

        // The sale: the item's code and Enter, then what F8 (cash) and F10
        // (close and print) run.
        screen->form()->searchString->setText("1001");
        QTest::keyClick(screen->form()->searchString, Qt::Key_Return);
        screen->payCash();
        QVERIFY(screen->form()->printDocument->isEnabled());
        screen->on_printDocument_clicked();
        // The closed sale is the document opened at the first start, now a
        // typed and numbered sale; the next one is opened empty and typed.
        const QString year = QString::number(QDate::currentDate().year());
        QCOMPARE(sqlite(file, "SELECT status, type_id, number, user_id, code LIKE '%.1." + year
                                  + ".1' FROM document ORDER BY id;"),
                 (QStringList{"ok\t1\t1\t1\t1", "open\t1\t\t\t"}));
        QCOMPARE(sqlite(file, "SELECT item_id, quantity, price, total FROM document_item;"), QStringList("1\t1\t1.5\t1.5"));
        QCOMPARE(sqlite(file, "SELECT payment_type_id, price FROM payment;"), QStringList("1\t1.5"));
    }
};

QTEST_MAIN(TestFirstSale)
#include "tst_firstsale.moc"
