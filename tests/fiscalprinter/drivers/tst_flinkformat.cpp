// What the file-exchange driver writes and how it reads answer lines,
// without the printer.
#include "FLinkFormat.h"

#include <QtTest>

// Checks the file exchange at the level of text, by direct calls on FLinkFormat: the bytes of a
// request line and its file name, the letters in the printer's encoding, and the splitting of
// answers into status, figures, articles and numbers. Tests with a _data partner run once per row,
// and QTEST compares against the column it names. Apart from parse(), the readers of answers
// return a flag and fill their result through a pointer, so a refusal is checked by the flag
// alone.
class TstFLinkFormat : public QObject
{
    Q_OBJECT

private slots:
    void requestLinesAndNames()
    {
        QCOMPARE(FLinkFormat::commandLine('V', "1", "E0"), QByteArray("V,1,______,_,__;E0"));
        QCOMPARE(FLinkFormat::commandLine('D', "7", QByteArray()), QByteArray("D,7,______,_,__;"));
        const QDateTime at(QDate(2022, 10, 25), QTime(14, 3, 7));
        QCOMPARE(FLinkFormat::baseName(at, 'S', 17), QStringLiteral("2022.10.25_14.03.07_S17"));
        QCOMPARE(FLinkFormat::number(1.25, 2), QByteArray("1.25"));
        // A value that rounds to zero has to lose its minus sign as well: -0.001 gives 0.00, not
        // -0.00.
        QCOMPARE(FLinkFormat::number(-0.001, 2), QByteArray("0.00"));
        QCOMPARE(FLinkFormat::number(1234567.5, 3), QByteArray("1234567.500"));
    }

    void nationalLettersBothWays()
    {
        const QByteArray utf8 = QStringLiteral("Šljive žute čćđ ČĆĐŽ €").toUtf8();
        const QByteArray printer = FLinkFormat::toPrinter(utf8);
        // The bytes are those of Windows-1250, one per letter, where UTF-8 takes two or three. A
        // hex escape in a literal runs on through any hex digits that follow, so it matters that
        // the letters after 8A and 9E are not such digits.
        QCOMPARE(printer, QByteArray("\x8Aljive \x9Eute \xE8\xE6\xF0 \xC8\xC6\xD0\x8E \x80"));
        QCOMPARE(FLinkFormat::fromPrinter(printer), utf8);
        QCOMPARE(FLinkFormat::toPrinter("plain;1.50"), QByteArray("plain;1.50"));
    }

    void answerLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<char>("letter");
        QTest::newRow("ok with data") << QByteArray("JOk;LastReceiptNumber;105") << QByteArray("JOk")
                                      << QByteArray("LastReceiptNumber;105") << true << 'J';
        // With no semicolon there is nothing to split off, and rest repeats the whole line instead
        // of being empty.
        QTest::newRow("bare status") << QByteArray("SOk") << QByteArray("SOk") << QByteArray("SOk") << true << 'S';
        QTest::newRow("error") << QByteArray("SErr;12;Nema papira") << QByteArray("SErr")
                               << QByteArray("12;Nema papira") << false << 'S';
        // The letter is the first character of the status, so an empty status gives a zero
        // character and counts as not ok.
        QTest::newRow("empty status") << QByteArray(";x") << QByteArray() << QByteArray("x") << false << char(0);
    }

    void answerLines()
    {
        QFETCH(QByteArray, line);
        const FLinkFormat::Answer a = FLinkFormat::parse(line);
        QTEST(a.status, "status");
        QTEST(a.rest, "rest");
        QTEST(a.ok, "ok");
        QTEST(a.letter, "letter");
    }

    void reportFigures_data()
    {
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("total");
        QTest::addColumn<qint64>("number");
        // The third field is the turnover and the seventh the refunds, both in hundredths: (12550
        // - 550) / 100 = 120.00.
        QTest::newRow("day") << QByteArray("18,0,12550,0,0,0,550,0,0") << true << 120.0 << qint64(18);
        QTest::newRow("number beyond 32 bits") << QByteArray("20221025140307,0,100,0,0,0,0,0,0") << true << 1.0
                                               << qint64(20221025140307LL);
        QTest::newRow("eight fields") << QByteArray("1,0,100,0,0,0,0,0") << false << 0.0 << qint64(0);
        QTest::newRow("turnover not a number") << QByteArray("1,0,x,0,0,0,0,0,0") << false << 0.0 << qint64(0);
        QTest::newRow("refunds not a number") << QByteArray("1,0,5,0,0,0,,0,0") << false << 0.0 << qint64(0);
    }

    void reportFigures()
    {
        QFETCH(QByteArray, rest);
        FLinkFormat::ReportFigures figures;
        const bool valid = FLinkFormat::reportFigures(rest, &figures);
        QTEST(valid, "valid");
        // In the refused rows total and number are only fillers and are not compared.
        if (!valid)
            return;
        QTEST(figures.total, "total");
        QTEST(figures.number, "number");
    }

    void itemsAndNumbers()
    {
        FLinkFormat::Article item;
        QVERIFY(FLinkFormat::article("ReadArticle;17;\x8Aljiva;1.20;0.000;1;1;1;0", &item));
        QCOMPARE(item.id, 17);
        QCOMPARE(item.name, QStringLiteral("Šljiva"));
        QCOMPARE(item.price, 1.20);
        QCOMPARE(item.group, 1);
        // The same item is passed again on purpose: an answer with only an id has to clear the
        // name and price left from article 17.
        QVERIFY(FLinkFormat::article("ReadArticle;18", &item));
        QCOMPARE(item.id, 18);
        QVERIFY(item.name.isEmpty());
        QCOMPARE(item.price, 0.0);
        QVERIFY(!FLinkFormat::article("ReadArticle;x;a;1;0;1;1;1;0", &item));
        QVERIFY(!FLinkFormat::article("ReadArticle;5;a;cijena;0;1;1;1;0", &item));
        QVERIFY(!FLinkFormat::article("ReadArticle;", &item));
        // The id is all digits but does not fit an int, so it is refused rather than wrapped
        // round.
        QVERIFY(!FLinkFormat::article("ReadArticle;99999999999", &item));

        int number = 0;
        QVERIFY(FLinkFormat::receiptNumber("LastReceiptNumber;105", &number));
        QCOMPARE(number, 105);
        QVERIFY(!FLinkFormat::receiptNumber("LastReceiptNumber;", &number));
        QVERIFY(!FLinkFormat::receiptNumber("LastReceiptNumber", &number));
        // 3000000000 is above 2147483647, the largest 32-bit int.
        QVERIFY(!FLinkFormat::receiptNumber("LastReceiptNumber;3000000000", &number));

        int id = 0;
        QVERIFY(FLinkFormat::programmedId("Sok;1.50;0.000;1;1;2;0;123", &id));
        QCOMPARE(id, 123);
        // The id is the eighth field; with seven the answer is refused, and the last field is not
        // taken in its place.
        QVERIFY(!FLinkFormat::programmedId("Sok;1.50;0.000;1;1;2;0", &id));
    }
};

QTEST_MAIN(TstFLinkFormat)
#include "tst_flinkformat.moc"
