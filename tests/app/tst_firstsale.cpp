// The newcomer's path of the README on an offline installation: the
// installer's local kind runs the "pos" scenario with the defaults its
// question offers, a few SQL lines add a tax, an item, a sales document
// type and cash, and after the next start the administrator logs in and
// sells the item on the sales screen.
#include "Baza.h"
#include "DialogAnswerer.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "Retail.h"
#include "RetailForm.h"
#include "TempWorkDir.h"
#include "TimeSource.h"
#include "TestEnv.h"
#include "User.h"
#include "VostranaInstaller.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

// The lines the README gives, as the newcomer pastes them into sqlite3.
const char *const firstItem = R"(
INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21%', 21, 0);
INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (1, 1, 1, '1001', 'Kafa', 1.50, 'kom');
INSERT INTO document_type (id, name, type, customer, stock, item, payment, code, report, fiscal, sync, active)
  VALUES (1, 'Prodaja', 'invoice', 0, 0, 1, 1, 1, 0, 0, 0, 1);
INSERT INTO payment_type (id, name, fiscal_id, `change`) VALUES (1, 'Gotovina', 0, 1);
)";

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
        // no outside server and no serial line.
        Baza::sqlVariables.insert("Url za sinhronizaciju", "http://127.0.0.1:1/sync");
        Baza::sqlVariables.insert("Url za nove verzije", "http://127.0.0.1:1/update.php");
        Baza::sqlVariables.insert("Serijski port za fiskalni stampac", "/dev/pelkari-nema");
        {
            VostranaInstaller w;
            QTimer::singleShot(0, &w, [&w] {
                w.findChild<QRadioButton *>("local")->setChecked(true);
                w.button(QWizard::NextButton)->click();
                w.findChild<QComboBox *>("scenario")->setEditText("pos");
                DialogAnswerer::instance()->answer("SqlVariablesDialog", "ok");
                w.button(QWizard::FinishButton)->click();
            });
            QCOMPARE(w.exec(), int(QDialog::Accepted));
            QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        }
        QCOMPARE(sqlite(file, "SELECT class FROM object WHERE path = '/gui/tab/1h/1retail';"), QStringList("Retail"));

        // The README's lines, then the next start.
        QCOMPARE(sqlite(file, firstItem), QStringList());
        LoginAnswer::login("admin", "vretz");
        MainApp app;
        app.init();
        QVERIFY2(!app.property("error").isValid(), qPrintable(app.property("error").toString()));
        QCOMPARE(User::current()->username(), QString("admin"));
        // The scenario's shift goes on under the user who logged in.
        QCOMPARE(sqlite(file, "SELECT COUNT(*), active_user_id FROM shift;"), QStringList("1\t1"));
        auto *screen = qobject_cast<Retail *>(Object::findObject("/gui/tab/1h/1retail"));
        QVERIFY(screen);

        // The sale: the item's code and Enter, then what F8 (cash) and F10
        // (close and print) run.
        screen->form()->searchString->setText("1001");
        QTest::keyClick(screen->form()->searchString, Qt::Key_Return);
        screen->payCash();
        screen->on_printDocument_clicked();
        // The closed sale, and the next one opened empty.
        QCOMPARE(sqlite(file, "SELECT status, number, user_id FROM document ORDER BY id;"),
                 (QStringList{"ok\t1\t1", "open\t\t"}));
        QCOMPARE(sqlite(file, "SELECT item_id, quantity, price FROM document_item;"), QStringList("1\t1\t1.5"));
        QCOMPARE(sqlite(file, "SELECT payment_type_id, price FROM payment;"), QStringList("1\t1.5"));
    }
};

QTEST_MAIN(TestFirstSale)
#include "tst_firstsale.moc"
