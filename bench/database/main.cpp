// Figures of the database service on an SQLite file: script statements per
// second, the cost of a pool job's own connection, and sequence steps.
#include "Baza.h"
#include "Sequence.h"
#include "SqlScript.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtConcurrent>

// Drops whatever goes through Qt's logging, so the cost of printing messages stays out of the
// timings.
static void silent(QtMsgType, const QMessageLogContext &, const QString &) {}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    qInstallMessageHandler(silent);
    QTemporaryDir dir;
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = dir.filePath(QStringLiteral("bench.db"));
    QTextStream out(stdout);

    QElapsedTimer timer;
    timer.start();
    Baza::instance()->database();
    out << "first connection with schema: " << timer.elapsed() << " ms\n";

    constexpr int statements = 2000;
    // One transaction spans all the inserts, so the figure is not ruled by a commit to disk after
    // each statement.
    QString script = QStringLiteral("CREATE TABLE b (id INT, txt VARCHAR(40));\nBEGIN TRANSACTION;\n");
    // arg() fills both places, so i = 7 gives (7, 'red; 7'): the semicolon inside the quotes must
    // not end the statement.
    for (int i = 0; i < statements; ++i)
        script += QStringLiteral("INSERT INTO b VALUES (%1, 'red; %1');\n").arg(i);
    script += QStringLiteral("COMMIT;\n");
    timer.restart();
    const bool ok = Baza::instance()->runScript(script).clean();
    // At least 1, because the rate below divides by it: 2000 statements in 40 ms give 50000 per
    // second.
    const qint64 scriptMs = qMax<qint64>(1, timer.elapsed());
    out << "script runner: " << statements << " statements in " << scriptMs << " ms, "
        << statements * 1000 / scriptMs << " statements/s" << (ok ? "" : " (errors)") << "\n";

    // An unterminated quote near the start keeps every later piece pending:
    // the runner must stay linear in the script. Floor: splitting the same
    // text into its pieces.
    for (const int pieces : {4000, 16000}) {
        // Each later line adds two quotes, so the number of quotes stays odd and every semicolon
        // at a line end falls inside an open string.
        QString broken = QStringLiteral("INSERT INTO b VALUES (0, 'never closed);\n");
        for (int i = 1; i < pieces; ++i)
            broken += QStringLiteral("INSERT INTO b VALUES (%1, 'x');\n").arg(i);
        timer.restart();
        const int split = SqlScript::pieces(broken, QStringLiteral(";")).size();
        const double floorMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        Baza::instance()->dbExec(broken);
        out << "unterminated quote, " << split << " pieces: " << timer.nsecsElapsed() / 1e6 << " ms (floor, splitting: "
            << floorMs << " ms)\n";
    }

    constexpr int jobs = 200;
    timer.restart();
    for (int i = 0; i < jobs; ++i) {
        // Qt allows a connection to be used only in the thread that created it, so the job opens
        // and closes its own.
        QFuture<void> f = QtConcurrent::run([] {
            Baza::instance()->createThreadConnection();
            QSqlQuery q = sqlQuery(QStringLiteral("SELECT COUNT(*) FROM b"), Baza::instance()->database());
            Baza::instance()->closeThreadConnection();
        });
        // Waits for each job before starting the next; with jobs overlapping, elapsed time divided
        // by jobs would not be the cost of one.
        while (!f.isFinished())
            QThread::yieldCurrentThread();
    }
    out << "pool job with its own connection: " << double(timer.nsecsElapsed()) / jobs / 1e6 << " ms per job\n";

    constexpr int steps = 2000;
    Sequence *sequence = Sequence::byName(QStringLiteral("bench"));
    timer.restart();
    for (int i = 0; i < steps; ++i)
        sequence->next();
    out << "sequence: " << steps * 1000 / qMax<qint64>(1, timer.elapsed()) << " next() per s\n";
    return 0;
}
