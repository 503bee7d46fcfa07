// Ticket templates: escapes, placeholders filled from a database record or
// a JSON object, the template table, and the enabled gate.
#include "LogCapture.h"
#include "SpyBytes.h"
#include "TicketPrinter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlField>
#include <QtTest>

// Needed for QSqlRecord as a test data column and in QFETCH. The macro specializes a Qt template,
// so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QSqlRecord)

namespace {

// Fields keep the order of the list, and the tests depend on that, because placeholders are filled
// field by field in record order. Each field takes its type from its value.
QSqlRecord record(const QList<QPair<QString, QVariant>> &fields)
{
    QSqlRecord r;
    for (const auto &f : fields) {
        QSqlField field(f.first, f.second.type());
        field.setValue(f.second);
        r.append(field);
    }
    return r;
}

// What one printTicket sends, for the given template.
QByteArray printed(const QByteArray &ticketTemplate, const QSqlRecord &row)
{
    TicketPrinter printer;
    printer.setTicketData(ticketTemplate, "t");
    // The spy has to be in place before printTicket(), since it records only what is emitted after
    // its creation.
    QSignalSpy spy(&printer, &TicketPrinter::sent);
    printer.printTicket(row, "t");
    return joined(spy);
}

QByteArray printed(const QByteArray &ticketTemplate, const QJsonObject &row)
{
    TicketPrinter printer;
    printer.setTicketData(ticketTemplate, "t");
    QSignalSpy spy(&printer, &TicketPrinter::sent);
    printer.printTicket(row, "t");
    return joined(spy);
}

} // namespace

class TestTicketTemplate : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a template and a record with the exact bytes expected. Placeholders without a
    // field of that exact name stay in the ticket as they are.
    void fromRecord_data()
    {
        QTest::addColumn<QByteArray>("ticketTemplate");
        QTest::addColumn<QSqlRecord>("row");
        QTest::addColumn<QByteArray>("ticket");
        QTest::newRow("field filled") << QByteArray("A[id]B") << record({{"id", 7}}) << QByteArray("A7B");
        QTest::newRow("missing field stays") << QByteArray("A[id]B") << record({{"x", 7}}) << QByteArray("A[id]B");
        QTest::newRow("names are case-sensitive") << QByteArray("A[id]B") << record({{"ID", 7}}) << QByteArray("A[id]B");
        QTest::newRow("every occurrence") << QByteArray("[id]-[id]") << record({{"id", 3}}) << QByteArray("3-3");
        // Field a turns <[a]> into <[b]>, then field b runs over the whole ticket and gives <x>.
        // In the next row a has already had its turn when b brings in "[a]", so that text stays.
        QTest::newRow("a value filled by a later field")
            << QByteArray("<[a]>") << record({{"a", QString("[b]")}, {"b", "x"}}) << QByteArray("<x>");
        QTest::newRow("an earlier field's placeholder in a value stays")
            << QByteArray("<[b]>") << record({{"a", "x"}, {"b", QString("[a]")}}) << QByteArray("<[a]>");
        // %5B and %5D become brackets first, which makes [id] a placeholder that is then filled
        // with 9. Hex digits are accepted in either case.
        QTest::newRow("escapes decoded before filling")
            << QByteArray("%5Bid%5D%1b%0A") << record({{"id", 9}}) << QByteArray("9\x1B\n");
        // Decoding is over by the time values go in, so a percent sign in the data is printed
        // literally.
        QTest::newRow("values keep their escapes") << QByteArray("[v]") << record({{"v", "%1B"}}) << QByteArray("%1B");
        QTest::newRow("national letters in UTF-8")
            << QByteArray("[v]") << record({{"v", QString::fromUtf8("Đđ")}}) << QByteArray("\xC4\x90\xC4\x91");
        QTest::newRow("date and time in ISO form")
            << QByteArray("[t]") << record({{"t", QDateTime(QDate(2024, 3, 3), QTime(14, 5, 0))}})
            << QByteArray("2024-03-03T14:05:00.000");
        // An escape needs two hex digits after the percent sign; with one digit, or with ZZ as in
        // the next row, the text passes through unchanged.
        QTest::newRow("short escape at the end") << QByteArray("a%4") << record({}) << QByteArray("a%4");
        QTest::newRow("not hexadecimal") << QByteArray("50%ZZ") << record({}) << QByteArray("50%ZZ");
        // The length is given because the expected bytes start with a NUL, where the plain string
        // constructor would stop and leave an empty array.
        QTest::newRow("NUL and high bytes") << QByteArray("%00%ff") << record({}) << QByteArray("\x00\xFF", 2);
    }

    void fromRecord()
    {
        QFETCH(QByteArray, ticketTemplate);
        QFETCH(QSqlRecord, row);
        QFETCH(QByteArray, ticket);
        QCOMPARE(printed(ticketTemplate, row), ticket);
    }

    // Members in name order, values in Qt's text form with the national
    // letters turned into their 7-bit characters.
    void fromJson_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QByteArray>("ticket");
        // The ticket template in fromJson() holds six placeholders separated by '|', so members
        // missing from the row show up as untouched placeholders.
        QTest::newRow("numbers in their shortest form")
            << QJsonObject{{"number", 12.0}, {"id", 12.5}} << QByteArray("12|12.5|[driver]|[ok]|[none]|[list]");
        // The '|' inside "\or|e" is the translated đ, not a separator. Likewise Đ becomes a
        // backslash, Š becomes [ and ć becomes }.
        QTest::newRow("letters translated")
            << QJsonObject{{"driver", QString::fromUtf8("Đorđe Šćekić")}}
            << QByteArray("[number]|[id]|\\or|e [}eki}|[ok]|[none]|[list]");
        // true is written as a word, while null and an array both fill their placeholder with
        // nothing, hence the two empty columns at the end.
        QTest::newRow("booleans, null and arrays")
            << QJsonObject{{"ok", true}, {"none", QJsonValue::Null}, {"list", QJsonArray{1, 2}}}
            << QByteArray("[number]|[id]|[driver]|true||");
        // The explicit length of 5 carries the NUL and "cd" into the JSON value; the ticket
        // receives only "ab".
        QTest::newRow("text up to a NUL") << QJsonObject{{"id", QString::fromUtf8("ab\0cd", 5)}}
                                          << QByteArray("[number]|ab|[driver]|[ok]|[none]|[list]");
        // driver sorts before id, although id is written first here. [driver] becomes [id], and
        // the later pass for id then fills both places with 7.
        QTest::newRow("name order decides") << QJsonObject{{"id", "7"}, {"driver", "[id]"}}
                                            << QByteArray("[number]|7|7|[ok]|[none]|[list]");
    }

    void fromJson()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QByteArray, ticket);
        QCOMPARE(printed("[number]|[id]|[driver]|[ok]|[none]|[list]", row), ticket);
    }

    // Without a type name the getter and setter work on the template called "default". An unknown
    // type reads as empty, and storing an equal template emits no change signal.
    void templateTable()
    {
        TicketPrinter printer;
        QCOMPARE(printer.getTicketData(), TicketPrinter::builtInTemplate());
        QCOMPARE(printer.property("ticketData").toByteArray(), TicketPrinter::builtInTemplate());
        QVERIFY(printer.getTicketData("never").isEmpty());
        QSignalSpy changed(&printer, &TicketPrinter::ticketDataChanged);
        printer.setTicketData(TicketPrinter::builtInTemplate());
        QCOMPARE(changed.count(), 0);
        printer.setTicketData("X[id]", "exit");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toByteArray(), QByteArray("X[id]"));
        QCOMPARE(printer.getTicketData("exit"), QByteArray("X[id]"));
        // Storing the "exit" template leaves the default one alone.
        QCOMPARE(printer.getTicketData(), TicketPrinter::builtInTemplate());
        // The property row of the configuration writes the default template.
        printer.setProperty("ticketData", QByteArray("D"));
        QCOMPARE(printer.getTicketData("default"), QByteArray("D"));
    }

    // The built-in template, decoded and filled: the byte table of the
    // parking ticket.
    void builtInTicket()
    {
        TicketPrinter printer;
        QSignalSpy spy(&printer, &TicketPrinter::sent);
        // No type is passed, so the default template is used, which on a fresh printer is the
        // built-in one. The id goes into the ticket twice, once in the text and once between the
        // control bytes.
        printer.printTicket(record({{"id", 42}, {"issue_date", "2024-03-03 14:05"}}));
        // Control bytes are kept apart from the text as hex. The single NUL after "42" is built
        // with an explicit length, because appending a "\0" literal would add nothing.
        const QByteArray expected = QByteArray::fromHex("1b21281b6131") + "VostranaERP" + QByteArray::fromHex("1b2102")
            + "Adresa\rUlaznica 42\n2024-03-03 14:05CUVATI DO IZLAZA\r\nNEPOSJEDOVANJE POVLACI KAZNU"
            + QByteArray::fromHex("1d7c041d77031d68c01d4800") + QByteArray::fromHex("1d6b04") + "42" + QByteArray(1, '\0')
            + QByteArray::fromHex("1b2101") + "Ne odgovaramo za stete na vozilima" + QByteArray::fromHex("1d564202");
        QCOMPARE(joined(spy), expected);
    }

    // An unknown type still emits sent once, with no bytes. That differs from a disabled printer,
    // which emits nothing at all.
    void typeWithoutTemplateSendsAnEmptyTicket()
    {
        TicketPrinter printer;
        QSignalSpy spy(&printer, &TicketPrinter::sent);
        printer.printTicket(record({{"id", 1}}), "nothing");
        QCOMPARE(spy.count(), 1);
        QVERIFY(spy.at(0).at(0).toByteArray().isEmpty());
    }

    void disabledPrinterPrintsNothing()
    {
        TicketPrinter printer;
        printer.setEnabled(false);
        QSignalSpy spy(&printer, &TicketPrinter::sent);
        LogCapture log;
        log.setQuiet(true);
        printer.printTicket(record({{"id", 1}}));
        printer.printTicket(QJsonObject{{"id", 1}});
        QCOMPARE(spy.count(), 0);
        // One warning for each printTicket() overload, so both the record and the JSON path check
        // the enabled flag.
        QCOMPARE(log.count(QtWarningMsg, "Stampac je onemogucen"), 2);
        // Commands and the drawer are not gated.
        printer.openDrawer();
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestTicketTemplate)
#include "tst_tickettemplate.moc"
