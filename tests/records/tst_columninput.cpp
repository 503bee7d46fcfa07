// Texts typed into the administration's editors, read by the declared type
// of their column: numbers with a decimal comma or point become exact
// decimal text, whole numbers and dates are checked, and a text the column
// cannot keep gives a reason instead of a value.
#include "ColumnInput.h"

#include <QDateTime>
#include <QLocale>
#include <QtTest>

#include <ctime>

// Runs two table-driven tests over the conversion between typed text and column values. One passes
// a declared type and a text to readTyped and expects either a value or a reason; the other turns
// a stored number into edit text and parses that text again. Each data method fills the table for
// the test of the same name. The date-time rows rely on the time zone set in initTestCase, which
// Qt Test runs before them.
class TestColumnInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Local times below depend on this zone: in December it is one hour ahead of UTC. tzset
        // makes the C library take up the changed variable.
        qputenv("TZ", "Europe/Podgorica");
        tzset();
    }

    void reads_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("value");
        // Empty when the text is read; else a part of the reason.
        QTest::addColumn<QString>("refusal");

        // A row without a refusal expects success. Reasons are decoded as UTF-8 because some
        // contain letters outside Latin-1.
        const auto row = [](const char *name, const char *type, const QString &typed, const QVariant &value,
                            const char *refusal = "") {
            QTest::newRow(name) << QString::fromLatin1(type) << typed << value << QString::fromUtf8(refusal);
        };
        const QVariant none;
        // Expected decimals are strings, so the typed trailing zero survives: "1,50" gives "1.50",
        // not 1.5.
        row("decimal comma", "decimal(10,4)", "1,50", "1.50");
        row("decimal point", "decimal(10,4)", "1.50", "1.50");
        row("blanks around", "FLOAT", "  2,5 ", "2.5");
        // With both signs present, the last one is the decimal sign and the other separates groups
        // of three digits.
        row("groups and comma", "decimal(10,4)", "1.234,5", "1234.5");
        row("groups and point", "decimal(10,4)", "1,234.5", "1234.5");
        row("groups only", "DOUBLE", "1.234.567", "1234567");
        row("negative", "FLOAT(10,2)", "-0,5", "-0.5");
        row("no whole part", "REAL", ",25", "0.25");
        row("leading zeros", "REAL", "007", "7");
        // Trailing zeros do not count against the scale: 1,5000 fits two decimals, yet its text
        // keeps all four.
        row("trailing zeros within scale", "decimal(10,2)", "1,5000", "1.5000");
        row("empty is null", "decimal(10,4)", "", none);
        row("blank is null", "INT", "  ", none);
        row("word", "decimal(10,4)", "abc", none, "nije broj");
        row("letter after", "FLOAT", "1,5a", none, "nije broj");
        row("two decimal signs", "FLOAT", "1,2,3", none, "nije broj");
        // The group after the point has two digits instead of three, so the point cannot be a
        // group separator.
        row("bad groups", "FLOAT", "12.34,5", none, "nije broj");
        row("exponent", "DOUBLE", "1e3", none, "nije broj");
        row("inner blank", "DOUBLE", "1 234", none, "nije broj");
        row("more decimals than kept", "decimal(10,4)", "1,23456", none, "više od 4 decimala");
        // Precision 10 less scale 4 leaves six whole digits, and this number has seven.
        row("too large for the column", "decimal(10,4)", "1234567", none, "izvan dozvoljenog opsega");
        // Ten whole digits and six decimals make 16, one over the limit of 15.
        row("more digits than a double keeps", "FLOAT", "1234567890,123456", none, "više od 15 cifara");
        // A declared precision of zero sets no limit, so the number is still read.
        row("meaningless precision", "FLOAT(0,0)", "2,5", "2.5");

        row("whole", "int(11)", "12", qlonglong(12));
        row("whole negative", "INTEGER", "-3", qlonglong(-3));
        // Whole-number columns refuse a point or comma outright, even where the value would be
        // whole, as in 2,0.
        row("whole with a point", "int(11)", "1.000", none, "nije cio broj");
        row("whole with a comma", "INT", "2,0", none, "nije cio broj");
        // The 11 in int(11) is not the limit; the 32-bit maximum of 2147483647 is. The same text
        // passes for bigint below.
        row("whole too large", "int(11)", "3000000000", none, "izvan dozvoljenog opsega");
        row("wide whole", "bigint(20)", "3000000000", qlonglong(3000000000LL));
        row("tiny", "tinyint(1)", "300", none, "izvan dozvoljenog opsega");
        row("unsigned", "int(10) unsigned", "-1", none, "izvan dozvoljenog opsega");

        // The next four rows must all give this instant. The one ending in Z says 11:30 UTC, which
        // is 12:30 local time in December.
        const QDateTime noon(QDate(2026, 12, 15), QTime(12, 30), Qt::LocalTime);
        row("date-time iso", "DATETIME", "2026-12-15 12:30:00", noon);
        row("date-time as the lists show it", "datetime", "15.12.26. 12:30:00", noon);
        row("date-time as people write it", "TIMESTAMP", "15.12.2026 12:30", noon);
        row("date-time with offset", "DATETIME", "2026-12-15T11:30:00Z", noon);
        row("date alone at midnight", "DATETIME", "15.12.2026.", QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
        row("no such day", "DATETIME", "32.12.2026 10:00", none, "nije datum i vrijeme");
        row("words for a date-time", "DATETIME", "sutra", none, "nije datum i vrijeme");
        // Date columns give ISO text rather than a date object, and local dates are read day
        // first, so 5.1.2026 is 5 January.
        row("date iso", "date", "2026-12-15", "2026-12-15");
        row("date local", "DATE", "5.1.2026", "2026-01-05");
        row("date that is none", "date", "2026-02-30", none, "nije datum");
        row("time", "time", "7:05", "07:05:00");

        // Text columns take the input unchanged, with no trimming and no number conversion.
        row("text keeps its comma", "VARCHAR(45)", "1,50", "1,50");
        row("text keeps its blanks", "TEXT", " a ", " a ");
        row("undeclared is text", "", "x", "x");
    }

    void reads()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(QVariant, value);
        QFETCH(QString, refusal);

        // Starts non-empty so that the check for an empty problem proves a successful read clears
        // it.
        QString problem = QStringLiteral("stale");
        const QVariant read = ColumnInput::readTyped(type, QStringLiteral("Cijena"), typed, &problem);
        if (!refusal.isEmpty()) {
            QVERIFY2(problem.contains(refusal), qPrintable(problem));
            // The reason names the column and what was typed.
            QVERIFY2(problem.startsWith(QStringLiteral("Cijena: \"") + typed.trimmed() + QLatin1Char('"')), qPrintable(problem));
            QVERIFY(read.isNull());
            return;
        }
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(read.isNull(), value.isNull());
        if (value.userType() == QMetaType::QDateTime) {
            // Comparing milliseconds since the epoch tests the instant, whatever time
            // specification the returned value carries.
            QCOMPARE(read.toDateTime().toMSecsSinceEpoch(), value.toDateTime().toMSecsSinceEpoch());
            return;
        }
        QCOMPARE(read, value);
    }

    // A stored number shown for typing over reads back as the same number.
    void editTextReadsBack_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("price") << QVariant(1.5) << "1,5";
        // Small numbers must appear in plain digits, not with an exponent, since readTyped refuses
        // exponents.
        QTest::newRow("small") << QVariant(0.0001) << "0,0001";
        QTest::newRow("tenth") << QVariant(0.1) << "0,1";
        // No group separators are shown, although the locale has them.
        QTest::newRow("large") << QVariant(1234567.0) << "1234567";
        QTest::newRow("negative") << QVariant(-2.75) << "-2,75";
        QTest::newRow("whole") << QVariant(qlonglong(12)) << "12";
        QTest::newRow("text is no number") << QVariant(QStringLiteral("1.5")) << "";
        QTest::newRow("null") << QVariant() << "";
        // This variant has a type but no value; its toInt() would give 0, so nullness must be
        // checked for the text to stay empty.
        QTest::newRow("null number of a driver") << QVariant(QVariant::Int) << "";
        QTest::newRow("null double of a driver") << QVariant(QVariant::Double) << "";
    }

    void editTextReadsBack()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        // This locale supplies the decimal comma seen in the expected texts.
        const QString text = ColumnInput::editText(stored, QLocale(QStringLiteral("sr_Latn_ME")));
        QCOMPARE(text, shown);
        // Only the double rows go on to the parse back; empty texts hold no number and the
        // qlonglong row ends here.
        if (shown.isEmpty() || stored.userType() != QMetaType::Double)
            return;
        QCOMPARE(ColumnInput::decimalText(text).toDouble(), stored.toDouble());
    }
};

QTEST_MAIN(TestColumnInput)
#include "tst_columninput.moc"
