// The e-fiscal summary report of a period on both engines: receipt number
// range with the missing count, signed but unregistered sales, turnover by
// type, discounts, taxes, payments and cash, and the preview's refusal.
#include "DialogAnswerer.h"
#include "EFIThermalPrinter.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "ReceiptTestSupport.h"
#include "StoredTime.h"
#include "TempWorkDir.h"

#include <QDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The one reference date: sales, report bounds and fixed clocks are offsets from this local
// midnight.
const QDateTime day(QDate(2026, 1, 10), QTime(0, 0));

bool run(const QString &sql, const QVariantList &values = {})
{
    // Uses the default connection, so a fixture must be alive when this is called. Values fill the
    // question marks in list order.
    QSqlQuery query;
    query.prepare(sql);
    // Date-times go in as the program keeps them (UTC), so that the
    // report's bounds find them in any time zone.
    for (const QVariant &value : values)
        query.addBindValue(value.userType() == QMetaType::QDateTime
                               ? StoredTime::bound(query.driver(), value.toDateTime())
                               : value);
    // The error is logged with its statement and passed up as false, so QVERIFY(addSales(db))
    // stops the test instead of letting it report on half the data.
    if (!query.exec()) {
        qWarning() << query.lastError().text() << sql;
        return false;
    }
    return true;
}

// Receipts numbered 1 to 10 without 4 and 7, each one line of 12.10 at
// 21 % paid in cash; 2 and 3 signed but never registered; 5 a refund of
// 12.10 with reason "Reklamacija" and a discount of 1.00; a deposit of 50
// and a withdrawal of 20.
bool addSales(MasterFixture &db)
{
    if (!db.exec("INSERT INTO subject (id, name) VALUES (10, 'Radnja');"
                 "INSERT INTO item (id, code, name, price) VALUES (1, 'A1', 'Artikal', 12.10);"
                 "INSERT INTO tax (id, name, percent) VALUES (1, 'PDV 21', 21);"
                 "INSERT INTO document_type (id, name, type, customer, stock, payment, code, report, fiscal, sync) VALUES"
                 " (1, 'Racun', 'invoice', 0, 1, 1, 1, 0, 3, 1), (9, 'Depozit', 'deposit', 0, 0, 0, 9, 0, 1, 0),"
                 " (10, 'Isplata', 'withdraw', 0, 0, 0, 10, 0, 2, 0);"
                 "INSERT INTO document_option (id, document_type_id, name) VALUES (1, 1, 'Reklamacija');"
                 "INSERT INTO payment_type (id, name, fiscal_id) VALUES (1, 'Gotovina', 0)"))
        return false;
    // Ids run 1 to 8 without a gap while the numbers skip 4 and 7 (number 5 has id 4), so a
    // missing count taken from ids would find nothing.
    int id = 0;
    for (int number : {1, 2, 3, 5, 6, 8, 9, 10}) {
        ++id;
        // The refund is an ordinary invoice with quantity -1 and the option set: tax -2.10, total
        // -12.10. Its discount of 1.00 stays positive.
        const bool refund = number == 5;
        const double quantity = refund ? -1 : 1;
        if (!run("INSERT INTO document (id, type_id, type, number, status, supplier_id, issue_date, document_option_id) "
                 "VALUES (?, 1, 'invoice', ?, 'ok', 10, ?, ?)",
                 {id, number, day.addSecs(3600 * number), refund ? QVariant(1) : QVariant(QVariant::Int)})
            || !run("INSERT INTO document_item (document_id, item_id, quantity, price, discount, tax_id, tax_amount, "
                    "total) VALUES (?, 1, ?, 12.10, ?, 1, ?, ?)",
                    {id, quantity, refund ? 1.0 : 0.0, quantity * 2.10, quantity * 12.10})
            || !run("INSERT INTO payment (document_id, payment_type_id, type, price) VALUES (?, 1, 0, ?)",
                    {id, quantity * 12.10}))
            return false;
        // These two get a signature and no code, which marks them as unregistered. The other sales
        // have no fiscal row at all and must not be counted, so the report says 2.
        if (number == 2 || number == 3)
            if (!run("INSERT INTO fiscal (document_id, signature) VALUES (?, 'S')", {id}))
                return false;
    }
    // The amounts of the deposit and the withdrawal are kept in the fiscal row, not in items or
    // payments. They fall at 00:30 and 20:00, both inside the day.
    return run("INSERT INTO document (id, type_id, type, status, supplier_id, issue_date) VALUES"
               " (20, 9, 'deposit', 'ok', 10, ?), (21, 10, 'withdraw', 'ok', 10, ?)",
               {day.addSecs(1800), day.addSecs(20 * 3600)})
        && run("INSERT INTO fiscal (document_id, amount, code) VALUES (20, 50, 'D'), (21, 20, 'W')");
}

// Trimming drops the padding at the line ends, so expectations need not repeat it; blanks between
// columns remain and are compared.
QStringList shown(EFIThermalPrinter &printer)
{
    QStringList lines = printer.mirrorDocument()->toPlainText().split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    return lines;
}

// The lines appear in this order, others may stand between them.
bool inOrder(const QStringList &lines, const QStringList &wanted)
{
    // Index of the next wanted line. For wanted a, b and lines a, x, b it goes 1, 1, 2 and ends at
    // the list's size, which means found in order.
    int at = 0;
    for (const QString &line : lines)
        if (at < wanted.size() && line == wanted.at(at))
            ++at;
    // Names the first line that was not reached; it may be absent or merely stand too early.
    if (at < wanted.size())
        qWarning() << "missing" << wanted.at(at) << "in" << lines;
    return at == wanted.size();
}
} // namespace

class TestEfiSummary : public QObject
{
    Q_OBJECT

private slots:
    // One row for each engine, so the report's SQL has to give the same figures on them.
    void report_data() { DbFixture::addEngineRows(); }
    void report()
    {
        MASTER_FIXTURE(db);
        QVERIFY(addSales(db));
        TempWorkDir dir;
        // The report is made three days later; its bounds must come from the arguments and not
        // from the current date.
        FixedClock clock(day.addDays(3));
        CodesFiscalizer efi;
        EFIThermalPrinter printer;
        printer.setObjectName(QStringLiteral("efi"));
        WriteRecorder out(&printer);
        // sumReport() shows a preview before printing, so the consent is registered beforehand.
        DialogAnswerer::instance()->answerResult(QString(), QDialog::Accepted);
        printer.sumReport(day, QDateTime(day.date(), QTime(23, 59)));
        QCOMPARE(out.writes.size(), 1);
        const QString dots(48, QLatin1Char('.'));
        // Numbers 1 to 10 with 8 receipts leave 2 missing. Unregistered: 2 x 12.10 = 24.20. Seven
        // sales give 84.70 with 14.70 tax; the refund gives -12.10 - 1.00 = -13.10, together
        // 71.60. Payments leave the discount out: 84.70 - 12.10 = 72.60. Cash is 72.60 + 50.00 -
        // 20.00 = 102.60.
        QVERIFY(inOrder(shown(printer),
                        {"SUMARNI FISKALNI IZVJEŠTAJ", "Od: 2026-01-10T00:00:00", "Do: 2026-01-10T23:59:00",
                         "Dokumenti 1 - 10", "Nedostaje 2 dokumenata", "Nefiskalizovanih računa: 2",
                         "Porez: 4.20, Promet: 24.20", "Promet po vrsti dokumenta",
                         "7    Racun                       14.70     84.70",
                         "1    Racun Reklamacija           -2.10    -13.10",
                         "Ukupno:                          12.60     71.60", "Popust po vrsti dokumenta",
                         "1    Racun Reklamacija                      1.00",
                         "Popust:                                     1.00", "Promet po poreskim stopama",
                         "Promet po načinu plaćanja", "Gotovina                                   72.60",
                         "Promet gotovine", "Uplata                                     50.00",
                         "Isplate                                   -20.00", "Gotovina u kasi:    102.60"}));
        // Sales and refunds come in the engine's grouping order.
        QVERIFY(shown(printer).contains(QStringLiteral("Prodaja                                    84.70")));
        // Refunds are -12.10 here, as paid, against -13.10 in the turnover by type, where the
        // discount is taken off.
        QVERIFY(shown(printer).contains(QStringLiteral("Povrati                                   -12.10")));
        // The label's padding goes to the paper only.
        QVERIFY(out.writes.first().contains(QByteArray("Gotovina u kasi:") + QByteArray(22, ' ')
                                            + QByteArray("    102.60")));
        QVERIFY(printer.mirrorDocument()->toPlainText().contains(dots));
    }

    void emptyPeriodAndTwoDates()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(addSales(db));
        TempWorkDir dir;
        EFIThermalPrinter printer;
        WriteRecorder out(&printer);
        DialogAnswerer::instance()->answerResult(QString(), QDialog::Accepted);
        // Five to seven days later there are no documents: the number range stays blank around its
        // dash and sums print as 0.00.
        printer.sumReport(day.addDays(5), day.addDays(7));
        const QStringList lines = shown(printer);
        QVERIFY(inOrder(lines, {"Dokumenti  -", "Svi računi su fiskalizovani", "Popust:                                     0.00",
                                "Isplate                                     0.00"}));
        // With nothing missing the line is left out altogether, not printed with a zero.
        QVERIFY(!lines.contains(QStringLiteral("Nedostaje 0 dokumenata")));
        QVERIFY(!printer.mirrorDocument()->toPlainText().contains(QStringLiteral("Gotovina u kasi:")));
        // An empty report, once confirmed, is still printed.
        QCOMPARE(out.writes.size(), 1);
    }

    void previewRefused()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(addSales(db));
        TempWorkDir dir;
        // Noon becomes the end of the period. Receipt number n was issued at n o'clock, so 1 to 10
        // are inside and the withdrawal at 20:00 is not.
        FixedClock clock(day.addSecs(12 * 3600));
        EFIThermalPrinter printer;
        printer.setObjectName(QStringLiteral("efi"));
        WriteRecorder out(&printer);
        LogCapture log;
        DialogAnswerer::instance()->answerResult(QString(), QDialog::Rejected);
        // An invalid end closes the period now: the sales up to noon only.
        printer.sumReport(day, QDateTime());
        // Refusal stops the bytes, but the mirror was filled for the preview, so the period and
        // range can still be read from it.
        QVERIFY(out.writes.isEmpty());
        QVERIFY(log.contains(QStringLiteral("Korisnik nije potvrdio štampu")));
        QVERIFY(printer.mirrorDocument()->toPlainText().contains(QStringLiteral("Do: 2026-01-10T12:00:00")));
        QVERIFY(printer.mirrorDocument()->toPlainText().contains(QStringLiteral("Dokumenti 1 - 10")));
    }
};

QTEST_MAIN(TestEfiSummary)
#include "tst_efisummary.moc"
