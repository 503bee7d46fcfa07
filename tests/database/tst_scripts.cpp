/*
 * Runs SQL scripts through Baza on SQLite and MySQL and compares what reaches the tables, the log
 * and the returned result. A script has its {{label~default}} placeholders filled in, is cut at
 * the delimiter outside quotes, and is run statement by statement; runScript() returns the details
 * and dbExec() a plain yes or no. The static Baza::sqlVariables supplies placeholder values: a run
 * that goes through empties it, a cancelled one keeps it. Values missing there are asked for in a
 * modal dialog, so onNextDialog() has to be armed before the script starts.
 */
#include "Baza.h"
#include "DbFixture.h"
#include "FixedClock.h"
#include "Job.h"
#include "JobCenter.h"
#include "LogCapture.h"
#include "MariadbClient.h"
#include "SecondSession.h"
#include "SqlQuoteTracker.h"
#include "SqlScript.h"
#include "SqlScriptRunner.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QFormLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QPointer>
#include <QtTest>

namespace {

// Handles the next modal dialog once it is shown.
void onNextDialog(const std::function<void(QDialog *)> &handle)
{
    // The caller is about to block in a modal dialog, so the timer's ticks arrive through that
    // dialog's own event loop. It has no parent and keeps polling until a dialog turns up, then
    // frees itself.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the handler runs, so an event loop inside the handler cannot call it a
        // second time. Deletion is deferred because this code is still running inside the timer's
        // own signal.
        timer->stop();
        timer->deleteLater();
        handle(dialog);
    });
    timer->start();
}

// Gives one string per row with the columns joined by tabs; NULL becomes an empty text. A failing
// query gives the single row "error", so a comparison fails visibly instead of looking like an
// empty table.
QStringList rows(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    QStringList out;
    if (!q.exec(sql)) {
        qWarning() << q.lastError().text();
        return {QStringLiteral("error")};
    }
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << q.value(i).toString();
        out << cols.join(QLatin1Char('\t'));
    }
    return out;
}

} // namespace

class TestScripts : public QObject
{
    Q_OBJECT

private slots:
    // Resources that come from a static library are not registered until they are asked for like
    // this.
    void initTestCase() { Q_INIT_RESOURCE(scenario); }

    void statementsAndQuotes_data() { DbFixture::addEngineRows(); }
    void statementsAndQuotes()
    {
        ENGINE_FIXTURE(fx);
        Baza *baza = Baza::instance();
        // Cut at every semicolon, this text would fall into five pieces. Only three statements may
        // come out, since two of the semicolons stand inside quoted values.
        QVERIFY(baza->dbExec("CREATE TABLE note (id INT PRIMARY KEY, txt VARCHAR(100));\n"
                             "-- don't let this quote join statements\n"
                             "INSERT INTO note VALUES (1, 'a; b');\n"
                             "INSERT INTO note VALUES (2, \"x;y\");"));
        QCOMPARE(rows(fx.db(), "SELECT txt FROM note ORDER BY id"), (QStringList{"a; b", "x;y"}));

        // A delimiter other than ";" inside a quoted value comes back as it was.
        QVERIFY(baza->dbExec("INSERT INTO note VALUES (3, 'one $$ two')$$", "$$"));
        QCOMPARE(rows(fx.db(), "SELECT txt FROM note WHERE id = 3"), QStringList{"one $$ two"});

        // An empty delimiter runs the whole text as one statement.
        QVERIFY(baza->dbExec("INSERT INTO note VALUES (4, 'whole')", ""));
        // An empty script counts as success and runs nothing, so the count below stays at 4.
        QVERIFY(baza->dbExec(""));
        QCOMPARE(rows(fx.db(), "SELECT COUNT(*) FROM note"), QStringList{"4"});
    }

    void failuresAreReported_data() { DbFixture::addEngineRows(); }
    void failuresAreReported()
    {
        ENGINE_FIXTURE(fx);
        Baza *baza = Baza::instance();
        LogCapture log;
        log.setQuiet(true);
        {
            // The inner scope destroys the QSettings object, which writes the value out before the
            // job centre is asked for.
            QSettings settings("./data/settings.ini", QSettings::IniFormat);
            settings.setValue("jobcenter/gui", false);
        }
        JobCenter::instance();
        QSignalSpy jobs(JobCenter::current(), &JobCenter::jobCreated);
        // A failing statement is logged and counted, and the script goes on.
        QVERIFY(baza->dbExec("CREATE TABLE f (id INT);INSERT INTO nowhere VALUES (1);INSERT INTO f VALUES (2)"));
        QCOMPARE(jobs.count(), 1);
        // A QPointer turns null when its object is deleted. That is how the check after the
        // deferred deletes can tell that the job is gone.
        const QPointer<Job> job = jobs.at(0).at(0).value<Job *>();
        QCOMPARE(job->name(), QString("Izvršavanje upita"));
        // The failing statement counts as completed too: three statements give total 3, completed
        // 3 and one error. The last needs no closing delimiter.
        QCOMPARE(job->total(), 3);
        QCOMPARE(job->completed(), 3);
        QCOMPARE(job->errorCount(), 1);
        QVERIFY(job->isFinished());
        QVERIFY(job->lastError().contains("nowhere"));
        // No job window owns it: the ended job is freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!job);
        QCOMPARE(log.count(QtCriticalMsg, "Error executing query "), 1);
        QVERIFY(!log.contains("Skripta prekinuta"));
        QVERIFY(baza->lastError().contains("nowhere"));
        QCOMPARE(rows(fx.db(), "SELECT id FROM f"), QStringList{"2"});

        // The caller learns how many failed and the first error.
        log.clear();
        // The second statement names a missing table and the third gives two values for one
        // column. That makes two failures, with the first error naming the table, while 3 and 4
        // are still written.
        SqlScriptRun run = baza->runScript("INSERT INTO f VALUES (3);INSERT INTO nowhere VALUES (1);"
                                           "INSERT INTO f VALUES ('x', 'y');INSERT INTO f VALUES (4)");
        // Going through means that the script reached its end; clean also means that no failure
        // was counted.
        QVERIFY(run.wentThrough());
        QVERIFY(!run.clean());
        QCOMPARE(run.failed, 2);
        QVERIFY2(run.firstError.contains("nowhere"), qPrintable(run.firstError));
        QVERIFY(run.summary().contains("2"));
        QCOMPARE(rows(fx.db(), "SELECT id FROM f ORDER BY id"), (QStringList{"2", "3", "4"}));
        QVERIFY(baza->runScript("INSERT INTO f VALUES (5)").clean());

        // A failing statement led by a comment only warns.
        log.clear();
        // The comment stays part of its statement, and its place at the front turns the error into
        // a warning that is not counted, so the run is still clean.
        run = baza->runScript("-- seed\nINSERT INTO nowhere VALUES (1)");
        QVERIFY(run.clean());
        QVERIFY(log.contains(QtWarningMsg, "Skip executing query "));
        QCOMPARE(log.count(QtCriticalMsg, "Error executing query "), 0);

        // A delimiter inside a comment cuts the comment's statement in two:
        // the half after it fails, and only that piece is lost.
        log.clear();
        // The pieces are the bare comment, then "drugi" with the insert of 6, then the insert of
        // 7. The middle one no longer starts with a comment, so its failure is counted, and only 7
        // arrives.
        run = baza->runScript("-- komentar ; drugi\nINSERT INTO f VALUES (6);INSERT INTO f VALUES (7)");
        QVERIFY(run.wentThrough());
        QCOMPARE(run.failed, 1);
        QCOMPARE(rows(fx.db(), "SELECT id FROM f WHERE id > 5 ORDER BY id"), QStringList{"7"});

        // Text cut inside quotes at the end is reported, not dropped silently.
        log.clear();
        // The quote before 9 never closes, so that statement is the one failure, while the insert
        // of 8 before it is kept.
        run = baza->runScript("INSERT INTO f VALUES (8);INSERT INTO f VALUES ('9)");
        QVERIFY(run.wentThrough());
        QCOMPARE(run.failed, 1);
        QVERIFY(log.contains(QtCriticalMsg, "Nezavrsen navodnik"));
        QCOMPARE(rows(fx.db(), "SELECT id FROM f WHERE id > 7 ORDER BY id"), QStringList{"8"});

        // Asked to, a run stops at its first failure.
        run = baza->runScript("INSERT INTO f VALUES (10);INSERT INTO nowhere VALUES (1);INSERT INTO f VALUES (11)", ";",
                              SqlScriptRun::Stop);
        QCOMPARE(run.outcome, SqlScriptRun::Stopped);
        // A run can be stopped by a failing statement or by a lost session, and sessionLost tells
        // the two apart.
        QVERIFY(!run.sessionLost);
        QVERIFY(run.reason.contains("nowhere"));
        QCOMPARE(rows(fx.db(), "SELECT id FROM f WHERE id > 9 ORDER BY id"), QStringList{"10"});
    }

    // The server ends the script's session under a statement (here one led
    // by a comment, which otherwise only warns): the script stops there,
    // nothing after it runs in another session, and the connection opens
    // again with its settings for whoever asks next.
    void lostSessionEndsTheScript()
    {
        REQUIRE_MYSQL();
        DbFixture fx(DbFixture::Mysql);
        QVERIFY(fx.isValid());
        LogCapture log;
        log.setQuiet(true);
        // Both are written by the other thread and read here only after wait() has returned, so
        // they need no lock.
        qint64 killed = 0;
        bool gone = false;
        // This thread is blocked inside the sleeping statement, so ending its session takes
        // another thread with a session of its own.
        QThread *admin = QThread::create([&] {
            SecondSession session(fx.name());
            killed = session.waitForStatement("%SLEEP(30)%");
            // An id of 0 means that the statement was not seen in time, and then nothing is
            // killed.
            gone = killed != 0 && session.killConnection(killed);
        });
        admin->start();
        // Joined however the test ends: the thread uses this frame.
        const auto join = qScopeGuard([admin] {
            // Deleting a QThread that still runs aborts the program, so it is waited for first.
            admin->wait(60000);
            delete admin;
        });
        QElapsedTimer ran;
        ran.start();
        const SqlScriptRun run =
            Baza::instance()->runScript("CREATE TABLE f (id INT);\n-- waits\nDO SLEEP(30);\nINSERT INTO f VALUES (1);");
        // Below the 30 seconds of the sleep, so the statement was cut short and did not simply
        // finish.
        QVERIFY(ran.elapsed() < 25000);
        QVERIFY(admin->wait(30000));
        QVERIFY(gone);
        QCOMPARE(run.outcome, SqlScriptRun::Stopped);
        QVERIFY(run.sessionLost);
        QVERIFY(!run.reason.isEmpty());
        QVERIFY(log.contains(QtCriticalMsg, "Skripta prekinuta"));
        // The statement is led by a comment, yet the usual warning must not appear: losing the
        // session outranks that leniency.
        QCOMPARE(log.count(QtWarningMsg, "Skip executing query "), 0);
        // The table exists because its statement ran before the session was lost. Its zero rows
        // show that the insert after it did not run.
        QCOMPARE(fx.clientRows("SELECT COUNT(*) FROM f"), QStringList{"0"});
        // A second column of 1 means a new connection id, and the time zone shows that the session
        // settings were applied again.
        QCOMPARE(rows(Baza::instance()->database(), "SELECT @@session.time_zone, CONNECTION_ID() <> " + QString::number(killed)),
                 QStringList{"+00:00\t1"});
    }

    // The session ends between two statements, and whatever runs while the
    // script waits (a timer of the event loop) asks for the connection,
    // which opens again: the script still stops, and its next statements
    // do not run in the new session. A plain dbExec says false.
    void sessionOpenedAgainUnderTheScript()
    {
        REQUIRE_MYSQL();
        DbFixture fx(DbFixture::Mysql);
        QVERIFY(fx.isValid());
        SecondSession admin(fx.name());
        LogCapture log;
        log.setQuiet(true);
        // The observer is global and refers to locals of this test, so it must be removed however
        // the test ends.
        const auto reset = qScopeGuard([] { SqlScriptRunner::setStatementObserver({}); });
        bool killed = false;
        qint64 reopened = 0;
        SqlScriptRunner::setStatementObserver([&](const QSqlDatabase &db, const QString &statement) {
            // Only the first statement triggers the kill, which places the loss between it and the
            // insert.
            if (!statement.startsWith("CREATE"))
                return;
            // The id is taken from the script's own connection before the next line asks Baza for
            // the database, since that call opens the new session.
            killed = admin.killConnection(qint64(MariadbClient::serverConnection(MariadbClient::connection(db))));
            reopened = SecondSession::connectionId(Baza::instance()->database());
        });
        QVERIFY(!Baza::instance()->dbExec("CREATE TABLE f (id INT);INSERT INTO f VALUES (1);SET @after = 1;"));
        QVERIFY(killed);
        QVERIFY(reopened > 0);
        QVERIFY(log.contains(QtCriticalMsg, "Skripta prekinuta"));
        QCOMPARE(fx.clientRows("SELECT COUNT(*) FROM f"), QStringList{"0"});
        // A user variable belongs to its session. The id matches the reopened session and @after
        // is NULL there, so the script's last statement did not run in it.
        QCOMPARE(rows(Baza::instance()->database(), "SELECT CONNECTION_ID(), @after IS NULL"),
                 QStringList{QString::number(reopened) + "\t1"});
    }

    // Feeding a text in pieces, cut anywhere, gives what the whole says.
    void quotesFollowedPieceByPiece_data()
    {
        // The backslash column says whether a backslash escapes the next character, and inside is
        // the state expected at the end of the text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("backslash");
        QTest::addColumn<bool>("inside");
        QTest::newRow("closed") << "INSERT INTO t VALUES ('a;b', \"c\")" << false << false;
        QTest::newRow("open single") << "INSERT INTO t VALUES ('a" << false << true;
        QTest::newRow("other quote inside") << "SELECT 'it\"s" << false << true;
        // The doubled quote closes and reopens the value at once, so the last quote ends it.
        QTest::newRow("doubled quote") << "SELECT 'it''s'" << false << false;
        // This and the next row hold the same text. With escapes on, the second quote is part of
        // the value, which stays open; with escapes off, it closes the value.
        QTest::newRow("backslash escapes") << "SELECT 'it\\'s" << true << true;
        QTest::newRow("backslash plain") << "SELECT 'it\\'s" << false << false;
        QTest::newRow("backslash at end") << "SELECT 'a\\" << true << true;
        QTest::newRow("comment quote") << "-- don't\nSELECT 1" << false << false;
        QTest::newRow("comment to end") << "SELECT 1 -- it's" << false << false;
        // One dash is a minus sign, so the quote after it opens a value. Two dashes would have
        // hidden it in a comment.
        QTest::newRow("dash is no comment") << "SELECT 1-'a" << false << true;
        QTest::newRow("quote in comment after line") << "-- x\nSELECT 'y" << false << true;
    }

    void quotesFollowedPieceByPiece()
    {
        QFETCH(QString, text);
        QFETCH(bool, backslash);
        QFETCH(bool, inside);
        QCOMPARE(SqlScript::endsInsideQuotes(text, backslash), inside);
        // Both ends are included, so either piece may be empty. Some cuts fall between the two
        // dashes of a comment or between a backslash and its quote, so the tracker has to remember
        // a half-read pair from one feed to the next.
        for (int cut = 0; cut <= text.size(); ++cut) {
            SqlQuoteTracker tracker(backslash);
            tracker.feed(QStringView(text).left(cut));
            tracker.feed(QStringView(text).mid(cut));
            QVERIFY2(tracker.insideQuotes() == inside, qPrintable(QString::number(cut)));
        }
    }

    void delimiterSwitchesOnSqlite()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        // While $$ is in force, the semicolons in the trigger body do not cut it. SQLite has no
        // DELIMITER statement, so those lines have to be taken by the runner and not sent on.
        QVERIFY(Baza::instance()->dbExec("CREATE TABLE t (v INT);\nCREATE TABLE log (v INT);\n"
                                         "DELIMITER $$\n"
                                         "CREATE TRIGGER t_ins AFTER INSERT ON t BEGIN INSERT INTO log VALUES (NEW.v); "
                                         "INSERT INTO log VALUES (NEW.v * 10); END$$\n"
                                         "DELIMITER ;\n"
                                         "INSERT INTO t VALUES (1);INSERT INTO t VALUES (2);"));
        // Each insert logs the value and ten times the value: 1 gives 1 and 10, 2 gives 2 and 20.
        QCOMPARE(rows(fx.db(), "SELECT v FROM log ORDER BY v"), (QStringList{"1", "2", "10", "20"}));
    }

    // The same script through the script runner and through the mariadb
    // client gives the same tables, routines and rows.
    void scriptMatchesMariadbClient()
    {
        REQUIRE_MYSQL();
        DbFixture fx(DbFixture::Mysql);
        QVERIFY(fx.isValid());
        // A second database, so that the client can create the same tables and routines without
        // clashing with ours.
        TestEnv::MysqlDatabase other(QStringLiteral("client"));
        const QString script = QStringLiteral(
            "CREATE TABLE kasa (id INT PRIMARY KEY, naziv VARCHAR(60), port VARCHAR(60));\n"
            "-- comment with a quote: it's fine\n"
            "INSERT INTO kasa VALUES ({{ID Kase~1}}, 'Kasa; glavna', '{{Port (fiskalni)~COM1}}');\n"
            "DELIMITER $$\n"
            "CREATE FUNCTION dupla(x INT) RETURNS INT DETERMINISTIC\n"
            "BEGIN\n  DECLARE y INT;\n  SET y = x * 2;\n  RETURN y;\nEND$$\n"
            "CREATE PROCEDURE dodaj(IN n INT)\nBEGIN\n  INSERT INTO kasa VALUES (n, CONCAT('k', n), 'COM2');\n"
            "  INSERT INTO kasa VALUES (n + 1, CONCAT('k', dupla(n)), 'COM3');\nEND$$\n"
            "DELIMITER ;\n"
            "CALL dodaj({{ID Kase~87}} + 10);\n");
        // The key is the label without its default, so one entry fills both {{ID Kase~1}} and {{ID
        // Kase~87}}, and neither default is used.
        Baza::sqlVariables.insert("ID Kase", 5);
        // Inserted literally: the server reads the doubled backslashes as one.
        Baza::sqlVariables.insert("Port (fiskalni)", "C:\\\\dev\\\\com4");
        QVERIFY(Baza::instance()->dbExec(script));
        QVERIFY(Baza::sqlVariables.isEmpty());

        // The mariadb client knows nothing of placeholders, so the same values are put in by hand.
        QString substituted = script;
        substituted.replace("{{ID Kase~1}}", "5").replace("{{ID Kase~87}}", "5");
        substituted.replace("{{Port (fiskalni)~COM1}}", "C:\\\\dev\\\\com4");
        int code = -1;
        TestEnv::run("mariadb", TestEnv::mariadbClientArgs(other.name()), substituted.toUtf8(), &code);
        QCOMPARE(code, 0);

        const QString query = "SELECT id, naziv, port FROM kasa ORDER BY id; "
                              "SELECT routine_name, routine_type FROM information_schema.routines "
                              "WHERE routine_schema = DATABASE() ORDER BY 1; "
                              "SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() ORDER BY 1;";
        const QStringList ours = fx.clientRows(query);
        QByteArray theirs = TestEnv::run("mariadb", TestEnv::mariadbClientArgs(other.name()), query.toUtf8(), &code);
        QStringList theirRows = QString::fromUtf8(theirs).split('\n', Qt::SkipEmptyParts);
        // The client prints a stored backslash doubled in batch output, so each single one in the
        // table shows as two here.
        QVERIFY(ours.contains("5\tKasa; glavna\tC:\\\\dev\\\\com4"));
        // The call passes 5 + 10 = 15, so the procedure writes row 15 and then row 16, whose name
        // is k followed by dupla(15) = 30.
        QVERIFY(ours.contains("16\tk30\tCOM3"));
        // Our database also holds the schema tables; the rest must match.
        QFile schema(":/sql/sql/QMYSQL.sql");
        QVERIFY(schema.open(QIODevice::ReadOnly));
        QSet<QString> schemaTables;
        QRegularExpressionMatchIterator tables =
            QRegularExpression("CREATE TABLE `(\\w+)`").globalMatch(QString::fromUtf8(schema.readAll()));
        while (tables.hasNext())
            schemaTables.insert(tables.next().captured(1));
        // Catches a pattern that no longer matches the schema script here, before it shows up as a
        // confusing difference below.
        QVERIFY(schemaTables.contains("object"));
        QStringList shared;
        // Only a row that consists of nothing but a schema table's name is left out. Rows of kasa
        // and of the routines contain tabs and stay in.
        for (const QString &row : ours) {
            if (!schemaTables.contains(row))
                shared << row;
        }
        QCOMPARE(shared, theirRows);
    }

    void variablesFromMapAndDialog()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        const QString script = "INSERT INTO sequence (name, value) VALUES ('{{Naziv}}', {{ID Kase~1}});"
                               "INSERT INTO sequence (name, value) VALUES ('{{Naziv}}-2', {{ID Kase~87}})";
        Baza::sqlVariables.insert("Naziv", "kasa");
        Baza::sqlVariables.insert("ID Kase", 3);
        // No placeholder uses this one, yet the map must be empty after the run: unused values do
        // not linger for the next script.
        Baza::sqlVariables.insert("Neiskorisceno", "x");
        QVERIFY(Baza::instance()->dbExec(script));
        QVERIFY(Baza::sqlVariables.isEmpty());
        QCOMPARE(rows(fx.db(), "SELECT name, value FROM sequence ORDER BY name"), (QStringList{"kasa\t3", "kasa-2\t3"}));

        // A second run asks: one field per label, with the last default.
        QStringList labels, prefilled;
        onNextDialog([&](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QString("Konfiguracija aplikacije"));
            const auto edits = dialog->findChildren<QLineEdit *>();
            for (QLineEdit *edit : edits) {
                // Each field carries its label as object name, which is how the handler decides
                // what to type into it.
                labels << edit->objectName();
                prefilled << edit->text();
                edit->setText(edit->objectName() == "Naziv" ? "drugi" : "9");
            }
            dialog->findChild<QPushButton *>("ok")->click();
        });
        QVERIFY(Baza::instance()->dbExec(script));
        // Four placeholders share two labels, so there are two fields. ID Kase starts with 87, the
        // default of its last placeholder, not with 1.
        QCOMPARE(labels, (QStringList{"Naziv", "ID Kase"}));
        QCOMPARE(prefilled, (QStringList{"", "87"}));
        QCOMPARE(rows(fx.db(), "SELECT value FROM sequence WHERE name LIKE 'drugi%' ORDER BY name"), (QStringList{"9", "9"}));

        // Closing the dialog runs nothing and keeps the supplied values.
        Baza::sqlVariables.insert("Naziv", "treci");
        // The map holds Naziv but not ID Kase, and one missing value is enough to bring up the
        // dialog.
        onNextDialog([](QDialog *dialog) { dialog->reject(); });
        QVERIFY(!Baza::instance()->dbExec(script));
        QCOMPARE(Baza::sqlVariables.value("Naziv").toString(), QString("treci"));
        QCOMPARE(rows(fx.db(), "SELECT COUNT(*) FROM sequence WHERE name LIKE 'treci%'"), QStringList{"0"});
        // The cancelled run kept its value in the static map, where a later test's script would
        // pick it up.
        Baza::sqlVariables.clear();
    }

    // A scenario asks for thirty values: the dialog scrolls, and it stays
    // inside the work area with room left for the window manager's title
    // bar, so that its bottom and the scroll bar's end are on the screen.
    void longDialogFitsTheWorkArea()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        QString script;
        // arg() replaces each %1, so every round makes a label of its own: i = 4 gives 'v4' and
        // {{Vrijednost 4~4}}. Thirty different labels mean thirty fields.
        for (int i = 0; i < 30; ++i)
            script += QString("INSERT INTO sequence (name, value) VALUES ('v%1', {{Vrijednost %1~%1}});").arg(i);
        QRect shown;
        bool fromStart = true;
        onNextDialog([&](QDialog *dialog) {
            // Read while the dialog is open, since it is not there to ask once dbExec() has
            // returned.
            shown = dialog->geometry();
            // Long defaults (addresses) show from their start.
            for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
                fromStart = fromStart && edit->cursorPosition() == 0;
            dialog->reject();
        });
        QVERIFY(!Baza::instance()->dbExec(script));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // geometry() leaves out the window frame, so the title bar's height is taken off the top.
        // With a bar of 24 pixels and an area starting at 0, the dialog may not start above 24.
        const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        QVERIFY2(shown.top() - titleBar >= area.top() && shown.bottom() <= area.bottom(),
                 qPrintable(QString("dialog %1,%2 %3x%4 in %5x%6").arg(shown.x()).arg(shown.y()).arg(shown.width())
                                .arg(shown.height()).arg(area.width()).arg(area.height())));
        QVERIFY(shown.width() >= 500);
        QVERIFY(fromStart);
    }

    void secretsStayOutOfTheLog()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        LogCapture log;
        QString fieldLabel;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        onNextDialog([&](QDialog *dialog) {
            // The star in front of the label marks a secret. It stays in the object name, while
            // the label on the form is shown without it.
            auto *edit = dialog->findChild<QLineEdit *>("*Lozinka");
            echo = edit->echoMode();
            auto *form = dialog->findChild<QFormLayout *>();
            if (auto *label = qobject_cast<QLabel *>(form->labelForField(edit)))
                fieldLabel = label->text();
            edit->setText("T4jna!sifra");
            dialog->findChild<QPushButton *>("ok")->click();
        });
        QVERIFY(Baza::instance()->dbExec("CREATE TABLE cfg (k VARCHAR(20), v VARCHAR(40));"
                                         "INSERT INTO cfg VALUES ('pass', '{{*Lozinka}}')"));
        QCOMPARE(fieldLabel, QString("Lozinka"));
        QCOMPARE(echo, QLineEdit::Password);
        // The table gets the real value; the masking applies to the log alone.
        QCOMPARE(rows(fx.db(), "SELECT v FROM cfg"), QStringList{"T4jna!sifra"});
        QVERIFY(!log.contains("T4jna!sifra"));
        // Shows that the statement was logged in masked form. Without this, a log that says
        // nothing would pass the check above.
        QVERIFY(log.contains("***"));
    }

    // The server quotes the text near a syntax error; a secret there is masked too.
    void secretsMaskedInServerErrors()
    {
        REQUIRE_MYSQL();
        DbFixture fx(DbFixture::Mysql);
        QVERIFY(fx.isValid());
        // The key keeps its star, since the map is looked up by the label as the script writes it.
        Baza::sqlVariables.insert("*Lozinka", "T4jna!sifra");
        LogCapture log;
        log.setQuiet(true);
        // The result is true although the only statement fails: a failure is logged, but it does
        // not stop the run.
        QVERIFY(Baza::instance()->dbExec("INSERT INTO sequence VALUES garbage ('{{*Lozinka}}')"));
        QVERIFY(log.contains(QtCriticalMsg, "Error executing query "));
        QVERIFY(!log.contains("T4jna!sifra"));
        QVERIFY(!Baza::instance()->lastError().contains("T4jna!sifra"));
        QVERIFY(Baza::instance()->lastError().contains("***"));
    }

    void workerWithoutVariablesFails()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        // Starts as true, so only the call in the thread can turn it into the expected false.
        bool result = true;
        // Widgets may be used only in the main thread, so a worker cannot ask for the missing
        // value and the script fails before its insert runs.
        QThread *thread = QThread::create([&] {
            result = Baza::instance()->dbExec("INSERT INTO sequence (name) VALUES ('{{Naziv}}')");
            // Called inside the worker, since a database connection may be used only by the thread
            // that opened it.
            Baza::instance()->closeThreadConnection();
        });
        thread->start();
        QVERIFY(thread->wait(30000));
        delete thread;
        QVERIFY(!result);
        QCOMPARE(rows(fx.db(), "SELECT COUNT(*) FROM sequence"), QStringList{"0"});
    }

    void scenariosJoin_data() { DbFixture::addEngineRows(); }
    void scenariosJoin()
    {
        ENGINE_FIXTURE(fx);
        Baza::sqlVariables.insert("Pocetak", 11);
        // The names are split at commas, with or without a space after them, and the unknown last
        // one does not make the call fail. Pocetak supplies the 11 stored under pos.
        QVERIFY(Baza::instance()->dbInitScenario("tstpos, tstretail,nepostoji"));
        QCOMPARE(rows(fx.db(), "SELECT name, value FROM sequence ORDER BY name"), (QStringList{"pos\t11", "retail\t7"}));
    }

    void migrateSeedsInitOnce_data() { DbFixture::addEngineRows(); }
    void migrateSeedsInitOnce()
    {
        ENGINE_FIXTURE(fx);
        const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        FixedClock clock(start);
        Baza::instance()->migrate();
        // The clock moves on between the two runs, so a second seeding would show as another row
        // or a later apply_time.
        clock.advance(60000);
        Baza::instance()->migrate();
        const QStringList init = fx.clientRows("SELECT version, apply_time FROM migration WHERE version = 'init';");
        QCOMPARE(init, QStringList{"init\t" + QString::number(start.toSecsSinceEpoch())});
    }

    void importsMysqldump()
    {
        REQUIRE_MYSQL();
        TestEnv::MysqlDatabase source(QStringLiteral("dumpsrc"));
        int code = -1;
        // The rows hold what a naive splitter trips over: a semicolon, a line break and quotes
        // inside values, and a NULL. The second table stays empty.
        TestEnv::run("mariadb", TestEnv::mariadbClientArgs(source.name()),
                     "CREATE TABLE artikal (id INT PRIMARY KEY AUTO_INCREMENT,\n naziv VARCHAR(80),\n cijena DECIMAL(10,2));\n"
                     "INSERT INTO artikal (naziv, cijena) VALUES ('Kafa; espresso', 1.20), ('Čaj\nsa limunom', 1.50), "
                     "('Sok ''narandža''', 2.00), (NULL, 0);\n"
                     "CREATE TABLE prazna (id INT);\n",
                     &code);
        QCOMPARE(code, 0);
        QStringList dumpArgs = TestEnv::mariadbClientArgs();
        // These two are options of the mariadb client, which mariadb-dump does not accept.
        dumpArgs.removeAll("--batch");
        dumpArgs.removeAll("--skip-column-names");
        dumpArgs << source.name();
        const QByteArray dump = TestEnv::run("mariadb-dump", dumpArgs, {}, &code);
        QCOMPARE(code, 0);

        DbFixture target(DbFixture::Mysql);
        QVERIFY(target.isValid());
        // importDatabase() takes no path: it looks for a file named after the database with .sql
        // added. Closing the file writes it out before the import reads it.
        QFile file(target.name() + ".sql");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(dump);
        file.close();
        QVERIFY(Baza::instance()->importDatabase());

        // CHECKSUM TABLE prints each table with its database in front, so that name is replaced to
        // make the two outputs comparable.
        auto checksum = [](const QString &db) {
            int c = -1;
            return TestEnv::run("mariadb", TestEnv::mariadbClientArgs(db), "CHECKSUM TABLE artikal, prazna EXTENDED;", &c)
                .replace(db.toUtf8(), "db");
        };
        const QByteArray expected = checksum(source.name());
        // Two failed runs could give the same empty output, so the expected side is checked for
        // real content first.
        QVERIFY(expected.contains("db.artikal"));
        QCOMPARE(checksum(target.name()), expected);
    }

    void importReportsFailures()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        QFile file(fx.name() + ".sql");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two statements succeed, spread over several lines, and one names a missing table. The
        // last has no closing semicolon and is not run, so row 2 is absent below.
        file.write("-- header\n\nCREATE TABLE a (id INT,\nname VARCHAR(10));\nINSERT INTO a\nVALUES (1, 'x');\n"
                   "INSERT INTO missing VALUES (1);\nINSERT INTO a VALUES (2, 'no end')");
        file.close();
        LogCapture log;
        log.setQuiet(true);
        QVERIFY(!Baza::instance()->importDatabase());
        QVERIFY(log.contains("izvseni upiti (uspjeli/neuspjeli) "));
        QCOMPARE(rows(fx.db(), "SELECT id, name FROM a"), QStringList{"1\tx"});

        // With the file gone, the import fails in a different way: it logs its own critical
        // message instead of counting statements.
        QFile::remove(fx.name() + ".sql");
        QVERIFY(!Baza::instance()->importDatabase());
        QVERIFY(log.contains(QtCriticalMsg, "greska prilikom importa baze"));
    }
};

QTEST_MAIN(TestScripts)
#include "tst_scripts.moc"
