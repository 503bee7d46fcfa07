// The models' character sets, checked against python's codecs.
#include "DatecsOracle.h"
#include "DatecsText.h"

#include <QtTest>

class TestDatecsText : public QObject
{
    Q_OBJECT

private slots:
    void workedExamples()
    {
        QCOMPARE(DatecsText::encodeLatin(QStringLiteral("Čaj šećer")), QByteArray::fromHex("c8616a209a65e66572"));
        QCOMPARE(DatecsText::decodeLatin(QByteArray::fromHex("c8616a209a65e66572")), QStringLiteral("Čaj šećer"));
        QCOMPARE(DatecsText::encodeCyrillic(QStringLiteral("Šor")), QByteArray::fromHex("de6f72"));
        QCOMPARE(DatecsText::encodeCyrillic(QStringLiteral("Ђак")), QByteArray::fromHex("80e0ea"));
    }

    // Every national letter as python's Windows-1250 writes it; other
    // text stays UTF-8, and the decoder reads to the first zero byte.
    void latinAgainstPython()
    {
        const QString letters = QStringLiteral("čćČĆĐđŽžŠš€");
        const QList<QByteArray> python = DatecsOracle::run({DatecsOracle::encodeLine("cp1250", letters)});
        QCOMPARE(python.size(), 1);
        QCOMPARE(DatecsText::encodeLatin(letters), python.first());

        // Other text goes as UTF-8 (whose bytes must then stay clear of the
        // letters' codes to read back).
        const QString mixed = QStringLiteral("Đurđevak ü ß 12,50");
        const QByteArray bytes = DatecsText::encodeLatin(mixed);
        QVERIFY(bytes.contains(QStringLiteral("ü ß").toUtf8()));
        QCOMPARE(DatecsText::decodeLatin(bytes), mixed);
        QCOMPARE(DatecsText::decodeLatin(bytes + QByteArray("\0tail", 5)), mixed);
    }

    // The Cyrillic model: Serbian Cyrillic as python's Windows-1251 has it;
    // the Latin national letters on their stand-ins, and back.
    void cyrillicAgainstPython()
    {
        const QString cyrillic = QStringLiteral("Ђорђе Јовановић, ЉЊЋЏ љњћџ 12,50 €");
        const QList<QByteArray> python = DatecsOracle::run({
            DatecsOracle::encodeLine("cp1251", cyrillic),
            DatecsOracle::encodeLine("cp1251", QStringLiteral("ЪЫЬЭЮъыьэю")),
        });
        QCOMPARE(python.size(), 2);
        bool ok = false;
        QCOMPARE(DatecsText::encodeCyrillic(cyrillic, &ok), python.at(0));
        QVERIFY(ok);
        QCOMPARE(DatecsText::decodeCyrillic(python.at(0)), cyrillic);

        const QString latin = QStringLiteral("ĐŽĆČŠđžćčš");
        QCOMPARE(DatecsText::encodeCyrillic(latin), python.at(1));
        QCOMPARE(DatecsText::decodeCyrillic(python.at(1)), latin);
    }
};

QTEST_GUILESS_MAIN(TestDatecsText)
#include "tst_datecstext.moc"
