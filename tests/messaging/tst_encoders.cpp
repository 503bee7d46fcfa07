// Quoted-printable and base64 bodies, checked against python's quopri and base64.
#include "MimeContentFormatter.h"
#include "QuotedPrintable.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

// Encoding and line breaking are tested apart and then together: QuotedPrintable turns bytes into
// escaped text, MimeContentFormatter only cuts text into lines, and againstPython() runs one after
// the other.
class TestEncoders : public QObject
{
    Q_OBJECT

private slots:
    void encode_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("plain") << QByteArray("abc") << "abc";
        QTest::newRow("equals") << QByteArray("a=b") << "a=3Db";
        // Line ends in the input are escaped too, so a real line break in the finished text can
        // only come from the formatter.
        QTest::newRow("line end") << QByteArray("a\r\nb") << "a=0D=0Ab";
        QTest::newRow("tab and DEL") << QByteArray("\t\x7f") << "=09=7F";
        QTest::newRow("non-ASCII") << QString("é").toUtf8() << "=C3=A9";
        QTest::newRow("kept as they are") << QByteArray("a b_?:") << "a b_?:";
        // A blank at the end of a line may be stripped in transport, so the last one is escaped
        // while the inner one stays readable.
        QTest::newRow("inner blank kept, last one escaped") << QByteArray("a b ") << "a b=20";
    }
    void encode()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, encoded);
        QCOMPARE(QuotedPrintable::encode(input), encoded);
        QCOMPARE(QuotedPrintable::decode(encoded), input);
    }

    void decodeTolerates()
    {
        QCOMPARE(QuotedPrintable::decode("=c3=a9"), QString("é").toUtf8());
        // An "=" at the end of a line is a soft break and disappears, whether a CRLF or a bare
        // line feed follows it.
        QCOMPARE(QuotedPrintable::decode("ab=\r\ncd=\nef"), QByteArray("abcdef"));
        // An "=" that starts no escape stays as it is.
        QCOMPARE(QuotedPrintable::decode("a=ZZb="), QByteArray("a=ZZb="));
    }

    void format_data()
    {
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("quotedPrintable");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        const QString a76(76, 'a');
        QTest::newRow("empty") << 76 << false << "" << "";
        QTest::newRow("one full line") << 76 << false << a76 << a76;
        QTest::newRow("one over") << 76 << false << a76 + "b" << a76 + "\r\nb";
        // The break goes in before the character that would not fit, so a text that ends exactly
        // on a full line gets no break after it.
        QTest::newRow("two full lines") << 76 << false << a76 + a76 << a76 + "\r\n" + a76;
        QTest::newRow("line feed is ordinary in plain mode") << 4 << false << "ab\ncde" << "ab\nc\r\nde";
        // A soft break needs room for its own "=", so a line carries 75 characters and the "=" is
        // the 76th.
        QTest::newRow("qp soft break") << 76 << true << QString(80, 'x') << QString(75, 'x') + "=\r\n" + QString(5, 'x');
        // The escape would end exactly at 76, but that column is kept for the "=", so all three
        // characters move on. With 72 before it, as in the next row, it ends at 75 and stays.
        QTest::newRow("qp escape moves whole") << 76 << true << QString(73, 'x') + "=C3" << QString(73, 'x') + "=\r\n=C3";
        QTest::newRow("qp escape that fits") << 76 << true << QString(72, 'x') + "=C3" << QString(72, 'x') + "=C3";
        QTest::newRow("qp line feed restarts") << 4 << true << "abc\nabc" << "abc\nabc";
        // With a length of zero a break comes before each character, and the loop still gets to
        // the end of the input.
        QTest::newRow("zero plain") << 0 << false << "ab" << "\r\na\r\nb";
        QTest::newRow("zero qp") << 0 << true << "ab" << "=\r\na=\r\nb";
    }
    void format()
    {
        QFETCH(int, maxLength);
        QFETCH(bool, quotedPrintable);
        QFETCH(QString, input);
        QFETCH(QString, output);
        MimeContentFormatter formatter(maxLength);
        QCOMPARE(formatter.format(input, quotedPrintable), output);
    }

    // Random bytes (blanks at line ends, line breaks, non-ASCII, all byte
    // values) encoded here read back identically with python, in lines of
    // at most 76 characters; python's own binary quoted-printable reads back here.
    void againstPython()
    {
        QJsonArray cases;
        QList<QByteArray> inputs;
        auto *random = QRandomGenerator::global();
        for (int i = 0; i < 60; ++i) {
            QByteArray data;
            // The first three cases have 0, 1 and 2 steps, so empty and tiny inputs are covered in
            // each run. A step can add more than one byte.
            const int size = i < 3 ? i : int(random->bounded(1, 400));
            for (int j = 0; j < size; ++j) {
                switch (random->bounded(6)) {
                case 0: data += ' '; break;
                case 1: data += "\r\n"; break;
                case 2: data += QString("šđčćž€").mid(int(random->bounded(6)), 1).toUtf8(); break;
                case 3: data += char(random->bounded(256)); break;
                default: data += char('a' + random->bounded(26)); break;
                }
            }
            // Odd cases end in two blanks, which forces the rule about the last blank.
            if (i % 2)
                data += "  ";
            inputs << data;
            MimeContentFormatter formatter(76);
            const QString qp = formatter.format(QuotedPrintable::encode(data), true);
            const QString b64 = formatter.format(QString::fromLatin1(data.toBase64()), false);
            for (const QString &line : qp.split("\r\n") + b64.split("\r\n"))
                QVERIFY2(line.size() <= 76, qPrintable(line));
            // The raw bytes travel as base64, because a JSON string cannot carry arbitrary bytes.
            cases.append(QJsonObject{{"data", QString::fromLatin1(data.toBase64())}, {"qp", qp}, {"b64", b64}});
        }
        // The line breaks are removed before the base64 check because validate=True rejects
        // characters outside the alphabet. With istext=False python escapes line ends as well,
        // which makes its output comparable for binary data.
        const QByteArray script = R"(
import base64, binascii, json, quopri, sys
out = []
for case in json.load(sys.stdin):
    data = base64.b64decode(case["data"])
    out.append({"qp": quopri.decodestring(case["qp"].encode()) == data,
                "b64": base64.b64decode(case["b64"].replace("\r\n", ""), validate=True) == data,
                "theirs": binascii.b2a_qp(data, istext=False).decode("ascii")})
print(json.dumps(out))
)";
        int exitCode = -1;
        const QByteArray answer = TestEnv::run(TestEnv::python(), {"-c", QString::fromUtf8(script)},
                                               QJsonDocument(cases).toJson(), &exitCode);
        QCOMPARE(exitCode, 0);
        const QJsonArray results = QJsonDocument::fromJson(answer).array();
        // An unreadable answer gives an empty array; without this check the loop below would pass
        // without testing anything.
        QCOMPARE(results.size(), inputs.size());
        for (int i = 0; i < results.size(); ++i) {
            const QJsonObject result = results.at(i).toObject();
            QVERIFY2(result.value("qp").toBool(), qPrintable(QString("qp case %1").arg(i)));
            QVERIFY2(result.value("b64").toBool(), qPrintable(QString("base64 case %1").arg(i)));
            QCOMPARE(QuotedPrintable::decode(result.value("theirs").toString()), inputs.at(i));
        }
    }
};

QTEST_GUILESS_MAIN(TestEncoders)
#include "tst_encoders.moc"
