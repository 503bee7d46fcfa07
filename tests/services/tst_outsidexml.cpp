// XML from outside reaches the DOM only within the nesting bound: the
// bound itself passes, one level more is refused before the parser, and a
// reply deep enough to overflow the DOM parser's stack is refused too.
#include "OutsideXml.h"

#include <QDomDocument>
#include <QDomElement>
#include <QtTest>

namespace {
QByteArray nested(int levels, const QByteArray &inner = "x")
{
    QByteArray xml;
    for (int i = 0; i < levels; ++i)
        xml += "<e>";
    xml += inner;
    for (int i = 0; i < levels; ++i)
        xml += "</e>";
    return xml;
}
} // namespace

class TestOutsideXml : public QObject
{
    Q_OBJECT

private slots:
    void nesting_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error");
        const QString tooDeep = QString::fromUtf8("XML je ugnježden dublje od 128 nivoa");
        QTest::newRow("at the bound") << nested(OutsideXml::maxDepth) << QString();
        QTest::newRow("one level more") << nested(OutsideXml::maxDepth + 1) << tooDeep;
        QTest::newRow("30000 levels") << nested(30000) << tooDeep;
        QTest::newRow("deep inside a wide tree")
            << QByteArray("<r>") + QByteArray("<a/>").repeated(5000) + nested(200) + QByteArray("</r>") << tooDeep;
        QTest::newRow("prefixed envelope")
            << QByteArray("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"urn:s\"><s:Body><r>1</r></s:Body></s:Envelope>")
            << QString();
        QTest::newRow("not closed") << QByteArray("<Envelope><Body>") << QString("Premature end of document");
        QTest::newRow("empty") << QByteArray() << QString("Premature end of document");
    }

    void nesting()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, error);
        QDomDocument document;
        QString reason;
        QCOMPARE(OutsideXml::setContent(&document, xml, &reason), error.isEmpty());
        QVERIFY2(reason.contains(error), qPrintable(reason));
        QCOMPARE(document.isNull(), !error.isEmpty());
        // The text form checks the same way.
        QDomDocument fromText;
        QCOMPARE(OutsideXml::setContent(&fromText, QString::fromUtf8(xml), &reason), error.isEmpty());
        if (error.isEmpty())
            QCOMPARE(fromText.toByteArray(), document.toByteArray());
    }
};

QTEST_MAIN(TestOutsideXml)
#include "tst_outsidexml.moc"
