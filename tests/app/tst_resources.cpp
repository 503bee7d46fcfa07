#include "AppResources.h"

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
};

QTEST_MAIN(TestAppResources)
#include "tst_resources.moc"
