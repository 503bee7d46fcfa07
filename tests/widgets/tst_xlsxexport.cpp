/*
 * Exports models through the table view and reads the resulting .xlsx files back, comparing cell
 * types, texts, order and row counts. initTestCase() first redirects the download folder to a
 * temporary one, and the tests then find each file there under the name set in the "file"
 * property. A cell read back is a pair of type and value. Sheet row 0 holds the headers, so model
 * row n is sheet row n + 1.
 */
#include "LogCapture.h"
#include "TableView.h"
#include "TempWorkDir.h"
#include "XlsxCheck.h"

#include <QAbstractTableModel>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

// Receives the file URLs the view asks the desktop to open.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// A list that hands its rows out a page at a time, as the windows' lists
// read them: a view sees only the pages asked for so far.
class PagedList : public QAbstractTableModel
{
public:
    // Takes the full length of the list; no rows are visible until the first fetchMore().
    explicit PagedList(int rows)
        : m_rows(rows)
    {
    }
    // Reports the rows read so far, not the full length. A valid parent gets 0 because the rows
    // have no children.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_read; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The value is the row number counted from 1, so with the header on top it equals the
        // sheet row: the last of 600 rows reads 600 in sheet row 600.
        return role == Qt::DisplayRole ? QVariant(index.row() + 1) : QVariant();
    }
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && m_read < m_rows; }
    void fetchMore(const QModelIndex &parent) override
    {
        // A call after the last page stops here; otherwise the page size would be 0 and the
        // inserted range would end before it starts.
        if (!canFetchMore(parent))
            return;
        // The last page is cut to what remains: 600 rows come as 256, 256 and 88.
        const int page = qMin(256, m_rows - m_read);
        // The last row is inclusive, so the first page announces 0 to 255. m_read has to change
        // between the begin and end calls, so that views see the new count when they are told of
        // it.
        beginInsertRows(QModelIndex(), m_read, m_read + page - 1);
        m_read += page;
        endInsertRows();
    }

private:
    int m_rows;
    int m_read = 0;
};

class TestXlsxExport : public QObject
{
    Q_OBJECT

private:
    // The folder is deleted together with the test object, so exported files stay readable through
    // all the tests.
    QTemporaryDir m_home;
    QString m_downloads;

    static QJsonArray cell(const QJsonArray &rows, int row, int column)
    {
        // A row or column out of range gives an empty array, so a missing cell fails the
        // comparison instead of stopping the program.
        return rows.at(row).toArray().at(column).toArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The download folder of the "file" setting comes from the XDG user dirs.
        m_downloads = m_home.filePath(QStringLiteral("Preuzimanja"));
        QVERIFY(QDir().mkpath(m_downloads));
        QFile dirs(m_home.filePath(QStringLiteral("user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // The format is that of the XDG user directories file, with the path in quotes.
        dirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(m_downloads).toUtf8());
        dirs.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        // Confirms that Qt picks up the redirect. If this fails, QtTest skips the other tests, and
        // nothing is exported to the user's real download folder.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), m_downloads);
    }

    // Thirty columns of mixed values, as list screens hand them over.
    void mixedTableToNonAsciiName()
    {
        const int columns = 30;
        // The first row carries the typed values and the second plain text, so that columns mix
        // both.
        QStandardItemModel model(2, columns);
        QStringList headers;
        for (int c = 0; c < columns; ++c)
            headers << QStringLiteral("Kolona %1 č").arg(c);
        model.setHorizontalHeaderLabels(headers);
        // The letters are the sheet columns, with A as column 0. The expected list further down is
        // keyed by the same index.
        const QList<QVariant> values = {
            42,                                        // A int
            3.25,                                      // B double
            QStringLiteral("0012"),                    // C leading zeros
            QStringLiteral("12345678901234567890"),    // D long digit string
            QStringLiteral("nan"),                     // E
            QStringLiteral("inf"),                     // F
            std::numeric_limits<double>::quiet_NaN(),  // G NaN value
            QStringLiteral("ctl\x01\x02tekst"),        // H control characters
            QStringLiteral("Čaša šljivovice đ"),       // I
            QStringLiteral("2022-10-25"),              // J
            QStringLiteral("3,5"),                     // K decimal comma
            qlonglong(123456789012),                   // L
            qlonglong(1) << 60,                        // M beyond a double's digits
            true,                                      // N
            QDate(2022, 10, 25),                       // O
            QString(""),                               // P empty text
            QVariant(),                                // Q no value
            QStringLiteral("-7.5"),                    // R numeric-looking text
            uint(7),                                   // S
            QVariant(float(1.5f)),                     // T
        };
        for (int c = 0; c < columns; ++c) {
            // Twenty values are listed for thirty columns; the rest get the column number times
            // ten, so column 25 holds 250.
            const QVariant first = c < values.size() ? values.at(c) : QVariant(c * 10);
            // The second row reads "r2 0" in column 0 and "t29" in column 29, which tells the two
            // groups of columns apart.
            const QVariant second = c < values.size() ? QVariant(QStringLiteral("r2 %1").arg(c)) : QVariant(QStringLiteral("t%1").arg(c));
            auto *a = new QStandardItem;
            // setData() keeps the type of the QVariant; building the item from a string would turn
            // each number into text.
            a->setData(first, Qt::DisplayRole);
            model.setItem(0, c, a);
            model.setItem(1, c, new QStandardItem(second.toString()));
        }

        TableView view;
        view.setModel(&model);
        view.setColumnHidden(5, true); // hidden columns are exported all the same
        // Accents and Cyrillic in the name check that it reaches the disk and the opened URL
        // unchanged.
        const QString base = QStringLiteral("Izvještaj čćžšđ ЖЏ");
        view.setProperty("file", base);
        UrlSink sink;
        // The handler must be in place before the export, which opens the finished file when
        // "open" is set.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
        view.setProperty("open", true);
        view.exportData();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        const QString name = m_downloads + QStringLiteral("/") + base + QStringLiteral(".xlsx");
        QVERIFY2(QFile::exists(name), qPrintable(name));
        // The list has to match exactly, so opening the file twice would fail as well.
        QCOMPARE(sink.urls, QList<QUrl>{QUrl::fromLocalFile(name)});
        QCOMPARE(XlsxCheck::archiveProblems(name), QString());

        const QJsonObject read = XlsxCheck::readBack(name);
        QVERIFY2(!read.contains("error"), qPrintable(read.value("error").toString()));
        QCOMPARE(read.value("title").toString(), QStringLiteral("Sheet"));
        QCOMPARE(read.value("author").toString(), QStringLiteral("me"));
        QCOMPARE(read.value("widths").toObject().value("D").toDouble(), 20.0);
        const QJsonArray rows = read.value("rows").toArray();
        // One header row and the two model rows.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).toArray().size(), columns);
        QCOMPARE(cell(rows, 0, 0).at(1).toString(), QStringLiteral("Kolona 0 č"));
        QCOMPARE(cell(rows, 0, 29).at(1).toString(), QStringLiteral("Kolona 29 č"));

        // The type is the name the reader reports for the cell. An invalid value means that only
        // the type is checked.
        struct Expect { int column; const char *type; QVariant value; };
        // Text stays text even when it looks like a number, which keeps the zeros of "0012". The
        // integer 123456789012 stays a number, while 1 << 60 with its 19 digits is written as
        // text, as are NaN, the boolean and the date. Control character 1 becomes _x0001_. Empty
        // text and a missing value both read back as no value.
        const QList<Expect> expected = {
            {0, "int", 42},
            {1, "float", 3.25},
            {2, "str", "0012"},
            {3, "str", "12345678901234567890"},
            {4, "str", "nan"},
            {5, "str", "inf"},
            {6, "str", "nan"},
            {7, "str", "ctl_x0001__x0002_tekst"},
            {8, "str", "Čaša šljivovice đ"},
            {9, "str", "2022-10-25"},
            {10, "str", "3,5"},
            {11, "int", 123456789012LL},
            {12, "str", QString::number(qlonglong(1) << 60)},
            {13, "str", "true"},
            {14, "str", "2022-10-25"},
            {15, "NoneType", QVariant()},
            {16, "NoneType", QVariant()},
            {17, "str", "-7.5"},
            {18, "int", 7},
            {19, "float", 1.5},
            {25, "int", 250},
        };
        for (const Expect &e : expected) {
            const QJsonArray c = cell(rows, 1, e.column);
            // The type is compared first, because a 42 stored as text could otherwise pass for the
            // number.
            QVERIFY2(c.at(0).toString() == QLatin1String(e.type),
                     qPrintable(QStringLiteral("column %1: %2").arg(e.column).arg(c.at(0).toString())));
            if (!e.value.isValid())
                continue;
            // JSON numbers are doubles, so integers are compared as doubles too; 123456789012 fits
            // in one exactly.
            if (QLatin1String(e.type) == QLatin1String("str"))
                QCOMPARE(c.at(1).toString(), e.value.toString());
            else
                QCOMPARE(c.at(1).toDouble(), e.value.toDouble());
        }
        QCOMPARE(cell(rows, 2, 0).at(1).toString(), QStringLiteral("r2 0"));
        QCOMPARE(cell(rows, 2, 29).at(1).toString(), QStringLiteral("t29"));
    }

    // The export takes what the model shows: a proxy's order and rows.
    void exportsWhatTheProxyShows()
    {
        QStandardItemModel model(3, 2);
        const QList<int> numbers = {3, 1, 2};
        for (int r = 0; r < 3; ++r) {
            model.setItem(r, 0, new QStandardItem(QStringLiteral("n%1").arg(numbers.at(r))));
            auto *n = new QStandardItem;
            n->setData(numbers.at(r), Qt::DisplayRole);
            model.setItem(r, 1, n);
        }
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setFilterKeyColumn(0);
        // The filter drops "n3". Sorting the rest downwards by the number column leaves n2, then
        // n1, unlike the source order 3, 1, 2.
        proxy.setFilterRegularExpression(QStringLiteral("n[12]"));
        proxy.sort(1, Qt::DescendingOrder);
        TableView view;
        view.setModel(&proxy);
        view.setProperty("file", QStringLiteral("proxy"));
        view.exportData();
        const QJsonArray rows = XlsxCheck::readBack(m_downloads + "/proxy.xlsx").value("rows").toArray();
        // The header and the two rows that pass the filter.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(cell(rows, 1, 0).at(1).toString(), QStringLiteral("n2"));
        QCOMPARE(cell(rows, 2, 0).at(1).toString(), QStringLiteral("n1"));
        // toInt() gives 0 for a text value, so this also shows that the number was exported as a
        // number.
        QCOMPARE(cell(rows, 2, 1).at(1).toInt(), 1);
    }

    // A list read in pages exports every row it lists, not only the pages a
    // view has scrolled to.
    void exportsEveryPage()
    {
        PagedList model(600);
        TableView view;
        view.setModel(&model);
        // Reads one page by hand, which leaves 344 of the 600 rows unread when the export starts.
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 256);
        view.setProperty("file", QStringLiteral("pages"));
        view.exportData();
        const QJsonArray rows = XlsxCheck::readBack(m_downloads + "/pages.xlsx").value("rows").toArray();
        // The header plus 600 rows. An export that stopped at the rows already read would give
        // 257.
        QCOMPARE(rows.size(), 601);
        // The last row's value shows that the final, shorter page arrived in its right place.
        QCOMPARE(cell(rows, 600, 0).at(1).toInt(), 600);
    }
};

QTEST_MAIN(TestXlsxExport)
#include "tst_xlsxexport.moc"
