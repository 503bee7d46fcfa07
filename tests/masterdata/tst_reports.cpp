// Report templates: our ".lrxml" layout read and rendered to PDF (read back
// with pdftotext), report variables bound as values, and the report rows'
// disk copies and previews.
#include "DialogAnswerer.h"
#include "LogCapture.h"
#include "MasterDataResources.h"
#include "MasterFixture.h"
#include "Report.h"
#include "ReportEngine.h"
#include "ReportModel.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QBuffer>
#include <QDialog>
#include <QDirIterator>
#include <QtTest>

namespace {

// Returns the text of a PDF as pdftotext prints it to standard output, named by the last "-". The
// -layout option keeps cells of one row on one line, which patterns such as name, blanks, price
// rely on. The exit code starts at -1, so a run that never sets it counts as failed, and the
// marker text returned then makes the callers' searches fail visibly.
QString pdfText(const QString &file)
{
    int code = -1;
    const QByteArray out = TestEnv::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")},
                                        QByteArray(), &code);
    return code == 0 ? QString::fromUtf8(out) : QStringLiteral("<pdftotext failed>");
}

// Replaces any existing content, since WriteOnly truncates. A short write counts as failure too,
// and the file is closed when the object goes out of scope.
bool writeFile(const QString &name, const QByteArray &content)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Shared by rendersToPdf() and variablesAreBoundValues(), which both have to create rt_doc and
// rt_line with the columns named here. $V{id} is a variable set by the caller, $D{lines.price} a
// column of a named query, and $P{page} the page number. The detail band is repeated for each row
// of its query.
const char *lineReport = R"(<?xml version="1.0" encoding="UTF-8"?>
<report title="Probni izvještaj" margin="10">
  <query name="doc">SELECT name, day FROM rt_doc WHERE id = $V{id}</query>
  <query name="lines">SELECT name, price FROM rt_line WHERE doc_id = $V{id} ORDER BY id</query>
  <band type="title" height="20">
    <text x="0" y="0" w="190" h="8" size="14" bold="1">Naslov $V{id}: $D{doc.name}</text>
    <text x="0" y="10" w="190" h="6" format="date:dd.MM.yyyy">Dana $D{doc.day}</text>
  </band>
  <band type="detail" query="lines" height="6">
    <header height="7"><text x="0" y="0" w="100" h="6" bold="1">Stavka</text></header>
    <text x="0" y="0" w="100" h="6">$D{lines.name}</text>
    <text x="100" y="0" w="40" h="6" align="right" format="number:2">$D{lines.price}</text>
  </band>
  <band type="summary" height="10"><text x="0" y="0" w="190" h="8">Kraj</text></band>
  <band type="pageFooter" height="6"><text x="0" y="0" w="190" h="5" align="right">Strana $P{page}</text></band>
</report>
)";

// Just what the templates read of a document (the document tables belong
// to the documents; where they exist already, theirs are used).
const char *documentFixture =
    "CREATE TABLE IF NOT EXISTS document (id INTEGER PRIMARY KEY, code VARCHAR(45), issue_date DATETIME, "
    "due_date DATETIME, note TEXT, description TEXT, customer_id INT, supplier_id INT);"
    "CREATE TABLE IF NOT EXISTS document_item (id INTEGER PRIMARY KEY, document_id INT NOT NULL, item_id INT, "
    "description TEXT, quantity FLOAT, price FLOAT, discount FLOAT, discount_percent FLOAT, tax_percent INT, "
    "tax_amount FLOAT, total FLOAT);"
    "CREATE TABLE IF NOT EXISTS payment_type (id INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL);"
    "CREATE TABLE IF NOT EXISTS payment (id INTEGER PRIMARY KEY, document_id INT, payment_type_id INT, "
    "type INT, price FLOAT);"
    "INSERT INTO subject (id, name, address, code, vat) VALUES (1, 'Kupac d.o.o.', 'Ulica 1', '02000001', "
    "'30/31'), (2, 'Prodavnica', 'Trg 2', '03000002', NULL);"
    "INSERT INTO item (id, code, name, measure) VALUES (1, 'K1', 'Kafa', 'kom');"
    "INSERT INTO document (id, code, issue_date, due_date, note, customer_id, supplier_id) VALUES "
    "(5, '1.1.2026.17', '2026-03-01 10:00:00', '2026-03-16 00:00:00', 'Hvala', 1, 2);"
    "INSERT INTO document_item (id, document_id, item_id, description, quantity, price, discount, "
    "discount_percent, tax_percent, tax_amount, total) VALUES "
    "(1, 5, 1, '', 2, 1.5, 0, 0, 21, 0.52, 3), (2, 5, NULL, 'Usluga dostave', 1, 9.5, 0, 0, 21, 1.65, 9.5);"
    "INSERT INTO payment_type (id, name) VALUES (1, 'Gotovina');"
    "INSERT INTO payment (id, document_id, payment_type_id, type, price) VALUES (1, 5, 1, 0, 12.5);"
    "INSERT INTO fiscal (id, document_id, signature, code, amount) VALUES (5, 5, 'IKOF123', 'JIKR456', 12.5)";

} // namespace

// The tests go from the inside out: parsing a template, fetching its queries, rendering to PDF,
// then the report rows that point to templates. Rendering is judged by the text read back from the
// PDF, so a test sees what reached the page. The later tests share documentFixture, whose document
// has id 5; that is why 5 is passed as the variable and to preview().
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once, before the first test function.
    void initTestCase() { MasterDataResources::ensure(); }

    // Each error is only a part of the expected message. Where a line number is given it counts
    // from 1: in the second row two line breaks come before <slika/>, hence "red 3".
    void templateErrors_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error");
        QTest::newRow("not a report") << QByteArray("<izvjestaj/>") << "nema <report>";
        QTest::newRow("unknown element") << QByteArray("<report>\n<band type=\"title\">\n<slika/></band></report>")
                                         << "red 3: nepoznat element <slika>";
        QTest::newRow("detail without query") << QByteArray("<report><band type=\"detail\"/></report>")
                                              << "traka detalja bez upita";
        QTest::newRow("unknown band") << QByteArray("<report><band type=\"groupHeader\"/></report>")
                                      << "nepoznata vrsta trake";
        QTest::newRow("broken XML") << QByteArray("<report><query name=\"a\">x</report>") << "red 1";
    }
    void templateErrors()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, error);
        // The buffer reads from xml without copying it, so xml has to live as long as the buffer,
        // and the buffer must be open before load() reads it.
        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly);
        ReportTemplate definition;
        QVERIFY(!definition.load(&buffer));
        QVERIFY2(definition.lastError().contains(error), qPrintable(definition.lastError()));
    }

    void rendersToPdf()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        TempWorkDir work;
        // Row 3 belongs to document 8 and must not be printed. With the loop below, document 7
        // gets 2 + 126 = 128 rows, enough to spread the detail band over several pages.
        QString rows = "(1, 7, 'Kafa', 1.5), (2, 7, 'Čaj', 1.2), (3, 8, 'Drugi dokument', 9)";
        // QString::arg() replaces every %1 at once, so i = 4 gives (4, 7, 'Stavka 4', 4): the
        // number serves as id, in the name and as the price.
        for (int i = 4; i < 130; ++i)
            rows += QString(", (%1, 7, 'Stavka %1', %1)").arg(i);
        QVERIFY(db.exec("CREATE TABLE rt_doc (id INT, name TEXT, day TEXT);"
                        "INSERT INTO rt_doc VALUES (7, 'Račun broj 7', '2026-03-01T10:00:00');"
                        "CREATE TABLE rt_line (id INT, doc_id INT, name TEXT, price REAL);"
                        "INSERT INTO rt_line VALUES " + rows));
        QVERIFY(writeFile("probni.lrxml", lineReport));
        ReportEngine engine;
        QVERIFY2(engine.loadFromFile("probni.lrxml"), qPrintable(engine.lastError()));
        // Must be set before printing: both queries of the template use $V{id}, and a variable
        // without a value makes the fetch fail.
        engine.setReportVariable("id", 7);
        QVERIFY2(engine.printToPdf("probni.pdf"), qPrintable(engine.lastError()));
        // At least three, not an exact number, so that small changes in layout do not break the
        // test.
        QVERIFY(engine.pageCount() >= 3);

        const QString text = pdfText("probni.pdf");
        QVERIFY2(text.contains("Naslov 7: Račun broj 7"), qPrintable(text));
        // The column is ISO text with a time; the date format prints only 2026-03-01 as
        // 01.03.2026.
        QVERIFY(text.contains("Dana 01.03.2026"));
        // The stored 1.5 is printed with two decimals. The width of the gap depends on the page
        // layout, so any run of blanks is accepted.
        QVERIFY(text.contains(QRegularExpression("Kafa\\s+1\\.50")));
        QVERIFY(text.contains(QRegularExpression("Čaj\\s+1\\.20")));
        // The last row of the query, to show that no rows are lost at the end of the page breaks.
        QVERIFY(text.contains(QRegularExpression("Stavka 129\\s+129\\.00")));
        QVERIFY(!text.contains("Drugi dokument"));
        QVERIFY(text.contains("Kraj"));
        // The footer on every page, the column header on every page of rows.
        const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
        // pdftotext ends each page with a form feed, so the split leaves an empty piece after the
        // last page, which is skipped to keep the counts equal.
        QCOMPARE(pages.size(), engine.pageCount());
        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY(pages.at(page).contains(QString("Strana %1").arg(page + 1)));
            // A page may hold nothing but the summary, so the header is required only where rows
            // are printed. The header is "Stavka" followed by the end of the line, while a row has
            // a number after the word and cannot be taken for it.
            if (pages.at(page).contains(QRegularExpression("Stavka \\d|Kafa")))
                QVERIFY(pages.at(page).contains(QRegularExpression("Stavka\\s*\\n")));
        }
    }

    void variablesAreBoundValues()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("CREATE TABLE rt_doc (id INT, name TEXT, day TEXT); INSERT INTO rt_doc VALUES (7, 'a', NULL);"
                        "CREATE TABLE rt_line (id INT, doc_id INT, name TEXT, price REAL);"
                        "INSERT INTO rt_line VALUES (1, 7, 'x', 1), (2, 8, 'y', 2)"));
        QByteArray xml(lineReport);
        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly);
        ReportTemplate definition;
        QVERIFY(definition.load(&buffer));
        // Pasted into the SQL, this text would turn the condition into one that is true for both
        // lines. Bound as a value it is compared with doc_id as a whole, equals neither 7 nor 8,
        // and the fetch succeeds with no rows.
        ReportRenderer bound(definition, {{"id", "7 OR 1=1"}});
        QVERIFY(bound.fetch());
        QCOMPARE(bound.rowCount("lines"), 0); // a value, not SQL
        // The counterpart with a real id: of the two lines only the one of document 7 is fetched,
        // so the zero above is not due to a broken query.
        ReportRenderer plain(definition, {{"id", 7}});
        QVERIFY(plain.fetch());
        QCOMPARE(plain.rowCount("lines"), 1);

        // The template asks for id but only broj is given. The fetch stops, and the message names
        // the variable the template wanted, not the one supplied.
        ReportRenderer unknown(definition, {{"broj", 7}});
        QVERIFY(!unknown.fetch());
        QVERIFY(unknown.lastError().contains("nepoznata promjenljiva id"));
        // Only the second query loses its table; rt_doc remains, so the error has to name the
        // query that failed.
        QVERIFY(db.exec("DROP TABLE rt_line"));
        ReportRenderer failing(definition, {{"id", 7}});
        QVERIFY(!failing.fetch());
        QVERIFY2(failing.lastError().startsWith("upit lines:"), qPrintable(failing.lastError()));
    }

    // The folder keeps its final slash, so folder and file joined give the path again: "/data/"
    // splits into "/data/" and an empty file name, and a path without a slash has an empty folder.
    void splitPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::newRow("shipped") << "/data/report/invoice.lrxml" << "/data/report/" << "invoice.lrxml";
        QTest::newRow("no slash") << "invoice.lrxml" << "" << "invoice.lrxml";
        QTest::newRow("trailing slash") << "/data/" << "/data/" << "";
    }
    void splitPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QString f, n;
        Report::splitPath(path, &f, &n);
        QCOMPARE(f, folder);
        QCOMPARE(n, file);
    }

    void shippedTemplates()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        TempWorkDir work;
        // Inserts document 5 with its items, payment and fiscal row, which the templates look up
        // through the variable id.
        QVERIFY(db.exec(documentFixture));

        QStringList shipped;
        QDirIterator it(":/data/report");
        while (it.hasNext())
            shipped << it.next();
        // Fixes the number of templates, so adding or removing one means changing this line; it
        // also keeps the loop from passing over an empty folder.
        QCOMPARE(shipped.size(), 8);
        for (const QString &resource : qAsConst(shipped)) {
            // A new engine for each template, so no variable, error or layout carries over from
            // the one before.
            ReportEngine engine;
            QVERIFY2(engine.loadFromFile(resource), qPrintable(resource + ": " + engine.lastError()));
            engine.setReportVariable("id", 5);
            // completeBaseName() cuts only the last suffix. With baseName(), which cuts at the
            // first dot, invoice.rs.qsqlite would become plain invoice and share its PDF with the
            // other invoice.
            const QString pdf = QFileInfo(resource).completeBaseName() + ".pdf";
            QVERIFY2(engine.printToPdf(pdf), qPrintable(resource + ": " + engine.lastError()));
        }
        const QString invoice = pdfText("invoice.pdf");
        // The values come from different tables: subjects, document, items, payment and fiscal.
        // The two items add up to 3 + 9.5 = 12.5, equal to the payment and printed as 12.50.
        for (const char *expected : {"Kupac d.o.o.", "Prodavnica", "1.1.2026.17", "Kafa", "Usluga dostave",
                                     "12.50", "Gotovina", "IKOF123", "JIKR456", "01.03.2026"})
            QVERIFY2(invoice.contains(QString::fromUtf8(expected)), qPrintable(QString(expected) + "\n" + invoice));
        QVERIFY(pdfText("invoice.rs.qsqlite.pdf").contains(QStringLiteral("Рачун/отпремница")));
    }

    void previewsAndDiskCopies()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        TempWorkDir work;
        QVERIFY(db.exec(documentFixture));
        // No ids are given, so the three rows are numbered 1, 2, 3 in this order; the lookups
        // below count on it.
        QVERIFY(db.exec("INSERT INTO report (type, code, name, path) VALUES "
                        "('lime', 'items', 'Spisak', '/data/report/item-list.lrxml'), "
                        "('lime', 'installment', 'Plan otplate', '/data/report/installment.lrxml'), "
                        "('lime', 'evil', 'Van foldera', '/data/../../x/evil.lrxml')"));
        ReportModel *model = ReportModel::instance();
        auto *items = static_cast<Report *>(model->rowsById.value(1));
        // The leading slash of the stored path does not mean the root of the disk: the copy is
        // expected under the working folder.
        const QString disk = work.filePath("data/report/item-list.lrxml");

        // The answer must be waiting before preview() opens its dialog. Rejected only closes the
        // preview, and preview() still returns true, so closing it does not count as an error.
        DialogAnswerer::instance()->answerResult("ReportPreview", QDialog::Rejected);
        QVERIFY2(items->preview(5), qPrintable(items->lastError()));
        QCOMPARE(DialogAnswerer::instance()->answered(), QStringList{"ReportPreview"});
        QVERIFY(QFileInfo::exists(disk));

        // The installation's own copy stays at the next preview ...
        QFile copy(disk);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // Changes the title, so the edited copy can be told from the shipped template in the
        // comparisons below.
        QByteArray edited = copy.readAll().replace("Spisak artikala", "Naš spisak");
        // The same QFile is opened again after the next preview, which would fail if it were still
        // open; closing also frees the file for writeFile().
        copy.close();
        QVERIFY(writeFile(disk, edited));
        DialogAnswerer::instance()->answerResult("ReportPreview", QDialog::Rejected);
        QVERIFY(items->preview(5));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), edited);
        copy.close();
        // ... until deploy puts the shipped one back.
        items->deploy();
        QFile resource(":/data/report/item-list.lrxml");
        QVERIFY(copy.open(QIODevice::ReadOnly) && resource.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), resource.readAll());

        // Rows whose template is not shipped, or that point outside the
        // working folder, fail with the line the callers know.
        for (int id : {2, 3}) {
            // A new capture for each id, so the message of the first failure cannot stand in for
            // the second.
            LogCapture log;
            QVERIFY(!static_cast<Report *>(model->rowsById.value(id))->preview(5));
            QVERIFY(log.contains(QtCriticalMsg, "greska ucitavanja definicije izvjestaja"));
        }
        QVERIFY(!QFileInfo::exists(work.filePath("x")));
        // Still two, from the successful previews of row 1: a report that cannot be loaded fails
        // before any dialog opens.
        QCOMPARE(DialogAnswerer::instance()->answered().size(), 2);
    }
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
