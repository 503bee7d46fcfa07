/*
 * Tests how CP852TextCodec is found through QTextCodec, how it encodes, and how it decodes ASCII.
 * initTestCase creates the one codec that the other tests use, so it has to run first. Encoding is
 * compared with Python's cp852 codec where both agree, and with fixed bytes for characters that
 * fall back to the low byte of their UTF-16 unit.
 */
#include "CP852TextCodec.h"
#include "TestEnv.h"

#include <QtTest>

class TestCp852 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void foundByEveryAlias_data();
    void foundByEveryAlias();
    void matchesPythonCodec();
    void outsideTheTable_data();
    void outsideTheTable();
    void decodesAscii();

private:
    QTextCodec *codec = nullptr;
};

// Registered for the whole run, as the program's entry does.
static CP852TextCodec *registered = nullptr;

void TestCp852::initTestCase()
{
    // The QTextCodec constructor registers the object and Qt takes ownership, so it is made on the
    // heap and not deleted here.
    registered = new CP852TextCodec;
    codec = registered;
    QCOMPARE(codec->name(), QByteArray("IBM852"));
    QCOMPARE(codec->mibEnum(), 2010);
}

void TestCp852::foundByEveryAlias_data()
{
    QTest::addColumn<QByteArray>("name");
    for (const char *name : {"IBM852", "QT852", "CP852", "ibm-852", "csPCp852", "ibm852", "cp852"})
        QTest::newRow(name) << QByteArray(name);
}

void TestCp852::foundByEveryAlias()
{
    QFETCH(QByteArray, name);
    // Compares pointers: a different codec that merely answers to the same name would fail.
    QCOMPARE(QTextCodec::codecForName(name), codec);
    QCOMPARE(QTextCodec::codecForMib(2010), codec);
}

void TestCp852::matchesPythonCodec()
{
    QString text;
    for (ushort u = 0; u < 0x80; ++u)
        text.append(QChar(u));
    text += QString::fromUtf8("ĆćČčĐđŠšŽž Čaša, Đorđe, šećer, žuto");

    int exitCode = -1;
    const QByteArray expected = TestEnv::run(TestEnv::python(),
        {"-c", "import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode('utf-8').encode('cp852'))"},
        text.toUtf8(), &exitCode);
    QCOMPARE(exitCode, 0);
    // One byte per UTF-16 unit, so a character that Python encoded otherwise shows up here first.
    QCOMPARE(expected.size(), text.size());
    QCOMPARE(codec->fromUnicode(text), expected);
}

void TestCp852::outsideTheTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("Caša") << QString::fromUtf8("Čaša") << QByteArray("\xAC\x61\xE7\x61");
    QTest::newRow("Đorđe") << QString::fromUtf8("Đorđe") << QByteArray("\xD1\x6F\x72\xD0\x65");
    QTest::newRow("e acute is the low byte") << QString::fromUtf8("é") << QByteArray("\xE9");
    // U+011B is cut to its low byte 0x1B. In the same way the euro sign, U+20AC, gives 0xAC, the
    // same byte as for Č.
    QTest::newRow("e caron is a control byte") << QString::fromUtf8("ě") << QByteArray("\x1B");
    QTest::newRow("euro") << QString::fromUtf8("€") << QByteArray("\xAC");
    // The halves D83D and DE00 are cut separately to 3D and 00. The length is given because the
    // zero byte would otherwise end the array.
    QTest::newRow("surrogate pair") << QString::fromUtf8("😀") << QByteArray("\x3D\x00", 2);
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestCp852::outsideTheTable()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(codec->fromUnicode(text), bytes);
}

void TestCp852::decodesAscii()
{
    QByteArray ascii;
    for (int b = 0; b < 0x80; ++b)
        ascii.append(char(b));
    QString expected;
    for (ushort u = 0; u < 0x80; ++u)
        expected.append(QChar(u));
    QCOMPARE(codec->toUnicode(ascii), expected);
}

QTEST_MAIN(TestCp852)
#include "tst_cp852.moc"
