// An online installation from start to finish: the start-up finds an empty
// database, the wizard logs in to the central-server stand-in, takes the
// company, store and device it offers and a network receipt printer, the
// scenario runs, and the start-up loads the installation it wrote: the
// printer's port connects, the fiscal components carry the server's
// values, and the main window logs its user in.
#include "Baza.h"
#include "CentralServer.h"
#include "DialogAnswerer.h"
#include "LogCapture.h"
#include "LoginAnswer.h"
#include "LoginPage.h"
#include "MainApp.h"
#include "Object.h"
#include "PrinterConfigPage.h"
#include "Sync.h"
#include "TcpSocket.h"
#include "TempWorkDir.h"
#include "TimeSource.h"
#include "TestEnv.h"
#include "User.h"
#include "VostranaInstaller.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QScopeGuard>
#include <QtTest>

class TestOnlineInstall : public QObject
{
    Q_OBJECT

private slots:
    void montenegrinTill()
    {
        TempWorkDir dir;
        // Midday: the till's morning pull (6 to 10 o'clock) would ask first.
        TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
        const auto resetClock = qScopeGuard([] { TimeSource::setNow(QDateTime()); });
        CentralServer server({"--fixtures", TestEnv::sourceFile("tests/installer/fixtures/install.json")});
        QVERIFY(server.port() > 0);
        QTcpServer printer;
        QVERIFY(printer.listen(QHostAddress::LocalHost));
        Baza::dbType = "QSQLITE";
        Baza::dbName = dir.filePath("till.sqlite");
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());

        int runs = 0;
        MainApp::installerRunner = [&] {
            ++runs;
            VostranaInstaller w;
            QTimer::singleShot(0, &w, [&w, &printer, base] {
                w.findChild<QRadioButton *>("montenegrin")->setChecked(true);
                w.button(QWizard::NextButton)->click();
                auto *login = qobject_cast<LoginPage *>(w.page(VostranaInstaller::Login));
                login->server->setEditText(base);
                login->user->setText("marko");
                login->password->setText("Instal1");
                w.button(QWizard::NextButton)->click();
                w.button(QWizard::NextButton)->click();
                auto *page = qobject_cast<PrinterConfigPage *>(w.page(VostranaInstaller::PrinterConfig));
                page->connection->setCurrentIndex(2);
                page->address->setText(QStringLiteral("127.0.0.1:%1").arg(printer.serverPort()));
                // Not the maker's update service from a test.
                Baza::sqlVariables.insert("Url za nove verzije", "http://127.0.0.1:1/update.php");
                // A question of the script runner would be refused, not waited on.
                DialogAnswerer::instance()->setRejectUnanswered(true);
                w.button(QWizard::FinishButton)->click();
                DialogAnswerer::instance()->setRejectUnanswered(false);
            });
            const bool accepted = w.exec() == QDialog::Accepted;
            // The main window's login comes next.
            LoginAnswer::login("admin", "vretz");
            return accepted;
        };
        LogCapture log;
        MainApp app;
        app.init();
        QVERIFY2(!app.property("error").isValid(), qPrintable(app.property("error").toString()));
        QCOMPARE(runs, 1);

        auto *port = qobject_cast<TcpSocket *>(Object::findObject("/fp-port"));
        QVERIFY(port);
        QCOMPARE(port->address(), QString("127.0.0.1"));
        QCOMPARE(port->port(), int(printer.serverPort()));
        QTRY_VERIFY_WITH_TIMEOUT(printer.hasPendingConnections(), 10000);

        QObject *cipher = Object::findObject("/cipher");
        QVERIFY(cipher);
        QCOMPARE(QString(cipher->metaObject()->className()), QString("OpenSSLCipher"));
        QCOMPARE(cipher->property("password").toString(), QString("Taj'na\\1%41"));
        QObject *efi = Object::findObject("/efi");
        QVERIFY(efi);
        QCOMPARE(QString(efi->metaObject()->className()), QString("VostranaFiscalizer"));
        QCOMPARE(efi->property("company").toString(), QString("02345678"));
        QCOMPARE(efi->property("store").toString(), QString("ab123cd456"));
        QCOMPARE(efi->property("device").toString(), QString("xy987zz123"));
        QCOMPARE(Object::findObject("/fp")->property("textWidth").toString(), QString("48"));
        QCOMPARE(Sync::instance()->url(), base + "/pelkari/efi-sync.php");
        QCOMPARE(Sync::instance()->remoteId(), QString("87"));
        QCOMPARE(User::current()->username(), QString("admin"));
        QCOMPARE(User::current()->id(), 41);
        for (const QString &secret : {"Taj'na", "Taj''na", "Instal1"})
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }
};

QTEST_MAIN(TestOnlineInstall)
#include "tst_onlineinstall.moc"
