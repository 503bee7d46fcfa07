// Export of 100 000 rows of 10 cells through the table view, next to the
// same rows written by libxlsxwriter directly. Each way runs in its own
// process so its peak memory is its own.

#include "TableView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

#include <xlsxwriter.h>

namespace {

// Both ways of writing use these sizes, so the figures stay comparable. The header takes one more
// row, and an xlsx sheet ends at 1048576 rows.
const int rowCount = 100000;
const int columnCount = 10;

// Values are made on request, so the model itself costs no memory.
QVariant cellValue(int row, int column)
{
    // The type of each value matters as well as its content, because writeDirectly() picks text or
    // number cells by it. Column 4 is therefore a string although it holds digits. Columns 1 and 4
    // differ on every row, while columns 2, 6 and 8 repeat 50, 1 and 1000 texts.
    switch (column) {
    case 0: return row + 1;
    case 1: return QStringLiteral("Artikal %1").arg(row);
    case 2: return QStringLiteral("Grupa %1").arg(row % 50);
    case 3: return row * 0.25;
    case 4: return QStringLiteral("%1").arg(3850000000000LL + row);
    case 5: return (row % 7) * 1.5;
    case 6: return QStringLiteral("kom");
    case 7: return row % 3;
    case 8: return QStringLiteral("Čokolada šećer %1").arg(row % 1000);
    default: return row * 2.0;
    }
}

class GeneratedModel : public QAbstractTableModel
{
public:
    // The :: is needed: inside the class the plain name would find this method and not the
    // constant.
    int rowCount(const QModelIndex & = QModelIndex()) const override { return ::rowCount; }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return ::columnCount; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // An invalid QVariant for the other roles leaves font, colour and alignment to the view's
        // defaults.
        return role == Qt::DisplayRole ? cellValue(index.row(), index.column()) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("Kolona %1").arg(section);
        return QVariant();
    }
};

// Reads the highest resident memory of this process from Linux's /proc, in kB, or -1 when it
// cannot be found. The mark never falls during a run, so it is read after the export.
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // From a line such as "VmHWM:   123456 kB" this drops the six characters of the label,
        // trims the blanks and keeps 123456.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Success is judged by the file being there afterwards. The model is declared before the view so
// that it outlives it.
bool exportThroughView(const QString &fileName)
{
    GeneratedModel model;
    TableView view;
    view.setModel(&model);
    // The "file" setting writes without a dialog into the download folder,
    // which the XDG user dirs point at the bench's folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QFileInfo(fileName).absolutePath()));
    QFile dirs(QFileInfo(fileName).absolutePath() + QStringLiteral("/user-dirs.dirs"));
    if (!dirs.open(QIODevice::WriteOnly))
        return false;
    dirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(QFileInfo(fileName).absolutePath()).toUtf8());
    // Closing flushes the line to disk, which has to happen before exportData() looks for the
    // download folder.
    dirs.close();
    // For bench.xlsx the property becomes "bench", without the extension, while the check below
    // looks for the full name.
    view.setProperty("file", QFileInfo(fileName).completeBaseName());
    view.exportData();
    return QFile::exists(fileName);
}

// The baseline: the same headers and values as the model gives, without a model or a view in
// between.
bool writeDirectly(const QString &fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(name.constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet");
    worksheet_set_column(sheet, 3, 3, 20, nullptr);
    for (int column = 0; column < columnCount; ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), QStringLiteral("Kolona %1").arg(column).toUtf8().constData(), nullptr);
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            const QVariant value = cellValue(row, column);
            // Numbers of either kind, int or double, go through the else branch as double, which
            // is how xlsx stores them.
            if (value.type() == QVariant::String)
                worksheet_write_string(sheet, lxw_row_t(row + 1), lxw_col_t(column), value.toString().toUtf8().constData(), nullptr);
            else
                worksheet_write_number(sheet, lxw_row_t(row + 1), lxw_col_t(column), value.toDouble(), nullptr);
        }
    }
    // workbook_close() assembles the file and frees the book, so much of the cost falls here and
    // the book must not be used afterwards.
    return workbook_close(book) == LXW_NO_ERROR;
}

// The child's side of measure(): it prints time, peak memory and file size on one line, in the
// order measure() reads them. The clock stops before the other two are looked up. Any way other
// than "view" means the direct one.
int runOne(const QString &way)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("bench.xlsx"));
    QElapsedTimer timer;
    timer.start();
    const bool ok = way == QLatin1String("view") ? exportThroughView(fileName) : writeDirectly(fileName);
    const qint64 ms = timer.elapsed();
    std::printf("%lld %ld %lld\n", static_cast<long long>(ms), peakKb(), static_cast<long long>(QFileInfo(fileName).size()));
    return ok ? 0 : 1;
}

struct Figures
{
    qint64 ms = 0;
    long kb = 0;
    qint64 bytes = 0;
};

// Starts this program three times with the way as its argument. The lowest time and the lowest
// peak are kept separately and may come from different runs.
bool measure(const QString &way, Figures &best)
{
    for (int run = 0; run < 3; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {way});
        // Waits up to ten minutes; a child that cannot start, runs longer or returns a non-zero
        // code ends the whole measurement.
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::printf("%s failed: %s\n", qPrintable(way), child.readAllStandardError().constData());
            return false;
        }
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        // The child's output must be exactly the three numbers, so anything else it printed to
        // stdout would fail the run here.
        if (parts.size() != 3)
            return false;
        const Figures f{parts.at(0).toLongLong(), parts.at(1).toLong(), parts.at(2).toLongLong()};
        // The first run is taken as it is, because the zero that best starts with would beat every
        // real time. Runs of 900, 850 and 870 ms leave 850.
        if (run == 0 || f.ms < best.ms)
            best.ms = f.ms;
        best.kb = run == 0 ? f.kb : std::min(best.kb, f.kb);
        best.bytes = f.bytes;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An argument marks a child started by measure(); without one the program is the parent that
    // starts the children and compares them.
    if (argc > 1)
        return runOne(QString::fromLocal8Bit(argv[1]));

    Figures view;
    Figures direct;
    if (!measure(QStringLiteral("direct"), direct) || !measure(QStringLiteral("view"), view))
        return 1;
    std::printf("xlsx export of %d x %d cells (best of 3, own process each)\n", rowCount, columnCount);
    std::printf("  %-22s %8s %12s %12s\n", "", "ms", "peak KB", "file bytes");
    std::printf("  %-22s %8lld %12ld %12lld\n", "libxlsxwriter direct", static_cast<long long>(direct.ms), direct.kb,
                static_cast<long long>(direct.bytes));
    std::printf("  %-22s %8lld %12ld %12lld\n", "TableView::exportData", static_cast<long long>(view.ms), view.kb,
                static_cast<long long>(view.bytes));
    // The divisor is at least 1, as elapsed() counts whole milliseconds and may give 0. For
    // example, 1200 ms against 1000 ms is a ratio of 1.20, within the target; both ratios have to
    // be.
    const double timeRatio = double(view.ms) / double(std::max<qint64>(1, direct.ms));
    const double memoryRatio = double(view.kb) / double(std::max<long>(1, direct.kb));
    std::printf("  ratio: time %.2fx, peak memory %.2fx (target within 1.5x): %s\n", timeRatio, memoryRatio,
                timeRatio <= 1.5 && memoryRatio <= 1.5 ? "met" : "NOT met");
    return 0;
}
