// The windows that list a till's history, at 200 000 and 1 000 000 sales of
// three lines with 100 000 items, on SQLite: "Administracija Baze" on the
// document and document_item tables, "Izlaz robe", "Pregled prodaje" over
// today and over a year, "Pretraga dokumenata" over a year, "Kartica
// artikla" of all items over a year, and the sales screen's item search
// (F3) typed key by key. Each round of each window runs in a process of
// its own that starts the installed "pos" till as main starts it and opens
// the window from its menu, so that memory added, and kept after the
// window closed, is the window's alone. Printed: each round, the median,
// the floor (the same figures of another build, from --floor) and the goal.
//
//   bench_windows [--sizes 200000,1000000] [--rounds 3] [--windows a,b]
//                 [--cache folder] [--floor file] [--floor-label name]
//                 [--save file]
//
// --cache keeps the seeded databases (default: bench-cache in the build
// folder), one file per size and schema; --save writes the medians in the
// form --floor reads. The floor is floor-7ddda5f.tsv beside this file
// unless --floor names another ("--floor ''" for none). Windows:
// admin-document, admin-document_item, goods-issue, sales-review,
// document-search, item-card, item-search.
#include "AppResources.h"
#include "AppTranslation.h"
#include "FigureTable.h"
#include "HistorySeed.h"
#include "WindowRound.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace {

QString argument(const QStringList &args, const QString &name, const QString &fallback = QString())
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// One window's round in this process: prints "FIGURES {json}" and leaves
// without the program's own shutdown, which the figures do not need.
int child(const QString &file, const QString &window)
{
    QLocale::setDefault(QLocale(QStringLiteral("sr_Latn_ME")));
    installAppTranslation(qApp, QStringLiteral("sr-Latn-ME"));
    // The program keeps its settings and logs in its working folder.
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "no working folder\n");
        return 1;
    }
    const QDate day = HistorySeed::lastDay(file);
    if (!day.isValid()) {
        std::fprintf(stderr, "no sales in %s\n", qPrintable(file));
        return 1;
    }
    const QDateTime now(day, QTime(12, 0));
    QJsonObject figures;
    const QString error = WindowRound::startTill(file, now);
    if (!error.isEmpty())
        figures.insert(QStringLiteral("error"), QStringLiteral("the till did not start: ") + error);
    else
        figures = WindowRound(now).run(window);
    std::printf("FIGURES %s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}

QJsonObject runChild(const QString &file, const QString &window, const QString &log)
{
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({QStringLiteral("--child"), file, QStringLiteral("--window"), window});
    process.setStandardErrorFile(log, QIODevice::Append);
    process.start();
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return {{QStringLiteral("error"), QStringLiteral("the round's process failed (see %1)").arg(log)}};
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("FIGURES "))
            return QJsonDocument::fromJson(line.mid(8)).object();
    }
    return {{QStringLiteral("error"), QStringLiteral("no figures (see %1)").arg(log)}};
}

QString figuresLine(const QJsonObject &figures)
{
    QStringList parts;
    for (auto it = figures.constBegin(); it != figures.constEnd(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value().toVariant().toString();
    return parts.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char *argv[])
{
    // The windows are drawn offscreen, as in the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    initAppResources();
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--child")))
        return child(argument(args, QStringLiteral("--child")), argument(args, QStringLiteral("--window")));

    // The installation's and seeding's own log lines would bury the table.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QList<int> sizes;
    for (const QString &size : argument(args, QStringLiteral("--sizes"), QStringLiteral("200000,1000000")).split(QLatin1Char(',')))
        sizes << size.toInt();
    const int rounds = argument(args, QStringLiteral("--rounds"), QStringLiteral("3")).toInt();
    QStringList windows = WindowRound::windows();
    if (args.contains(QStringLiteral("--windows")))
        windows = argument(args, QStringLiteral("--windows")).split(QLatin1Char(','));
    const QString cache = QDir(argument(args, QStringLiteral("--cache"), QStringLiteral(PELKARI_BUILD_DIR "/bench-cache"))).absolutePath();
    const QString log = QDir(cache).filePath(QStringLiteral("bench_windows.log"));

    QTextStream out(stdout);
    FigureTable table;
    // By default the floor is 7ddda5f's figures, measured by this benchmark
    // on the development machine: the build whose windows read Qt's lazy
    // pages, before they read whole results.
    const bool ownFloor = args.contains(QStringLiteral("--floor"));
    const QString floor = ownFloor ? argument(args, QStringLiteral("--floor"))
                                   : QStringLiteral(PELKARI_SOURCE_DIR "/bench/windows/floor-7ddda5f.tsv");
    const QString floorLabel =
        argument(args, QStringLiteral("--floor-label"), ownFloor ? QStringLiteral("floor") : QStringLiteral("7ddda5f"));
    if (!floor.isEmpty() && (ownFloor || QFile::exists(floor)) && !table.readFloor(floor, floorLabel)) {
        std::fprintf(stderr, "floor file %s not readable\n", qPrintable(floor));
        return 1;
    }
    for (int size : sizes) {
        if (size <= 0) {
            std::fprintf(stderr, "a size is a number of documents\n");
            return 1;
        }
        HistorySeed seed(size, cache);
        QElapsedTimer found;
        found.start();
        const QString file = seed.file();
        if (file.isEmpty()) {
            std::fprintf(stderr, "no database: %s\n", qPrintable(seed.lastError()));
            return 1;
        }
        out << "\nSQLite, " << size << " documents of " << HistorySeed::linesPerDocument << " lines, "
            << HistorySeed::itemCount << " items, " << HistorySeed::days(size) << " days of sales; "
            << (seed.seedSeconds() > 0 ? QStringLiteral("seeded in %1 s").arg(seed.seedSeconds(), 0, 'f', 1)
                                       : QStringLiteral("kept file"))
            << ": " << file << '\n';
        out.flush();
        for (int round = 1; round <= rounds; ++round) {
            table.addLoad(size, loadAverage());
            for (const QString &window : windows) {
                const QJsonObject figures = runChild(file, window, log);
                std::fprintf(stderr, "%d documents, round %d, %s: %s\n", size, round, qPrintable(window),
                             qPrintable(figuresLine(figures)));
                table.add(size, window, figures);
            }
        }
        table.print(out, size, windows);
    }
    const QString saved = argument(args, QStringLiteral("--save"));
    if (!saved.isEmpty() && !table.save(saved)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(saved));
        return 1;
    }
    return 0;
}
