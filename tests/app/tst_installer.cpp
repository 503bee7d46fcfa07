#include "Baza.h"
#include "DialogAnswerer.h"
#include "IntroPage.h"
#include "MainApp.h"
#include "OfflinePage.h"
#include "TempWorkDir.h"
#include "Timer.h"
#include "VostranaInstaller.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSettings>
#include <QtTest>

class TestInstaller : public QObject
{
    Q_OBJECT

    // Drives a shown wizard through the local kind with the given scenario.
    static void driveLocal(VostranaInstaller *w, const QString &scenario, bool cancel)
    {
        QTimer::singleShot(0, w, [w, scenario, cancel] {
            if (cancel) {
                w->button(QWizard::CancelButton)->click();
                return;
            }
            w->findChild<QRadioButton *>("local")->setChecked(true);
            w->button(QWizard::NextButton)->click();
            auto *combo = w->findChild<QComboBox *>("scenario");
            combo->setEditText(scenario);
            w->button(QWizard::FinishButton)->click();
        });
    }

private slots:
    void pages()
    {
        TempWorkDir dir;
        VostranaInstaller w;
        w.show();
        QCOMPARE(w.currentId(), int(VostranaInstaller::Intro));
        // No kind chosen: Next stays on the page and writes nothing.
        w.button(QWizard::NextButton)->click();
        QCOMPARE(w.currentId(), int(VostranaInstaller::Intro));
        QVERIFY(!QFile::exists("data/settings.ini"));

        w.findChild<QRadioButton *>("local")->setChecked(true);
        w.button(QWizard::NextButton)->click();
        QCOMPARE(w.currentId(), int(VostranaInstaller::Offline));
        QCOMPARE(w.property("country").toString(), QString("me"));
        QCOMPARE(QSettings("data/settings.ini", QSettings::IniFormat).value("application/locale").toString(), QString("sr-Latn-ME"));
        auto *combo = w.findChild<QComboBox *>("scenario");
        QCOMPARE(combo->currentText(), QString("pos_rs"));
        QVERIFY(combo->isEditable());
        QCOMPARE(w.button(QWizard::FinishButton)->text(), QString("Potvrdi"));
        // Typed names stay as typed, though longer names begin with them.
        QApplication::setActiveWindow(&w);
        combo->lineEdit()->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), "pos");
        QCOMPARE(combo->currentText(), QString("pos"));
    }

    // A scenario without a script is named in a message and the wizard stays
    // on the page; only an existing one gets through.
    void missingScenarioIsNamed()
    {
        Q_INIT_RESOURCE(installer_scenario);
        TempWorkDir dir;
        Baza::dbType = "QSQLITE";
        VostranaInstaller w;
        w.show();
        w.findChild<QRadioButton *>("local")->setChecked(true);
        w.button(QWizard::NextButton)->click();
        QCOMPARE(w.currentId(), int(VostranaInstaller::Offline));
        auto *combo = w.findChild<QComboBox *>("scenario");

        const QList<QPair<QString, QString>> cases = {{"nema_ga, tstinstall", "\"nema_ga\""}, {"  ", "(prazan naziv)"}};
        for (const auto &c : cases) {
            combo->setEditText(c.first);
            DialogAnswerer::instance()->answer("missingScenario", "Ok");
            QString shown;
            // Posted before the box opens, so it runs first inside its loop.
            QTimer::singleShot(0, &w, [&shown] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    shown = box->text();
            });
            w.button(QWizard::FinishButton)->click();
            QCOMPARE(DialogAnswerer::instance()->pending(), 0);
            QVERIFY2(shown.contains(c.second) && shown.contains("QSQLITE"), qPrintable(shown));
            QVERIFY(w.isVisible());
            QCOMPARE(w.currentId(), int(VostranaInstaller::Offline));
        }
        QCOMPARE(OfflinePage::missingScripts("nema_ga, tstinstall"), QStringList{"nema_ga"});
        QCOMPARE(OfflinePage::missingScripts(" tstinstall "), QStringList());

        // Only the page is under test: no script runs on accepting.
        disconnect(&w, &QWizard::accepted, &w, &VostranaInstaller::install);
        bool accepted = false;
        connect(&w, &QDialog::accepted, this, [&accepted] { accepted = true; });
        combo->setEditText("tstinstall");
        w.button(QWizard::FinishButton)->click();
        QVERIFY(accepted);
        QCOMPARE(w.property("scenario").toString(), QString("tstinstall"));
    }

    void acceptedInstallationLoadsWithoutRestart()
    {
        Q_INIT_RESOURCE(installer_scenario);
        TempWorkDir dir;
        Baza::dbType = "QSQLITE";
        Baza::dbName = dir.filePath("install.sqlite");
        Object::registerClass(&Timer::staticMetaObject);

        int runs = 0;
        MainApp::installerRunner = [&runs] {
            ++runs;
            VostranaInstaller w;
            // First a scenario with no active component, then the real one.
            driveLocal(&w, runs == 1 ? QStringLiteral("tstinactive") : QStringLiteral("tstinstall"), false);
            return w.exec() == QDialog::Accepted;
        };
        MainApp app;
        app.init();
        QVERIFY2(!app.property("error").isValid(), qPrintable(app.property("error").toString()));
        QCOMPARE(runs, 2); // nothing active was created, so the wizard came back
        auto *timer = qobject_cast<Timer *>(Object::findObject("/tick"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 1500);
        QCOMPARE(Object::findObject("/"), &app);
        QCOMPARE(Object::findObject("/db"), Baza::instance());
    }
};

QTEST_MAIN(TestInstaller)
#include "tst_installer.moc"
