#include "EFIService.h"
#include "EFISettings.h"
#include "FakeCipher.h"

#include <QTimeZone>
#include <QtTest>

class TestEfiService : public QObject
{
    Q_OBJECT

private slots:
    void dtString_data();
    void dtString();
    void amountText_data();
    void amountText();
    void verificationServiceUrl_data();
    void verificationServiceUrl();
    void firstGap();
    void defaults();
};

void TestEfiService::dtString_data()
{
    QTest::addColumn<QDateTime>("dt");
    QTest::addColumn<QString>("text");
    const QDate day(2019, 6, 12);
    const QTime time(17, 5, 43, 999);
    QTest::newRow("summer in Podgorica") << QDateTime(day, time, QTimeZone("Europe/Podgorica")) << "2019-06-12T17:05:43+02:00";
    QTest::newRow("winter in Podgorica") << QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9), QTimeZone("Europe/Podgorica"))
                                         << "2021-03-05T14:07:09+01:00";
    QTest::newRow("UTC gives Z") << QDateTime(day, time, Qt::UTC) << "2019-06-12T17:05:43Z";
    QTest::newRow("offset zero gives Z") << QDateTime(day, time, Qt::OffsetFromUTC, 0) << "2019-06-12T17:05:43Z";
    QTest::newRow("negative half hour") << QDateTime(day, time, Qt::OffsetFromUTC, -(3 * 3600 + 1800))
                                        << "2019-06-12T17:05:43-03:30";
    QTest::newRow("invalid") << QDateTime() << QString();
}

void TestEfiService::dtString()
{
    QFETCH(QDateTime, dt);
    QFETCH(QString, text);
    QCOMPARE(EFIService::dtString(dt), text);
}

void TestEfiService::amountText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 150.0 << 2 << "150.00";
    QTest::newRow("no grouping") << 1234567.5 << 2 << "1234567.50";
    QTest::newRow("negative") << -12.5 << 2 << "-12.50";
    QTest::newRow("half cent up") << 0.125 << 2 << "0.13";
    QTest::newRow("negative half cent towards plus") << -0.025 << 2 << "-0.02";
    QTest::newRow("rounds to zero, no sign") << -0.001 << 2 << "0.00";
    QTest::newRow("below one") << 0.05 << 2 << "0.05";
    QTest::newRow("four decimals") << 0.33333 << 4 << "0.3333";
    QTest::newRow("three decimals") << 2.0 << 3 << "2.000";
    QTest::newRow("no decimals") << 7.4 << 0 << "7";
}

void TestEfiService::amountText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(EFIService::amountText(value, decimals), text);
}

void TestEfiService::verificationServiceUrl_data()
{
    QTest::addColumn<QString>("verifyUrl");
    QTest::addColumn<QString>("service");
    QTest::newRow("default") << QString(EFIService::defaultVerifyUrl) << "https://efitest.tax.gov.me/ic/api/verifyInvoice";
    QTest::newRow("without fragment") << "http://127.0.0.1:8080/ic" << "http://127.0.0.1:8080/ic/api/verifyInvoice";
}

void TestEfiService::verificationServiceUrl()
{
    QFETCH(QString, verifyUrl);
    QFETCH(QString, service);
    QCOMPARE(EFIService::verificationServiceUrl(verifyUrl), service);
}

// Each missing setting is named, in the order the operator fixes them.
void TestEfiService::firstGap()
{
    EFISettings s;
    QString expected[] = {"Nije postavljen kod softvera", QString::fromUtf8("Nije postavljen kod održavaoca softvera"),
                          "Nije postavljen interni ENU kod", "Nije postavljen ENU kod",
                          "Nije postavljen kod poslovnig prostora", "Nije postavljen PIB preduzeca",
                          "Nije postavljen naziv preduzeca"};
    QString *fields[] = {&s.software, &s.maintainerCode, &s.tcrIntId, &s.device, &s.store, &s.company, &s.companyName};
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(s.firstGap(nullptr), expected[i]);
        *fields[i] = "x";
    }
    QCOMPARE(s.firstGap(nullptr), QString("Nije postavljen sertifikat"));
    FakeCipher holder;
    QCOMPARE(s.firstGap(&holder), QString("Nije postavljen sertifikat"));
    holder.setPublicCertificate("der");
    holder.key = false;
    QCOMPARE(s.firstGap(&holder), QString("Nije postavljen RSA kljuc"));
    holder.key = true;
    QCOMPARE(s.firstGap(&holder), QString());
}

void TestEfiService::defaults()
{
    EFISettings s;
    QVERIFY(QRegularExpression("^[a-z]{2}[0-9]{3}[a-z]{2}[0-9]{3}$").match(s.operatorCode).hasMatch());
    QVERIFY(s.issuerInVat);
    QVERIFY(!s.simplifiedInvoice);
    QCOMPARE(QUrl(EFIService::defaultServiceUrl).path(), QString("/fs-v1"));
    QCOMPARE(QUrl(EFIService::defaultVerifyUrl).path(), QString("/ic"));
    QCOMPARE(QUrl(EFIService::defaultVerifyUrl).fragment(), QString("verify"));
}

QTEST_MAIN(TestEfiService)
#include "tst_efiservice.moc"
