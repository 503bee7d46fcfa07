// The search line's grammar: quantities before '*', text after ';',
// weighted barcodes (scale labels with real EAN-13 check digits), plain
// barcodes, codes and part numbers, and the search-kind switches.
#include "Item.h"
#include "MasterFixture.h"
#include "RetailFixture.h"
#include "SearchLineParser.h"

#include <QtTest>

// Feeds typed entries to a SearchLineParser and compares the outcome's kind, item, quantity and
// message with a table of expected values. The items and barcodes are written once into a shared
// database before the first row, and the rows only look them up. Each row gets a new parser, so no
// search type or quantity carries over to the next. The last test needs no items: it checks the
// parser's switches and the pay suffix directly. The outcome's kind is declared as a metatype
// because Qt Test stores column values by their type.
Q_DECLARE_METATYPE(SearchLineParser::Outcome::Kind)

class TestSearchLine : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<MasterFixture> m_db;

private slots:
    // A failed check here keeps Qt Test from running the other test functions, so the rows can
    // rely on these items being there.
    void initTestCase()
    {
        m_db.reset(new MasterFixture(DbFixture::Sqlite));
        QVERIFY(m_db->isValid());
        // The values are chosen to collide. '12345' is the code of item 1 and the part number of
        // item 6, which shows the search order. '01234' has the five digits a scale label carries.
        // Item 90 has type 0, and the rows expect its barcodes to end in an unknown item. Changing
        // a value here changes the meaning of several rows below.
        QVERIFY(m_db->exec(
            "INSERT INTO item (id, type_id, code, part_number, name, price) VALUES "
            "(1, 1, '12345', NULL, 'Hljeb', 1.2), (2, 1, '01234', NULL, 'Sir', 9), "
            "(3, 1, 'X7', 'PN-7', 'Filter', 15), (4, 1, '4711', NULL, 'Voda', 0.8), "
            "(5, 1, 'W77', NULL, 'Šunka', 14), (6, 1, '99', '12345', 'Dupli', 3), "
            "(90, 0, 'G', NULL, 'Grupa', 0);"
            "INSERT INTO item_barcode (item_id, barcode, quantity) VALUES "
            "(4, '5901234123457', 6), (5, '280077700000', 1), (90, '111', 1), (90, '290088800000', 1), "
            "(1, '777', 0)"));
        // An EAN-13 sanity check of the helper itself: a published example.
        QCOMPARE(ean13("590123412345"), QStringLiteral("5901234123457"));
    }
    void cleanupTestCase() { m_db.reset(); }

    // An item id of 0 stands for no item. The values must follow the column order with the exact
    // type, so a quantity is written 1.0 and not 1: Qt Test aborts on an int in a double column.
    void grammar_data()
    {
        QTest::addColumn<QString>("searchType");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("lineText");
        QTest::addColumn<SearchLineParser::Outcome::Kind>("kind");
        QTest::addColumn<int>("itemId");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("message");
        using K = SearchLineParser::Outcome;
        // The label is read as 28, the code 01234 and the weight 01500, which gives 1.500. The 29
        // label below carries whole units instead: 00012 gives 12.
        const QString w28 = ean13("280123401500");
        const QString w29 = ean13("290123400012");
        // The search type has one digit per kind: barcode, code, part number. "110" therefore
        // leaves part numbers out.
        QTest::newRow("code") << "110" << "12345" << "" << K::Found << 1 << 1.0 << "";
        QTest::newRow("quantity") << "110" << "3*12345" << "" << K::Found << 1 << 3.0 << "";
        QTest::newRow("decimal quantity") << "110" << "0.25*12345" << "" << K::Found << 1 << 0.25 << "";
        // The program's locale writes a decimal comma: both separators read.
        QTest::newRow("decimal comma") << "110" << "1,5*12345" << "" << K::Found << 1 << 1.5 << "";
        QTest::newRow("grouped thousands") << "110" << "1.000,5*12345" << "" << K::Stop << 0 << 0.0
                                           << "Nepravilan unos kolicine 1.000,5";
        QTest::newRow("quantity only") << "110" << "3*" << "" << K::Stop << 0 << 3.0 << "Niste unijeli sifru/barkod";
        QTest::newRow("empty") << "110" << "" << "" << K::Stop << 0 << 1.0 << "Niste unijeli sifru/barkod";
        QTest::newRow("zero quantity") << "110" << "0*12345" << "" << K::Stop << 0 << 0.0 << "Nepravilan unos kolicine 0";
        QTest::newRow("unreadable quantity") << "110" << "abc*12345" << "" << K::Stop << 0 << 0.0
                                             << "Nepravilan unos kolicine abc";
        QTest::newRow("minus zero") << "110" << "-0*12345" << "" << K::Stop << 0 << 0.0 << "Nepravilan unos kolicine -0";
        // Found can still carry a message: the item is delivered together with the complaint about
        // its quantity.
        QTest::newRow("negative") << "110" << "-2*12345" << "" << K::Found << 1 << -2.0 << "Neispravna kolicina -2.00";
        // No number, out of the line's range, or nothing at three decimals:
        // refused, never a line of 0.000 and never cut down to the range.
        for (const char *q : {"nan", "inf", "-inf", "1e309", "1e-10", "0.0004", "10000000", "1e300"})
            QTest::newRow(q) << "110" << QString(q) + "*12345" << "" << K::Stop << 0 << 0.0
                             << QString("Nepravilan unos kolicine ") + q;
        // 0.0005 rounds to 0.001 and passes, while 0.0004 above rounds to 0.000 and is refused.
        // The outcome keeps the typed value unrounded.
        QTest::newRow("rounds up to a thousandth") << "110" << "0.0005*12345" << "" << K::Found << 1 << 0.0005 << "";
        QTest::newRow("largest quantity") << "110" << "9999999.999*12345" << "" << K::Found << 1 << 9999999.999 << "";
        // The typed 2000000 is within range; only the product with the barcode's 6 units leaves
        // it, so the range has to be checked again after multiplying.
        QTest::newRow("barcode units beyond the range") << "110" << "2000000*5901234123457" << "" << K::Found << 4
                                                        << 12000000.0 << "Neispravna kolicina 12000000.00";
        QTest::newRow("two stars") << "110" << "2*3*12345" << "" << K::Stop << 0 << 1.0
                                   << "Nepravilan unos 2*3*12345 znak '*' se koristi za kolicinu";
        QTest::newRow("semicolon") << "110" << "12345;xyz" << "" << K::Found << 1 << 1.0 << "";
        // The text after ';' is cut before stars are looked for, so the quantity stays 1.
        QTest::newRow("semicolon hides star") << "110" << "12345;2*" << "" << K::Found << 1 << 1.0 << "";
        QTest::newRow("barcode quantity") << "110" << "5901234123457" << "" << K::Found << 4 << 6.0 << "";
        QTest::newRow("barcode times typed") << "110" << "2*5901234123457" << "" << K::Found << 4 << 12.0 << "";
        QTest::newRow("barcode of zero units") << "110" << "777" << "" << K::Found << 1 << 0.0
                                               << "Neispravna kolicina 0.00";
        QTest::newRow("barcode, unknown item") << "110" << "111" << "" << K::Stop << 0 << 1.0
                                               << "; Barkod pronadjen, nepoznat artikal 90";
        QTest::newRow("weighted 28 by code") << "110" << w28 << "" << K::Found << 2 << 1.5 << "";
        // The label's weight takes the place of the typed 5: 1.5, not 7.5.
        QTest::newRow("weighted replaces typed") << "110" << "5*" + w28 << "" << K::Found << 2 << 1.5 << "";
        QTest::newRow("weighted 29 by code") << "110" << w29 << "" << K::Found << 2 << 12.0 << "";
        QTest::newRow("weighted 12 chars") << "110" << QString("280123401500") << "" << K::Found << 2 << 1.5 << "";
        // No item has the code 00777. The label matches the stored barcode 280077700000, the same
        // digits with the weight at zero, and its own 02250 gives 2.25.
        QTest::newRow("weighted by template") << "110" << ean13("280077702250") << "" << K::Found << 5 << 2.25 << "";
        QTest::newRow("weighted template, unknown item")
            << "110" << ean13("290088800003") << "" << K::Stop << 0 << 3.0
            << "Barkod (tezinski) pronadjen, nepoznat artikal 90";
        QTest::newRow("weighted, no code: not found") << "110" << ean13("289999901000") << "" << K::NotFound << 0 << 1.0
                                                      << ean13("289999901000") + "; Artikal nije pronadjen";
        QTest::newRow("11 chars is no weight") << "110" << "28012340150" << "" << K::NotFound << 0 << 1.0
                                               << "28012340150; Artikal nije pronadjen";
        // Code search is on and item 2 has the code 01234, yet with the barcode digit at 0 the
        // label is not taken apart.
        QTest::newRow("weights need barcode search") << "010" << w28 << "" << K::NotFound << 0 << 1.0
                                                     << w28 + "; Artikal nije pronadjen";
        QTest::newRow("part number off") << "110" << "PN-7" << "" << K::NotFound << 0 << 1.0
                                         << "PN-7; Artikal nije pronadjen";
        QTest::newRow("part number on") << "111" << "PN-7" << "" << K::Found << 3 << 1.0 << "";
        QTest::newRow("code before part number") << "111" << "12345" << "" << K::Found << 1 << 1.0 << "";
        QTest::newRow("part number only") << "001" << "12345" << "" << K::Found << 6 << 1.0 << "";
        // Positions missing from a short search type count as off, so the code is not searched.
        QTest::newRow("short search type") << "1" << "12345" << "" << K::NotFound << 0 << 1.0
                                           << "12345; Artikal nije pronadjen";
        // An entry without a star takes the quantity still standing in the line.
        QTest::newRow("star left in the line") << "110" << "4711" << "4*" << K::Found << 4 << 4.0 << "";
        // Unlike in the entry, an unreadable quantity in the line does not stop the search: it
        // counts as 0 and the item is still found.
        QTest::newRow("unreadable star in the line") << "110" << "4711" << "x*" << K::Found << 4 << 0.0
                                                     << "Neispravna kolicina 0.00";
        QTest::newRow("no number in the line") << "110" << "4711" << "nan*" << K::Found << 4 << 0.0
                                               << "Neispravna kolicina 0.00";
    }
    void grammar()
    {
        QFETCH(QString, searchType);
        QFETCH(QString, entry);
        QFETCH(QString, lineText);
        QFETCH(SearchLineParser::Outcome::Kind, kind);
        QFETCH(int, itemId);
        QFETCH(double, quantity);
        QFETCH(QString, message);
        SearchLineParser parser;
        parser.setSearchType(searchType);
        const SearchLineParser::Outcome outcome = parser.resolve(entry, lineText);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.item ? outcome.item->id() : 0, itemId);
        // Quantities are not compared for entries refused as malformed. Other stops are, such as
        // "3*", which keeps its 3.
        if (kind != SearchLineParser::Outcome::Stop || !message.startsWith("Nepravilan unos "))
            QCOMPARE(outcome.quantity, quantity);
    }

    void switchesAndSuffix()
    {
        SearchLineParser parser;
        QVERIFY(parser.hasSearchKind());
        parser.setSearchType("000");
        QVERIFY(!parser.hasSearchKind());
        parser.setSearchType("");
        QVERIFY(!parser.hasSearchKind());

        // The suffix is cut from the caller's string itself, and without a configured suffix
        // nothing is taken.
        QString entry = "12345+";
        QVERIFY(!parser.takePaySuffix(entry));
        parser.setAutoPayCash("+");
        QVERIFY(parser.takePaySuffix(entry));
        QCOMPARE(entry, QStringLiteral("12345"));
        parser.setAutoPayCash("X");
        entry = "12345x";
        QVERIFY2(!parser.takePaySuffix(entry), "the suffix is case-sensitive");
    }
};

QTEST_MAIN(TestSearchLine)
#include "tst_searchline.moc"
