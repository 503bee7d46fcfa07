// A sale whose fiscal receipt the printer prints but never confirms closing
// belongs to the printer until the printer answers. The till is the "pos"
// installation on an SQLite file; its FP700 on "/fp-port" is the imitated
// Datecs device of this process, behind a pty pair, silent on the close.
// Each run is the program started anew (this test run again), so that a
// restart while the sale waits is a real one:
//  - the run that sells: F10 on a silent printer leaves the sale waiting,
//    read-only and listed, the screen goes on with a new sale, the
//    new-document button stores nothing of the waiting sale, and a
//    document that never reaches the printer closes without waiting;
//  - a restart while the printer stays silent: the main window shows at
//    once and the screen says what the start waits for; the waiting sale
//    is read-only (no typed line, no "Poništi", no deleted payment), and
//    "Fiskalizacija" in "Pregled prodaje" and F10 ask the printer;
//  - a restart once the printer answers: the held receipt is closed for
//    the sale, which is counted once in the day's period;
//  - a sale closed or deleted by another program while the till was
//    stopped, or while the restarted till asks the printer about it, is not
//    written at the restart: its receipt is told as on no document, and
//    the till sells on.
#include "AppResources.h"
#include "Baza.h"
#include "Cashier.h"
#include "DatecsImitator.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "DocumentItemModel.h"
#include "DocumentSearchForm.h"
#include "InstalledTill.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "OpenDocumentModel.h"
#include "PaymentsForm.h"
#include "PosCore.h"
#include "Retail.h"
#include "RetailForm.h"
#include "ScreenNotices.h"
#include "SerialFixture.h"
#include "SerialPort.h"
#include "TempWorkDir.h"
#include "TimeSource.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char *const childMode = "PELKARI_WAITING_CHILD";
const char *const childFile = "PELKARI_WAITING_FILE";
const char *const childStart = "PELKARI_WAITING_START";

// One line of the run's report: a key and a value on one line.
void report(const char *key, const QString &value)
{
    std::fprintf(stdout, "%s %s\n", key, qPrintable(QString(value).replace(QLatin1Char('\n'), QLatin1String(" / "))));
    std::fflush(stdout);
}

QString storedValue(const QString &sql)
{
    QSqlQuery query(Baza::instance()->database());
    if (!query.exec(sql) || !query.next())
        return QStringLiteral("failed: ") + query.lastError().text();
    return query.value(0).toString();
}

Retail *salesScreen()
{
    return qobject_cast<Retail *>(Object::findObject(QStringLiteral("/gui/tab/1h/1retail")));
}

int waitingSale()
{
    return storedValue(QStringLiteral("SELECT COALESCE(MAX(document_id), 0) FROM fiscal_pending")).toInt();
}

void scan(Retail *screen, const QString &code)
{
    screen->form()->searchString->setText(code);
    QTest::keyClick(screen->form()->searchString, Qt::Key_Return);
}

int runFor(const QString &mode);

// The run ends as a stopped program does: nothing is closed or written at
// exit, once the pool's jobs (a push to the unreachable server) are done.
int runChild(const QString &mode)
{
    const int code = runFor(mode);
    QThreadPool::globalInstance()->waitForDone(30000);
    std::fflush(stdout);
    std::_Exit(code);
}

int runFor(const QString &mode)
{
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = qEnvironmentVariable(childFile);
    QDateTime now = QDateTime::fromString(qEnvironmentVariable(childStart), Qt::ISODate);
    TimeSource::setNow(now);
    initAppResources();
    QLocale::setDefault(QLocale(QStringLiteral("sr_Latn_ME")));
    // The device's reply deadlines run on the program's clock, which moves
    // on fast, so that a silent device is given up on soon.
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&now] {
        now = now.addSecs(1);
        TimeSource::setNow(now);
    });
    clock.start(20);
    DialogAnswerer::instance()->setRejectUnanswered(true);

    // What the start-up's check of the waiting sales tells the screen, and
    // whether the main window was up when it began.
    QStringList notices;
    bool windowFirst = false;
    QObject *window = nullptr;
    const auto watch = [&] {
        window = Object::findObject(QStringLiteral("/gui"));
        QObject::connect(PosCore::instance(), &PosCore::settling, [&](const QString &notice) {
            if (notices.isEmpty())
                windowFirst = window && window->isWidgetType() && static_cast<QWidget *>(window)->isVisible();
            notices << notice;
        });
    };
    const QString error = InstalledTill::start();
    Retail *screen = salesScreen();
    if (!error.isEmpty() || !screen || !PosCore::instance()) {
        report("FAILED", error);
        return 3;
    }
    screen->setUserConfirm(false);
    watch();
    const int waiting = waitingSale();

    if (mode == QLatin1String("sell")) {
        report("DAY", PosCore::instance()->startFiscalPeriod(0) ? QStringLiteral("ok") : PosCore::instance()->lastError());
        scan(screen, QStringLiteral("1001"));
        screen->payCash();
        const int sale = screen->document()->id();
        screen->on_printDocument_clicked();
        report("SALE", QString::number(sale));
        report("TOLD", screen->lastError());
        report("WAITING", QString::number(waitingSale()));
        report("NEXT", QString::number(screen->document() ? screen->document()->id() : 0));
        // The waiting sale, chosen from the list: read-only, and the
        // new-document button stores nothing of it.
        report("PICKED", Cashier::pickOpenDocument(screen, sale) ? QStringLiteral("1") : QStringLiteral("0"));
        report("PICKED_READONLY", screen->readOnly() ? QStringLiteral("1") : QStringLiteral("0"));
        screen->on_insert_clicked();
        report("AFTER_NEW", storedValue(QStringLiteral("SELECT status FROM document WHERE id = %1").arg(sale)));
        // A type that never reaches the printer closes without waiting.
        screen->changeDocumentType(5);
        scan(screen, QStringLiteral("3*1001"));
        const int inventory = screen->document()->id();
        screen->on_printDocument_clicked();
        report("INVENTORY", storedValue(QStringLiteral("SELECT status || '|' || COALESCE(number, 0) FROM document "
                                                       "WHERE id = %1")
                                            .arg(inventory)));
        report("INVENTORY_TOLD", screen->lastError());
        return 0;
    }

    // The next sale, closed at once, and what it was told and stored.
    const auto sellNext = [&] {
        scan(screen, QStringLiteral("1001"));
        screen->payCash();
        const int sale = screen->document()->id();
        screen->on_printDocument_clicked();
        report("NEXT_TOLD", screen->lastError());
        report("NEXT_STORED", storedValue(QStringLiteral("SELECT status || '|' || COALESCE(fiscal_id, 0) FROM document "
                                                         "WHERE id = %1")
                                              .arg(sale)));
    };
    if (mode == QLatin1String("sellnew")) {
        // Nothing waits that this till knows of: the next sale at once.
        sellNext();
        return 0;
    }

    // A restart: the check of the waiting sale runs once the window shows.
    QTest::qWaitFor([&] { return notices.size() >= 2; }, 120000);
    report("NOTICES", QString::number(notices.size()));
    report("WINDOW_FIRST", windowFirst ? QStringLiteral("1") : QStringLiteral("0"));
    report("CHECKING", notices.value(0));
    report("FOUND", notices.value(1));
    report("SCREEN_TOLD", screen->lastError());
    // The status bar, seen on every page of the window, keeps what waits.
    // What waits, or what the check settled (those sales are done).
    QString status;
    for (const auto &notice : ScreenNotices::standing()) {
        if (notice.first == QLatin1String("Prodaje u toku fiskalizacije")
            || notice.first == QString::fromUtf8("Prodaje razriješene pri pokretanju"))
            status = notice.first + QStringLiteral(": ") + notice.second;
    }
    report("STATUS_BAR", status);
    // Told as something done, or as what waits: the flag of whichever of
    // the two lines stands, so that a waiting sale told as done shows.
    const bool toldDone = ScreenNotices::isSuccess(QStringLiteral("Prodaje u toku fiskalizacije"))
                          || ScreenNotices::isSuccess(QString::fromUtf8("Prodaje razriješene pri pokretanju"));
    report("STATUS_DONE", toldDone ? QStringLiteral("1") : QStringLiteral("0"));
    // The window's two lines: what was done (green), and what failed or
    // waits (red).
    QLabel *done = window ? window->findChild<QLabel *>(QStringLiteral("statusDone")) : nullptr;
    report("STATUS_DONE_LINE", done ? done->text() : QStringLiteral("no status bar"));
    QLabel *failing = window ? window->findChild<QLabel *>(QStringLiteral("statusMessage")) : nullptr;
    report("STATUS_FAILED_LINE", failing ? failing->text() : QStringLiteral("no status bar"));
    if (mode == QLatin1String("silent")) {
        report("PICKED", Cashier::pickOpenDocument(screen, waiting) ? QStringLiteral("1") : QStringLiteral("0"));
        report("PICKED_READONLY", screen->readOnly() ? QStringLiteral("1") : QStringLiteral("0"));
        scan(screen, QStringLiteral("1001"));
        report("TYPED_TOLD", screen->lastError());
        screen->on_clear_clicked();
        report("CLEARED_TOLD", screen->lastError());
        auto *payments = screen->form()->paymentsForm;
        if (auto *table = payments->findChild<QTableView *>())
            table->selectRow(0);
        QMetaObject::invokeMethod(payments, "deleteSelected", Qt::DirectConnection);
        report("PAYMENT_TOLD", screen->lastError());
        report("REVIEW_TOLD", Cashier::fiscalizeFromReview(waiting));
        screen->on_printDocument_clicked();
        report("F10_TOLD", screen->lastError());
    }
    if (mode == QLatin1String("sellon")) {
        // The till sells on at once.
        sellNext();
    }
    report("STORED", storedValue(QStringLiteral("SELECT d.status || '|' || COALESCE(d.fiscal_id, 0) || '|' || "
                                                "(SELECT COUNT(*) FROM document_item i WHERE i.document_id = d.id) || "
                                                "'|' || (SELECT COUNT(*) FROM payment p WHERE p.document_id = d.id) "
                                                "|| '|' || (SELECT COUNT(*) FROM fiscal_pending) FROM document d "
                                                "WHERE d.id = %1")
                                     .arg(waiting)));
    return 0;
}

struct Run
{
    int code = -1;
    QMap<QString, QString> found;
    QString out;
};

} // namespace

class TestWaitingSale : public QObject
{
    Q_OBJECT

    TempWorkDir m_dir;
    QString m_file;
    QDateTime m_start;
    DatecsImitator m_device;
    int m_runs = 0;

    QStringList sql(const QString &query) const { return InstalledTill::rows(m_file, query); }

    // The program started anew on the file, its printer behind a fresh pty
    // pair (a closed pty ends the pair); the device stays this process's.
    Run runProgram(const QString &mode)
    {
        Run run;
        PtyPair pty;
        if (!pty.isValid())
            return run;
        SerialPort line;
        line.setAddress(pty.b());
        line.setBaudRate(115200);
        line.start();
        if (!line.isOpen())
            return run;
        connect(&line, &SerialPort::received, &m_device, &DatecsImitator::write);
        connect(&m_device, &DatecsImitator::received, &line, &SerialPort::write);
        m_device.newLink();
        if (!InstalledTill::addRows(m_file, QStringLiteral("UPDATE object_property SET value = '%1' WHERE name = "
                                                           "'address' AND object_id = (SELECT id FROM object WHERE "
                                                           "path = '/fp-port');")
                                                 .arg(pty.a())
                                                 .toUtf8()))
            return run;
        const QString folder = m_dir.filePath(QStringLiteral("run%1").arg(++m_runs));
        QDir().mkpath(folder);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(childMode), mode);
        environment.insert(QLatin1String(childFile), m_file);
        // Each start a little later in the day than the last one ended.
        m_start = m_start.addSecs(3600);
        environment.insert(QLatin1String(childStart), m_start.toString(Qt::ISODate));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder);
        program.start(QCoreApplication::applicationFilePath(), QStringList());
        const bool ended = QTest::qWaitFor([&program] { return program.state() == QProcess::NotRunning; }, 240000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        run.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        run.out = QString::fromUtf8(program.readAllStandardOutput());
        for (const QString &row : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            run.found.insert(row.section(QLatin1Char(' '), 0, 0), row.section(QLatin1Char(' '), 1));
        // The run's report, to read beside a failure.
        for (auto it = run.found.constBegin(); it != run.found.constEnd(); ++it)
            qInfo().noquote() << mode << it.key() << it.value();
        if (run.code != 0)
            qWarning().noquote() << run.out << QString::fromUtf8(program.readAllStandardError().right(6000));
        line.close();
        return run;
    }

private slots:
    void initTestCase()
    {
        m_start = QDateTime(QDate::currentDate(), QTime(7, 0));
        QDir().mkpath(m_dir.filePath("data"));
        m_file = m_dir.filePath("data/pelkari.sqlite");
        QVERIFY(InstalledTill::install(m_file, QStringLiteral("pos"), InstalledTill::offline()));
        QVERIFY(InstalledTill::addRows(m_file, InstalledTill::readmeRows));
        Baza::closeAllConnections();
    }

    void saleWaitsForItsPrinter()
    {
        // The printer prints the receipt, takes its payment and never
        // confirms the close; nor the settlement's closes after it.
        for (int i = 0; i < 60; ++i)
            m_device.script('8', DatecsImitator::Silence);
        const Run sold = runProgram(QStringLiteral("sell"));
        QVERIFY2(sold.code == 0, qPrintable(sold.out));
        QCOMPARE(sold.found.value("DAY"), QStringLiteral("ok"));
        const QString sale = sold.found.value("SALE");
        QVERIFY2(sold.found.value("TOLD").contains(QString::fromUtf8("čeka provjeru")), qPrintable(sold.out));
        QCOMPARE(sold.found.value("WAITING"), sale);
        // The screen goes on with a new sale; the waiting one is listed,
        // read-only, and the new-document button stored nothing of it.
        QVERIFY(sold.found.value("NEXT").toInt() > 0 && sold.found.value("NEXT") != sale);
        QCOMPARE(sold.found.value("PICKED"), QStringLiteral("1"));
        QCOMPARE(sold.found.value("PICKED_READONLY"), QStringLiteral("1"));
        QCOMPARE(sold.found.value("AFTER_NEW"), QStringLiteral("open"));
        // The inventory reached no printer and did not wait for it.
        QVERIFY2(sold.found.value("INVENTORY").startsWith(QStringLiteral("ok|")), qPrintable(sold.out));
        QVERIFY2(!sold.found.value("INVENTORY_TOLD").contains(QString::fromUtf8("nisu razriješene")),
                 qPrintable(sold.out));
        QVERIFY(m_device.fiscalOpen);
        QCOMPARE(m_device.receiptPaid, m_device.receiptTotal);
        const int receipts = m_device.journal.size();
        QCOMPARE(sql("SELECT status, COALESCE(fiscal_id, 0), (SELECT COUNT(*) FROM fiscal_pending) FROM document "
                     "WHERE id = " + sale + ";"),
                 QStringList("open|0|1"));

        // Started again while the printer stays silent.
        const int closes = m_device.requestsOf('8').size();
        const Run silent = runProgram(QStringLiteral("silent"));
        QVERIFY2(silent.code == 0, qPrintable(silent.out));
        QCOMPARE(silent.found.value("NOTICES"), QStringLiteral("2"));
        QCOMPARE(silent.found.value("WINDOW_FIRST"), QStringLiteral("1"));
        QVERIFY2(silent.found.value("CHECKING").contains(QString::fromUtf8("čeka se odgovor fiskalnog uređaja")),
                 qPrintable(silent.out));
        QVERIFY2(silent.found.value("FOUND").contains(QString::fromUtf8("dokument ") + sale + " čeka provjeru"),
                 qPrintable(silent.out));
        QCOMPARE(silent.found.value("SCREEN_TOLD"), silent.found.value("FOUND"));
        QCOMPARE(silent.found.value("STATUS_BAR"), QStringLiteral("Prodaje u toku fiskalizacije: ") + silent.found.value("FOUND"));
        // What waits is not told as done: neither flagged so, nor on the
        // window's green line; it stands on the red one.
        QCOMPARE(silent.found.value("STATUS_DONE"), QStringLiteral("0"));
        QVERIFY2(!silent.found.value("STATUS_DONE_LINE").contains(QStringLiteral("Prodaje u toku fiskalizacije")),
                 qPrintable(silent.out));
        QVERIFY2(silent.found.value("STATUS_FAILED_LINE").contains(silent.found.value("STATUS_BAR")),
                 qPrintable(silent.out));
        QCOMPARE(silent.found.value("PICKED"), QStringLiteral("1"));
        QCOMPARE(silent.found.value("PICKED_READONLY"), QStringLiteral("1"));
        const QString readOnly = QString::fromUtf8("Dokument ") + sale + " čeka odgovor fiskalnog uređaja";
        for (const char *key : {"TYPED_TOLD", "CLEARED_TOLD", "PAYMENT_TOLD"})
            QVERIFY2(silent.found.value(key).startsWith(readOnly), qPrintable(silent.out));
        // "Fiskalizacija" and F10 ask the printer, which still says nothing.
        QVERIFY2(silent.found.value("REVIEW_TOLD").contains(QString::fromUtf8("čeka provjeru")), qPrintable(silent.out));
        QVERIFY2(silent.found.value("F10_TOLD").contains(QString::fromUtf8("čeka provjeru")), qPrintable(silent.out));
        // The start, the review and F10 each asked it to close the receipt.
        QVERIFY2(m_device.requestsOf('8').size() >= closes + 3, qPrintable(m_device.codes()));
        QCOMPARE(silent.found.value("STORED"), QStringLiteral("open|0|1|1|1"));
        QCOMPARE(m_device.journal.size(), receipts);
        QVERIFY(m_device.fiscalOpen);

        // Started again once the printer answers: the held receipt is the
        // sale's, and the day's period counts the sale once.
        m_device.clearScript();
        const Run answered = runProgram(QStringLiteral("answered"));
        QVERIFY2(answered.code == 0, qPrintable(answered.out));
        QCOMPARE(answered.found.value("NOTICES"), QStringLiteral("2"));
        // The screen says what the check found: the sale has its receipt.
        QVERIFY2(answered.found.value("FOUND").contains(QString::fromUtf8("zaključen nakon provjere uređaja, fiskalni "
                                                                          "račun 1001")),
                 qPrintable(answered.out));
        QCOMPARE(answered.found.value("SCREEN_TOLD"), answered.found.value("FOUND"));
        // The status bar says it too, in short, as something done, not as
        // a failure, and not as a sale still under way.
        QVERIFY2(QRegularExpression(QString::fromUtf8("^Prodaje razriješene pri pokretanju: dokument \\S+ \\(fiskalni "
                                                      "račun 1001\\)$"))
                     .match(answered.found.value("STATUS_BAR"))
                     .hasMatch(),
                 qPrintable(answered.out));
        QCOMPARE(answered.found.value("STATUS_DONE"), QStringLiteral("1"));
        QVERIFY2(answered.found.value("STATUS_DONE_LINE").endsWith(answered.found.value("STATUS_BAR")),
                 qPrintable(answered.out));
        QCOMPARE(answered.found.value("STORED"), QStringLiteral("ok|1001|1|1|0"));
        QVERIFY(!m_device.fiscalOpen);
        QCOMPARE(m_device.journal.size(), receipts + 1);
        QVERIFY(m_device.journal.last().startsWith("RACUN 1001 "));
        QCOMPARE(sql("SELECT total FROM fiscal_closure;"), QStringList("1.5"));
    }

    // Another program closes or deletes the waiting sale: while the till is
    // stopped, or while the restarted till's start asks the printer about
    // it (the close of the receipt the printer held is on its way). The
    // till writes nothing on the row: the start tells the receipt the
    // printer held as on no document, the mark goes, and the next sale is
    // made at once, as when the till had kept running.
    void saleChangedElsewhereAroundTheRestart_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("whileAsked");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("left");
        // Each a number and code of its own: the table takes a code once.
        const QString close = QStringLiteral("UPDATE document SET status = 'ok', number = %2, code = 'DRUGA-%2' WHERE "
                                             "id = %1;");
        const QString closed = QString::fromUtf8("Dokument je u međuvremenu zaključen i nije izmijenjen (dokument ");
        QTest::newRow("closed before the restart") << close.arg(QStringLiteral("%1"), QStringLiteral("998")) << false
                                                   << closed << QStringLiteral("ok|998|DRUGA-998|0");
        QTest::newRow("closed while the start asks") << close.arg(QStringLiteral("%1"), QStringLiteral("999")) << true
                                                     << closed << QStringLiteral("ok|999|DRUGA-999|0");
        QTest::newRow("deleted while the start asks")
            << QStringLiteral("DELETE FROM payment WHERE document_id = %1; DELETE FROM document_item WHERE "
                              "document_id = %1; DELETE FROM document WHERE id = %1;")
            << true << QString::fromUtf8("Dokument je u međuvremenu obrisan i nije izmijenjen (dokument ") << QString();
    }

    void saleChangedElsewhereAroundTheRestart()
    {
        QFETCH(QString, change);
        QFETCH(bool, whileAsked);
        QFETCH(QString, told);
        QFETCH(QString, left);
        for (int i = 0; i < 60; ++i)
            m_device.script('8', DatecsImitator::Silence);
        const Run sold = runProgram(QStringLiteral("sell"));
        QVERIFY2(sold.code == 0, qPrintable(sold.out));
        const QString sale = sold.found.value("SALE");
        QCOMPARE(sold.found.value("WAITING"), sale);
        if (!whileAsked)
            QVERIFY(InstalledTill::addRows(m_file, change.arg(sale).toUtf8()));
        const int receipts = m_device.journal.size();

        m_device.clearScript();
        // This process is the other program: it changes the row when the
        // printer hears the first close of the restarted till's start.
        bool changed = !whileAsked;
        bool changeDone = true;
        m_device.meanwhile = [&](const DatecsImitator::Request &request) {
            if (changed || request.code != '8')
                return;
            changed = true;
            changeDone = InstalledTill::addRows(m_file, change.arg(sale).toUtf8());
        };
        const Run restarted = runProgram(QStringLiteral("sellon"));
        m_device.meanwhile = nullptr;
        QVERIFY2(restarted.code == 0, qPrintable(restarted.out));
        QVERIFY(changed);
        QVERIFY(changeDone);
        const QString held = QString::number(m_device.receiptNumber - 1);
        QVERIFY2(restarted.found.value("FOUND").contains(told + sale + QString::fromUtf8("); fiskalni račun ") + held
                                                         + QString::fromUtf8(" nije upisan ni na jedan dokument")),
                 qPrintable(restarted.out));
        QCOMPARE(restarted.found.value("NEXT_TOLD"), QString());
        QCOMPARE(restarted.found.value("NEXT_STORED"), QStringLiteral("ok|%1").arg(m_device.receiptNumber));
        QCOMPARE(m_device.journal.size(), receipts + 2);
        QCOMPARE(sql("SELECT status, number, code, COALESCE(fiscal_id, 0) FROM document WHERE id = " + sale + ";"),
                 left.isEmpty() ? QStringList() : QStringList(left));
        QCOMPARE(sql("SELECT COUNT(*) FROM fiscal_pending;"), QStringList("0"));
    }

    // Another program deletes the waiting sale with its mark, as MariaDB
    // deletes the mark with its sale, while the till is stopped. The till
    // started again knows nothing of it: its next sale finds the receipt
    // the printer still holds, paid, which the printer itself refuses to
    // cancel ("... OBRATITE SE SERVISERU"). The till closes it as a receipt
    // on no document, and the cashier reads that, not the printer's call
    // for a technician, which the log keeps.
    void saleDeletedWithItsMarkBeforeTheRestart()
    {
        for (int i = 0; i < 60; ++i)
            m_device.script('8', DatecsImitator::Silence);
        const Run sold = runProgram(QStringLiteral("sell"));
        QVERIFY2(sold.code == 0, qPrintable(sold.out));
        const QString sale = sold.found.value("SALE");
        QCOMPARE(sold.found.value("WAITING"), sale);
        QVERIFY(m_device.fiscalOpen);
        QVERIFY(InstalledTill::addRows(m_file, QStringLiteral("DELETE FROM payment WHERE document_id = %1; DELETE FROM "
                                                              "document_item WHERE document_id = %1; DELETE FROM "
                                                              "fiscal_pending WHERE document_id = %1; DELETE FROM "
                                                              "document WHERE id = %1;")
                                                   .arg(sale)
                                                   .toUtf8()));
        const int receipts = m_device.journal.size();

        m_device.clearScript();
        const Run restarted = runProgram(QStringLiteral("sellnew"));
        QVERIFY2(restarted.code == 0, qPrintable(restarted.out));
        const QString told = restarted.found.value("NEXT_TOLD");
        const QString held = QString::number(m_device.receiptNumber);
        QVERIFY2(told.contains(QString::fromUtf8("Uređaj je držao otvoren račun od ranije, zatvoren je kao fiskalni račun ")
                               + held + QString::fromUtf8(", koji nije upisan ni na jedan dokument")),
                 qPrintable(restarted.out));
        QVERIFY2(!told.contains(QStringLiteral("SERVISER")) && !told.contains(QStringLiteral("NE MOZE")),
                 qPrintable(told));
        QVERIFY2(restarted.out.contains(QStringLiteral("OBRATITE SE SERVISERU")), qPrintable(restarted.out));
        QCOMPARE(restarted.found.value("NEXT_STORED"), QStringLiteral("ok|0"));
        QCOMPARE(m_device.journal.size(), receipts + 1);
        QVERIFY(!m_device.fiscalOpen);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QString mode = qEnvironmentVariable(childMode);
    if (!mode.isEmpty())
        return runChild(mode);
    TestWaitingSale test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_waitingsale.moc"
