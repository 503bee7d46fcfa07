/*
 * Drives the workbook writer from first cell to saved file and inspects the result with XlsxCheck,
 * so what counts is what unzip, xmllint and openpyxl see. initTestCase() points TMPDIR into m_temp
 * before a workbook is made, which lets leftovers() see the writer's "xlsx_" folders. The tests
 * then cover cell values, sheet titles, the default author, failed saves and overlong text. A
 * workbook is good for one save, so each export builds its own.
 */
#include "CWorkbook.h"
#include "CWorksheet.h"
#include "LogCapture.h"
#include "TempWorkDir.h"
#include "XlsxCheck.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using SimpleXlsx::CWorkbook;
using SimpleXlsx::CWorksheet;

class TestWorkbook : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_temp;

    // Names of the writer's folders that exist now: one while a workbook is being written, none
    // once it has been destroyed, whether its save succeeded or not.
    QStringList leftovers() const
    {
        return QDir(m_temp.path()).entryList({QStringLiteral("xlsx_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this slot first and skips the tests when it fails, so none of them runs
        // with an unusable folder.
        QVERIFY(m_temp.isValid());
        // The writer's private folders land here, where the test can see them.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    }

    void writesCellsAsGiven()
    {
        TempWorkDir dir;
        const QString name = dir.filePath(QStringLiteral("knjiga-čćž.xlsx"));
        {
            // The workbook lives in a block of its own: its folder has to be gone by the time
            // leftovers() is checked after the block.
            CWorkbook book("autor Đorđe");
            // Widths are {first column, last column, width}, counted from 0: column D gets 20, A
            // and B get 8.5. The later column stands first, so the order given need not be the
            // sheet's order.
            CWorksheet &sheet = book.addSheet("Stanje: 1/2 [x]?*\\ i još mnogo dugačkog teksta", {{3, 3, 20.0f}, {0, 1, 8.5f}});
            QCOMPARE(leftovers().size(), 1);
            sheet.beginRow();
            // The literal is split because \x takes in all hex digits that follow: "\x01b" would
            // be a single escape.
            sheet.addCell(std::string("a\x01" "b\x1f" "c"), 0);
            sheet.addCell(std::string("_x0041_ literal"), 0);
            sheet.addCell(std::string(), 0); // skips column C
            sheet.addCell(std::string("šđčćž ЖЏ €"), 0);
            sheet.endRow();
            sheet.beginRow();
            sheet.addCell(12.5, 0);
            sheet.addCell(-3.0, 0);
            // NaN and infinity have no numeric form in a sheet; both are expected back as the
            // texts "nan" and "inf".
            sheet.addCell(std::numeric_limits<double>::quiet_NaN(), 0);
            sheet.addCell(std::numeric_limits<double>::infinity(), 0);
            // The length of 8 keeps the NUL and what follows it; without it the string would end
            // at "with".
            sheet.addCell(std::string("with\0nul", 8), 0);
            // an open row is closed by the next beginRow
            sheet.beginRow();
            sheet.addCell(std::string("0012"), 0);
            // The third row counts although it has not been ended, and save() below has to cope
            // with it still open.
            QCOMPARE(sheet.rowCount(), 3);
            QVERIFY2(book.save(name.toStdString()), qPrintable(book.lastError()));
        }
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(',')));
        QCOMPARE(XlsxCheck::archiveProblems(name), QString());

        const QJsonObject read = XlsxCheck::readBack(name);
        QVERIFY2(!read.contains("error"), qPrintable(read.value("error").toString()));
        QCOMPARE(read.value("title").toString(), QStringLiteral("Stanje_ 1_2 _x____ i još mnogo "));
        QCOMPARE(read.value("author").toString(), QStringLiteral("autor Đorđe"));
        QCOMPARE(read.value("widths").toObject().value("D").toDouble(), 20.0);
        QVERIFY(qAbs(read.value("widths").toObject().value("A").toDouble() - 8.5) < 0.1);
        const QJsonArray rows = read.value("rows").toArray();
        QCOMPARE(rows.size(), 3);
        // Row and column count from 0; in the pair returned, at(0) is the type name and at(1) the
        // value.
        auto cell = [&](int r, int c) { return rows.at(r).toArray().at(c).toArray(); };
        // Control characters travel as the format's _xHHHH_ escapes (which
        // spreadsheet programs decode and openpyxl shows raw); a literal
        // escape in the text comes back as it was.
        QCOMPARE(cell(0, 0).at(1).toString(), QStringLiteral("a_x0001_b_x001F_c"));
        QCOMPARE(cell(0, 1).at(1).toString(), QStringLiteral("_x0041_ literal"));
        // The empty text still takes up column C, which keeps the next text at index 3.
        QCOMPARE(cell(0, 2).at(0).toString(), QStringLiteral("NoneType"));
        QCOMPARE(cell(0, 3).at(1).toString(), QStringLiteral("šđčćž ЖЏ €"));
        QCOMPARE(cell(1, 0).at(1).toDouble(), 12.5);
        QCOMPARE(cell(1, 1).at(1).toDouble(), -3.0);
        QCOMPARE(cell(1, 2).at(0).toString(), QStringLiteral("str"));
        QCOMPARE(cell(1, 2).at(1).toString(), QStringLiteral("nan"));
        QCOMPARE(cell(1, 3).at(1).toString(), QStringLiteral("inf"));
        QCOMPARE(cell(1, 4).at(1).toString(), QStringLiteral("with_x0000_nul"));
        // Text made of digits has to stay text, or the leading zeros of "0012" would be lost.
        QCOMPARE(cell(2, 0).at(0).toString(), QStringLiteral("str"));
        QCOMPARE(cell(2, 0).at(1).toString(), QStringLiteral("0012"));
    }

    void sheetTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("forbidden") << "a*b:c/d?e[f\\g]h" << "a_b_c_d_e_f_g_h";
        QTest::newRow("long") << QString(40, QLatin1Char('x')) << QString(31, QLatin1Char('x'));
        // The format forbids an apostrophe at either end of a sheet title.
        QTest::newRow("apostrophes") << "'kvote'" << "_kvote_";
        QTest::newRow("plain") << "Sheet" << "Sheet";
    }

    void sheetTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(CWorkbook::sheetTitle(title), expected);
    }

    void defaultAuthorAndDuplicateTitles()
    {
        TempWorkDir dir;
        // A workbook built without an author takes it from this variable, so it has to be set
        // before the constructor runs.
        qputenv("USERNAME", "blagajnik");
        const QString name = dir.filePath("a.xlsx");
        {
            CWorkbook book;
            QCOMPARE(book.author(), QStringLiteral("blagajnik"));
            book.addSheet("List", {}).addCell(1.0);
            // Titles that differ just in case count as duplicates; the second keeps its own
            // spelling and gains a number.
            book.addSheet("list", {}).addCell(2.0);
            QVERIFY(book.save(name.toStdString()));
        }
        // Cleared so that the next workbook shows the fallback author, and so that later tests do
        // not inherit the name.
        qunsetenv("USERNAME");
        QCOMPARE(CWorkbook().author(), QStringLiteral("Unknown"));
        const QJsonObject read = XlsxCheck::readBack(name);
        QCOMPARE(read.value("sheets").toArray(), QJsonArray({"List", "list (2)"}));
        QCOMPARE(read.value("author").toString(), QStringLiteral("blagajnik"));
    }

    void failedSaveKeepsEarlierFile()
    {
        TempWorkDir dir;
        // An unwritable target: a folder that does not exist.
        {
            CWorkbook book("me");
            book.addSheet("S", {}).addCell(std::string("x"));
            QVERIFY(!book.save(dir.filePath("missing/out.xlsx").toStdString()));
            QVERIFY(book.lastError().contains("missing/out.xlsx"));
            // one workbook, one export
            QVERIFY(!book.save(dir.filePath("again.xlsx").toStdString()));
        }
        QVERIFY(leftovers().isEmpty());

        // Cells past the last column make the file incomplete: no success,
        // and the file already there stays as it was.
        const QString name = dir.filePath("kept.xlsx");
        QFile earlier(name);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        CWorkbook book("me");
        CWorksheet &sheet = book.addSheet("S", {});
        sheet.beginRow();
        // The bound is inclusive: 16385 cells, one more than the 16384 columns a sheet can have.
        // The error names the first column that does not fit.
        for (int i = 0; i <= 16384; ++i)
            sheet.addCell(double(i));
        QVERIFY(!book.save(name.toStdString()));
        QVERIFY(book.lastError().contains("column 16385"));
        // The same QFile is opened again after the failed save to show that its content was not
        // replaced.
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    }

    void overlongTextIsCut()
    {
        TempWorkDir dir;
        // Installed before the workbook is made, so the warning is caught whichever call gives it.
        LogCapture log;
        const QString name = dir.filePath("long.xlsx");
        CWorkbook book("me");
        // A cell holds at most 32767 characters. Unlike surplus columns, surplus text is cut with
        // a warning and the save succeeds. The cell lands in the first row without a beginRow().
        book.addSheet("S", {}).addCell(std::string(40000, 'x'));
        QVERIFY(book.save(name.toStdString()));
        QVERIFY(log.contains(QtWarningMsg, "text cut to 32767"));
        const QJsonArray rows = XlsxCheck::readBack(name).value("rows").toArray();
        QCOMPARE(rows.at(0).toArray().at(0).toArray().at(1).toString().size(), 32767);
    }
};

QTEST_MAIN(TestWorkbook)
#include "tst_workbook.moc"
