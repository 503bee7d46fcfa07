// "Fiskalizacija" in "Pregled prodaje" on an e-fiscal till: a sale the till
// stored closed while the tax service refused it is fiscalized later from
// the review, through the till's own composition (its fiscalizer created
// by class name from the installation's rows, the review opened from its
// menu) and the service imitated on loopback. PELKARI_LATER_TILL names the
// till:
//  - "pos_me" (the default): Montenegro's EFIClient, signing with the
//    till's certificate, and the tax service of efi_service.py, on an
//    SQLite file;
//  - "mysql:pos_me": the same on a database of the test MariaDB;
//  - "pos_rs": Serbia's RSFiscalizer and the sales data controller of
//    sdc_peer.py, on an SQLite file (the Serbian till has no MariaDB
//    installation).
// The sale's later fiscalization is marked while the service is asked, and
// the mark goes with the result; asked again, the review refuses without
// sending; refused by the service, the sale stays as it was and the cashier
// reads why. A window opened beside the till while the service answers (F10
// or the review's "Fiskalizacija") does not hold the sale: it is stored from
// the service's answer while the window is still up; a service that does
// not answer in time leaves F10's sale as one it refused.
#include "Baza.h"
#include "Cashier.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "EfiServiceImitation.h"
#include "FailedJobs.h"
#include "Fiscalizer.h"
#include "InstalledTill.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "PosCore.h"
#include "ProgramShutdown.h"
#include "Retail.h"
#include "RetailForm.h"
#include "SdcImitation.h"
#include "TempWorkDir.h"
#include "TestCertificates.h"
#include "TestEnv.h"
#include "TimeSource.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

class TestLaterFiscalization : public QObject
{
    Q_OBJECT

    const QString m_till = qEnvironmentVariable("PELKARI_LATER_TILL", QStringLiteral("pos_me"));
    const bool m_mysql = m_till.startsWith(QLatin1String("mysql:"));
    const bool m_serbian = m_till.endsWith(QLatin1String("pos_rs"));
    TempWorkDir m_dir;
    QString m_file;
    std::unique_ptr<TestEnv::MysqlDatabase> m_database;
    TestCertificates m_certificates;
    std::unique_ptr<EfiServiceImitation> m_taxService;
    std::unique_ptr<SdcImitation> m_controller;
    // The failed jobs, as the job windows would show them.
    std::unique_ptr<FailedJobs> m_failedJobs;
    Retail *m_screen = nullptr;
    int m_sale = 0;
    // The sale as stored after the till closed it without its result.
    QString m_closed;

    QStringList sql(const QString &query) const { return InstalledTill::rowsOn(m_database.get(), m_file, query); }

    // The invoices the service was sent so far (the till's deposit too).
    int sent() const { return m_serbian ? m_controller->invoices().size() : m_taxService->requestCount(); }

    // The service refuses every invoice from now on, or registers it.
    void serviceRefuses(bool refuses)
    {
        if (m_serbian)
            m_controller->setMode(refuses ? QJsonObject{{"answer", "message"}, {"message", "Neispravan zahtev"}}
                                          : QJsonObject{{"totalCounter", 41}});
        else
            m_taxService->setMode(refuses ? QJsonObject{{"answer", "fault"},
                                                        {"faultstring", QString::fromUtf8("Neispravan zahtjev – ž")}}
                                          : QJsonObject());
    }

    QString refusalText() const
    {
        return m_serbian ? QStringLiteral("Neispravan zahtev") : QString::fromUtf8("Neispravan zahtjev – ž");
    }

    // The fiscalizer's failed jobs since the last look, as their windows
    // show them ("Fiskalizacija dokumenta: " and the reason).
    QStringList failedFiscalizations()
    {
        QStringList failed;
        for (const QString &job : m_failedJobs->all()) {
            if (job.startsWith(QStringLiteral("Fiskalizacija dokumenta: ")))
                failed << job;
        }
        m_failedJobs->clear();
        return failed;
    }

    // A sale's row, its fiscal row and its mark: status, number, fiscal
    // id, signature (IKOF), code (JIKR), fiscal number, whether the row says
    // it is not fiscalized, marks.
    QString stored(int id) const
    {
        return sql(QStringLiteral("SELECT d.status, d.number, COALESCE(d.fiscal_id, 0), COALESCE(f.signature, ''), "
                                  "COALESCE(f.code, ''), COALESCE(f.number, ''), "
                                  "COALESCE(f.error LIKE 'NIJE FISKALIZOVAN%', 0), "
                                  "(SELECT COUNT(*) FROM fiscal_pending) FROM document d LEFT JOIN fiscal f ON "
                                  "f.id = d.id WHERE d.id = %1;")
                       .arg(id))
            .value(0);
    }
    QString stored() const { return stored(m_sale); }

    // The sale as stored is closed and numbered without the service's
    // result, unmarked: on the Montenegrin till signed (its IKOF) with no
    // JIKR, on the Serbian one marked as not fiscalized.
    bool closedWithoutResult(const QString &stored) const
    {
        const QStringList row = stored.split(QLatin1Char('|'));
        return row.size() == 8 && row.at(0) == QLatin1String("ok") && row.at(1).toInt() > 0
               && row.at(2) == QLatin1String("0") && row.at(4).isEmpty() && row.at(7) == QLatin1String("0")
               && (m_serbian ? row.at(3).isEmpty() && row.at(6) == QLatin1String("1") : row.at(3).size() == 32);
    }

    // The sale is stored closed with the service's result (Montenegro: the
    // JIKR; Serbia: the controller's counter as its fiscal id), unmarked.
    bool storedWithResult(int id) const
    {
        const QStringList row = stored(id).split(QLatin1Char('|'));
        return row.value(0) == QLatin1String("ok") && row.value(2) != QLatin1String("0")
               && row.value(7) == QLatin1String("0") && (m_serbian || !row.value(4).isEmpty());
    }

    // A coffee closed by F10 while the service refuses it: numbered,
    // without the service's result.
    int saleWithoutResult()
    {
        serviceRefuses(true);
        m_screen->form()->searchString->setText(QStringLiteral("1001"));
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        m_screen->payCash();
        const int id = m_screen->document()->id();
        m_screen->on_printDocument_clicked();
        serviceRefuses(false);
        failedFiscalizations();
        return id;
    }

    // While the guard lives, the service keeps each answer until the test
    // lets it go, and the program's boxes are left to the test.
    auto answersHeld()
    {
        holdAnswers(true);
        DialogAnswerer::instance()->setRejectUnanswered(false);
        return qScopeGuard([this] {
            DialogAnswerer::instance()->setRejectUnanswered(true);
            holdAnswers(false);
        });
    }

    void holdAnswers(bool hold)
    {
        if (m_serbian) {
            m_controller->setMode(hold ? QJsonObject{{"totalCounter", 41}, {"hold", true}}
                                       : QJsonObject{{"totalCounter", 41}});
        } else {
            m_taxService->setMode(hold ? QJsonObject{{"hold", true}} : QJsonObject());
        }
    }

    void releaseAnswer()
    {
        if (m_serbian)
            m_controller->release();
        else
            m_taxService->release();
    }

    // A step for a box or window left up: once it shows, the service's
    // answer is let go; the step ends (with `then`) once the sale is
    // stored with its result, or after the step's longest wait.
    Cashier::Step upUntilStored(int id, bool *released, const std::function<void(QDialog *)> &then)
    {
        return Cashier::leftUpUntil(
            [this, id, released] {
                if (!*released) {
                    *released = true;
                    releaseAnswer();
                }
                return storedWithResult(id);
            },
            then);
    }

    // "Uplata/Isplata gotovine" opened from "Pregled prodaje" (opened from
    // the menu when it is not up), its window taken by the cashier's next
    // step.
    static void openCashWindow()
    {
        const auto review = [] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->inherits("SalesForShiftForm") && top->isVisible())
                    return top;
            }
            return static_cast<QWidget *>(nullptr);
        };
        QPointer<QWidget> window = review();
        const bool opened = !window;
        if (opened) {
            if (QAction *open = Cashier::action(Object::findObject("/pos-menu"), QStringLiteral("Pregled prodaje")))
                open->trigger();
            window = review();
        }
        QVERIFY(window);
        QMetaObject::invokeMethod(window, "on_cashInOut_clicked");
        if (opened && window)
            window->close();
    }

    // Runs `then` once the service has the next request and holds its
    // answer, from the event loop that waits for it.
    void whenServiceHolds(QTimer *look, const std::function<void()> &then)
    {
        const int before = sent();
        look->setInterval(10);
        connect(look, &QTimer::timeout, this, [this, look, before, then] {
            if (sent() == before)
                return;
            look->stop();
            then();
        });
        look->start();
    }

    // "Fiskalizacija" on the sale in "Pregled prodaje": the review's message,
    // if it showed one, and whether the sale's mark was stored while the
    // service was being asked (looked at whenever the till waited).
    QString fiscalizeFromReview(bool *markedMeanwhile = nullptr)
    {
        int marksSeen = 0;
        QTimer probe;
        probe.setInterval(0);
        connect(&probe, &QTimer::timeout, this, [&marksSeen, this] {
            QSqlQuery marks(Baza::instance()->database());
            marks.prepare(QStringLiteral("SELECT COUNT(*) FROM fiscal_pending WHERE document_id = ?"));
            marks.addBindValue(m_sale);
            if (marks.exec() && marks.next())
                marksSeen = qMax(marksSeen, marks.value(0).toInt());
        });
        const QString told = Cashier::fiscalizeFromReview(m_sale, [&probe](const std::function<void()> &press) {
            probe.start();
            press();
            probe.stop();
        });
        if (markedMeanwhile)
            *markedMeanwhile = marksSeen == 1;
        return told;
    }

private slots:
    // The program's own end, while the application still exists: a push
    // still under way is given up before the pool is waited for.
    void cleanupTestCase() { ProgramShutdown::run(); }

    void initTestCase()
    {
        if (m_mysql)
            REQUIRE_MYSQL();
        // Midday: the till's morning pull (6 to 10 o'clock) would ask first.
        // The program's clock stays there, so no sale is late for the
        // service and no reason is asked.
        TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
        QVariantMap answers = InstalledTill::offline();
        // The item comes without stock rows.
        answers.insert(QStringLiteral("Da li su zalihe obavezne"), QStringLiteral("0"));
        QByteArray rows = InstalledTill::readmeRows;
        if (m_serbian) {
            m_controller.reset(new SdcImitation);
            QVERIFY(m_controller->isRunning());
            answers.insert(QStringLiteral("Adresa za fiskalizaciju"), m_controller->url());
            // The controller's 20 % under the label Ђ.
            rows = "INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 20%', 20, 1026);\n"
                   "INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (1, 1, 1, '1001', "
                   "'Kafa', 1.50, 'kom');\n";
        } else {
            QVERIFY2(m_certificates.make(), qPrintable(m_certificates.error()));
            m_taxService.reset(new EfiServiceImitation(m_certificates.path(QStringLiteral("cert.pem"))));
            QVERIFY2(m_taxService->start(), qPrintable(m_taxService->error()));
            // The till's own certificate, where its installation looks.
            QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("data/fiscal"))));
            QVERIFY(QFile::copy(m_certificates.path(QStringLiteral("protected.p12")),
                                m_dir.filePath(QStringLiteral("data/fiscal/kasa.pfx"))));
            answers.insert(QStringLiteral("Fiskalizator"), QStringLiteral("EFIClient"));
            answers.insert(QStringLiteral("ID Sertifikata"), QStringLiteral("kasa"));
            answers.insert(QStringLiteral("Lozinka sertifikata"), TestCertificates::password());
            answers.insert(QStringLiteral("PIB Preduzeca"), QStringLiteral("02888555"));
            answers.insert(QStringLiteral("Fiskalni kod magacina"), QStringLiteral("bu123bu123"));
            answers.insert(QStringLiteral("Fiskalni kod kase"), QStringLiteral("cr123cr123"));
            answers.insert(QStringLiteral("Fiskalni kod softvera"), QStringLiteral("ss123ss123"));
        }
        if (m_mysql)
            m_database.reset(new TestEnv::MysqlDatabase(QStringLiteral("later")));
        else
            m_file = m_dir.filePath(QStringLiteral("data/pelkari.sqlite"));
        const QString scenario = m_till.mid(m_till.indexOf(QLatin1Char(':')) + 1);
        QVERIFY(InstalledTill::installOn(m_database.get(), m_file, scenario, answers));
        QCOMPARE(sql(QString::fromUtf8(rows)), QStringList());
        // The job centre as the program's start makes it.
        m_failedJobs.reset(new FailedJobs);
        // The service's address, as an installer sets it on the fiscalizer.
        if (!m_serbian)
            QCOMPARE(sql(QStringLiteral("INSERT INTO object_property (object_id, name, value) VALUES (7, "
                                        "'serviceUrl', '%1');")
                             .arg(m_taxService->url())),
                     QStringList());
        const QString error = InstalledTill::start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(Fiscalizer::instance());
        QCOMPARE(QString::fromLatin1(Fiscalizer::instance()->metaObject()->className()),
                 m_serbian ? QStringLiteral("RSFiscalizer") : QStringLiteral("EFIClient"));
        m_screen = qobject_cast<Retail *>(Object::findObject(QStringLiteral("/gui/tab/1h/1retail")));
        QVERIFY(m_screen);
        m_screen->setUserConfirm(false);
        DialogAnswerer::instance()->setRejectUnanswered(true);
        serviceRefuses(false);
        QVERIFY2(PosCore::instance()->startFiscalPeriod(0), qPrintable(PosCore::instance()->lastError()));
    }

    // While the service refuses, F10 closes the sale numbered but without
    // the service's result: on the Montenegrin till signed (its IKOF) with
    // no JIKR, on the Serbian one marked as not fiscalized. Nothing is left
    // marked, and the fiscalizer's job says why.
    void saleClosedWithoutItsResult()
    {
        serviceRefuses(true);
        failedFiscalizations();
        m_screen->form()->searchString->setText(QStringLiteral("1001"));
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        m_screen->payCash();
        m_sale = m_screen->document()->id();
        QVERIFY(m_sale > 0);
        const int before = sent();
        m_screen->on_printDocument_clicked();
        QCOMPARE(sent(), before + 1);
        m_closed = stored();
        QVERIFY2(closedWithoutResult(m_closed), qPrintable(m_closed));
        if (m_serbian)
            QVERIFY2(m_screen->lastError().contains(QStringLiteral("nije fiskalizovan")),
                     qPrintable(m_screen->lastError()));
        const QStringList failed = failedFiscalizations();
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains(refusalText()), qPrintable(failed.first()));
    }

    // The service still refuses: the sale and its fiscal row stay as they
    // were, nothing stays marked, and the cashier reads the service's reason
    // in the fiscalizer's job (on the Serbian till in the review's box too;
    // the Montenegrin invoice signed again counts as fiscalized for the
    // till, and only its job fails).
    void refusedAgainLeavesTheSale()
    {
        QVERIFY(m_sale > 0);
        const int before = sent();
        const QString told = fiscalizeFromReview();
        QCOMPARE(sent(), before + 1);
        const QStringList failed = failedFiscalizations();
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains(refusalText()), qPrintable(failed.first()));
        if (m_serbian)
            QVERIFY2(told.contains(refusalText()), qPrintable(told));
        QCOMPARE(stored(), m_closed);
    }

    // The service answers: the result is stored on the sale (Montenegro:
    // the IKOF the service checked and the JIKR it gave; Serbia: the
    // invoice number and counter the controller signed, as its journal
    // keeps them), the sale was marked while the service was asked, and the
    // mark is gone.
    void fiscalizedFromTheReview()
    {
        QVERIFY(m_sale > 0);
        serviceRefuses(false);
        const int before = sent();
        bool marked = false;
        const QString told = fiscalizeFromReview(&marked);
        QCOMPARE(told, QString());
        QCOMPARE(failedFiscalizations(), QStringList());
        QCOMPARE(sent(), before + 1);
        QVERIFY(marked);
        const QStringList row = stored().split(QLatin1Char('|'));
        QCOMPARE(row.size(), 8);
        QCOMPARE(row.at(0), QStringLiteral("ok"));
        QCOMPARE(row.at(7), QStringLiteral("0"));
        if (m_serbian) {
            // The controller's answer as its journal file keeps it.
            QFile journal(m_dir.filePath(QStringLiteral("data/fiscal/journal/41.json")));
            QVERIFY(journal.open(QIODevice::ReadOnly));
            const QJsonObject reply = QJsonDocument::fromJson(journal.readAll()).object();
            QCOMPARE(row.at(2), QStringLiteral("41"));
            QCOMPARE(row.at(3), reply.value(QStringLiteral("invoiceNumber")).toString());
            QCOMPARE(row.at(5), reply.value(QStringLiteral("invoiceCounter")).toString());
            QVERIFY(!row.at(3).isEmpty() && !row.at(5).isEmpty());
        } else {
            // The IKOF the service checked against the certificate, and the
            // JIKR it gave for it.
            const QJsonObject record = m_taxService->lastRecord();
            QVERIFY2(record.value(QStringLiteral("iic")).toBool(), qPrintable(record.value("iicCheck").toString()));
            QDomDocument request;
            QVERIFY(request.setContent(m_taxService->lastBody(), false));
            const QString iic = request.elementsByTagName(QStringLiteral("Invoice")).at(0).toElement().attribute("IIC");
            QCOMPARE(row.at(2), QString::number(m_sale));
            QCOMPARE(row.at(3), iic);
            QCOMPARE(row.at(4), record.value(QStringLiteral("code")).toString());
            QVERIFY(!row.at(4).isEmpty());
        }
    }

    // Asked again, the review refuses a sale already fiscalized and sends
    // nothing.
    void secondCallRefused()
    {
        QVERIFY(m_sale > 0);
        const QString fiscalized = stored();
        const int before = sent();
        QCOMPARE(fiscalizeFromReview(), QStringLiteral("Dokument je vec fiskalizovan"));
        QCOMPARE(sent(), before);
        QCOMPARE(stored(), fiscalized);
    }

    // A service that does not answer F10 within the fiscalizer's time-out:
    // F10 returns with the sale closed numbered without the service's result
    // (as when it refuses), unmarked, and the cashier reads why.
    void silentServiceLeavesTheSaleWithoutItsResult()
    {
        Fiscalizer *fiscalizer = Fiscalizer::instance();
        const QVariant timeout = fiscalizer->property("timeout");
        QVERIFY(timeout.isValid());
        fiscalizer->setProperty("timeout", 500);
        if (m_serbian)
            m_controller->setMode(QJsonObject{{"totalCounter", 41}, {"answer", "silent"}});
        else
            m_taxService->setMode(QJsonObject{{"answer", "silent"}, {"seconds", 5}});
        const auto restore = qScopeGuard([this, fiscalizer, timeout] {
            fiscalizer->setProperty("timeout", timeout);
            serviceRefuses(false);
        });
        failedFiscalizations();
        m_screen->form()->searchString->setText(QStringLiteral("1001"));
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        m_screen->payCash();
        const int id = m_screen->document()->id();
        const int before = sent();
        m_screen->on_printDocument_clicked();
        QCOMPARE(sent(), before + 1);
        QVERIFY2(closedWithoutResult(stored(id)), qPrintable(stored(id)));
        if (m_serbian)
            QVERIFY2(m_screen->lastError().contains(QStringLiteral("nije fiskalizovan")),
                     qPrintable(m_screen->lastError()));
        const QStringList failed = failedFiscalizations();
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains(QStringLiteral("nije odgovorio u roku od 500 ms")), qPrintable(failed.first()));
    }

    // F10 while the service holds its answer, and "Uplata/Isplata gotovine"
    // opened from "Pregled prodaje" meanwhile and left up: the service's
    // answer, let go once the window shows, stores the sale closed with its
    // result, and frees the sales screen, while the window is still up.
    void cashWindowLeftUpWhileTheServiceAnswersF10()
    {
        m_screen->form()->searchString->setText(QStringLiteral("2*1001"));
        QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        m_screen->payCash();
        const int id = m_screen->document()->id();
        const int before = sent();
        const auto held = answersHeld();
        bool released = false;
        bool storedWhileUp = false;
        bool freeWhileUp = false;
        const Cashier::Step window = upUntilStored(id, &released, [&](QDialog *up) {
            storedWhileUp = storedWithResult(id);
            freeWhileUp = m_screen->isEnabled() && m_screen->document() && m_screen->document()->id() != id;
            up->reject();
        });
        QTimer look;
        whenServiceHolds(&look, [&] {
            Cashier cashier;
            cashier.then(QStringLiteral("FiscalClosureForm"), window);
            openCashWindow();
        });
        m_screen->on_printDocument_clicked();
        look.stop();
        QVERIFY(released);
        QVERIFY2(storedWhileUp, qPrintable(stored(id)));
        QVERIFY(freeWhileUp);
        QCOMPARE(m_screen->lastError(), QString());
        QCOMPARE(failedFiscalizations(), QStringList());
        QCOMPARE(sent(), before + 1);
    }

    // The review's "Fiskalizacija" of a sale closed without its result,
    // while the service holds its answer, and "Uplata/Isplata gotovine"
    // opened from the review meanwhile and left up: the answer, let go once
    // the window shows, stores the sale with its result while the window is
    // still up.
    void cashWindowLeftUpWhileTheServiceAnswersTheReview()
    {
        const int a = saleWithoutResult();
        const int before = sent();
        const auto held = answersHeld();
        bool released = false;
        bool storedWhileUp = false;
        const Cashier::Step window = upUntilStored(a, &released, [&](QDialog *up) {
            storedWhileUp = storedWithResult(a);
            up->reject();
        });
        QTimer look;
        const QString told = Cashier::fromReview(
            a, "on_printReceipt_clicked",
            [&](const std::function<void()> &press) {
                whenServiceHolds(&look, [] { openCashWindow(); });
                press();
                look.stop();
            },
            [&](Cashier &cashier) { cashier.then(QStringLiteral("FiscalClosureForm"), window); });
        QVERIFY(released);
        QCOMPARE(told, QString());
        QVERIFY2(storedWhileUp, qPrintable(stored(a)));
        QCOMPARE(failedFiscalizations(), QStringList());
        QCOMPARE(sent(), before + 1);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLaterFiscalization test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_laterfiscalization.moc"
