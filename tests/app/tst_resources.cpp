#include "AppResources.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>
#include <QtTest>

class TestAppResources : public QObject
{
    Q_OBJECT

private slots:
    void translationsAndStyle()
    {
        initAppResources();
        QVERIFY(QFile::exists(":/style/pos.qss"));
        QTranslator cyrillic;
        QVERIFY(cyrillic.load(":/translation/sr-Cyrl-RS.qm"));
        QCOMPARE(cyrillic.translate("Object", "Object %1 not found"), QString::fromUtf8("Објекат %1 није пронађен"));
        QTranslator latin;
        QVERIFY(latin.load(":/translation/sr-Latn-ME.qm"));
    }

    // The HTTP server's test page for the web-socket receipt intake: its
    // sample request must be a receipt the intake can read.
    void receiptTestPage()
    {
        initAppResources();
        QFile page(":/www/fiscal.html");
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        const int open = html.indexOf('>', html.indexOf("<textarea id=\"request\"")) + 1;
        const QString sample = html.mid(open, html.indexOf("</textarea>", open) - open);
        QJsonParseError error;
        const QJsonObject request = QJsonDocument::fromJson(sample.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(!request.value("document").toObject().value("sale").toArray().isEmpty());
        QVERIFY(html.contains("ws://localhost:8023"));
    }
};

QTEST_MAIN(TestAppResources)
#include "tst_resources.moc"
