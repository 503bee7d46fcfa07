// Sale files dropped into a folder, end to end: the loader's thread finds
// them, the owner thread reads them into a receipt for the Datecs FP700
// against its imitated device, and each file ends marked by its outcome.
#include "DatecsImitator.h"
#include "FPReceipt.h"
#include "IntakeFixture.h"
#include "LogCapture.h"
#include "MetaLoader.h"
#include "Payment.h"
#include "PaymentType.h"
#include "Receipt.h"
#include "ReceiptItemsModel.h"
#include "ReceiptPaymentsModel.h"
#include "SaleFileParser.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool writeFile(const QString &path, const QByteArray &content, const QDateTime &modified = QDateTime())
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush())
        return false;
    if (modified.isValid())
        return file.setFileTime(modified, QFileDevice::FileModificationTime);
    return true;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The receipt as "item×quantity@price=total name" per line and
// "kind:amount" per payment.
QString summary(Receipt &receipt)
{
    QStringList parts;
    for (const ReceiptItem &line : receipt.itemsModel()->lines())
        parts << QStringLiteral("%1x%2@%3=%4 %5")
                     .arg(line.itemId())
                     .arg(line.quantity())
                     .arg(line.price())
                     .arg(line.total())
                     .arg(line.name());
    for (const Payment &payment : receipt.paymentsModel()->payments())
        parts << QStringLiteral("%1:%2").arg(payment.paymentType->fiscalType()).arg(payment.amount());
    return parts.join(QStringLiteral("; "));
}

struct Folders {
    Folders()
    {
        QDir(dir.path()).mkdir(QStringLiteral("za_fp"));
        loader.setSourceFolder(source());
        loader.setDestinationFolder(destination());
        loader.setPrinter(QStringLiteral("/fp"));
    }
    QString source() const { return dir.filePath(QStringLiteral("za_fp")); }
    QString destination() const { return dir.filePath(QStringLiteral("od_fp")); }
    QTemporaryDir dir;
    MetaLoader loader;
};

} // namespace

class TestMetaLoader : public QObject
{
    Q_OBJECT

private slots:
    // A sale with a quoted name holding a comma, a discount, a free text and
    // two payments, the last one without a line feed: printed as written,
    // then moved to the destination folder.
    void printsAFileAndMovesIt()
    {
        INTAKE_FIXTURE(fixture);
        Folders folders;
        QVERIFY(writeFile(folders.source() + "/prodaja.csv",
                          "USER_ID,,3\r\n10,1,\"Kafa, duga\",2.50,2,,-0.50,x,y,z\nXQX-FREETXT,,Hvala\n"
                          "PAY_DEBIT,,,2\nPAY_CASH,,,10"));
        folders.loader.start();
        QTRY_COMPARE_WITH_TIMEOUT(entries(folders.destination()), QStringList{"prodaja.csv"}, 10000);
        QCOMPARE(entries(folders.source()), QStringList());
        QCOMPARE(fixture.printed(), 1);
        QCOMPARE(fixture.sales(), QStringList{"10#2.50*2.000;-0.50"});
        QCOMPARE(fixture.device().requestsOf('6').value(0).data, QByteArray("Hvala"));
        const QList<DatecsImitator::Request> payments = fixture.device().requestsOf('5');
        QCOMPARE(payments.size(), 2);
        QVERIFY(payments.at(0).data.endsWith("D2.00"));
        QVERIFY(payments.at(1).data.endsWith("P10.00"));
        QCOMPARE(fixture.device().items.value(10).group, QByteArray("B"));
    }

    // What became of each file is marked where it lies: refused and
    // unprintable files apart from printed ones, a name taken in the
    // destination never overwritten, a file left under way by an earlier
    // run never printed again, a file without a sale left where it is.
    void eachFileMarked_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<QStringList>("destination");
        QTest::addColumn<int>("printed");
        const QByteArray sale = "10,1,Kafa,2,1\nPAY_CASH,,,0\n";
        QTest::newRow("device refuses") << "refuses" << sale << QStringList() << QStringList{"x.csv.greska"} << 0;
        QTest::newRow("group without tax") << "" << QByteArray("10,5,Kafa,2,1\nPAY_CASH,,,0\n") << QStringList()
                                           << QStringList{"x.csv.greska"} << 0;
        QTest::newRow("no sale in it") << "" << QByteArray("END_OF_SALE\nEND_OF_PAY\n") << QStringList{"x.csv"}
                                       << QStringList() << 0;
        QTest::newRow("name taken") << "taken" << sale << QStringList() << QStringList{"x.csv", "x.csv.1"} << 1;
        QTest::newRow("left under way") << "leftover" << sale << QStringList() << QStringList{"x.csv.neizvjesno"} << 0;
    }

    void eachFileMarked()
    {
        QFETCH(QString, situation);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, source);
        QFETCH(QStringList, destination);
        QFETCH(int, printed);
        INTAKE_FIXTURE(fixture);
        Folders folders;
        LogCapture log;
        if (situation == "refuses")
            fixture.refuseNextReceipt();
        if (situation == "taken") {
            QVERIFY(QDir().mkpath(folders.destination()));
            QVERIFY(writeFile(folders.destination() + "/x.csv", "earlier"));
        }
        QVERIFY(writeFile(folders.source() + (situation == "leftover" ? "/x.csv.u_toku" : "/x.csv"), content));
        folders.loader.start();
        QTRY_COMPARE_WITH_TIMEOUT(entries(folders.destination()), destination, 10000);
        QTest::qWait(300);
        QCOMPARE(entries(folders.source()), source);
        QCOMPARE(fixture.printed(), printed);
        if (situation == "leftover")
            QVERIFY(log.contains(QtCriticalMsg, "provjeriti da li je odstampan"));
        folders.loader.stop();
        QVERIFY(!folders.loader.isRunning());
    }

    // The file modified last goes first; the other waits for its outcome.
    void newestFileFirst()
    {
        INTAKE_FIXTURE(fixture);
        Folders folders;
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(writeFile(folders.source() + "/a.txt", "1,1,Prvi,1,1\nPAY_CASH,,,0\n", now.addSecs(-60)));
        QVERIFY(writeFile(folders.source() + "/b.txt", "2,1,Drugi,1,1\nPAY_CASH,,,0\n", now.addSecs(-30)));
        folders.loader.start();
        QTRY_COMPARE_WITH_TIMEOUT(entries(folders.destination()), (QStringList{"a.txt", "b.txt"}), 10000);
        QCOMPARE(fixture.sales(), (QStringList{"2#1.00*1.000", "1#1.00*1.000"}));
    }

    // The lines of a sale file as the receipt takes them.
    void lines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("logged");
        QTest::newRow("quoted comma") << QByteArray("1,0,\"a,b\",2,1,,,\"x,y\"\n") << "1x1@2=2 a,b" << "parametar 8";
        QTest::newRow("keywords in any case") << QByteArray("pay_cash,,,12.50\n") << "0:12.5" << "";
        QTest::newRow("short payment") << QByteArray("PAY_CASH,x\n") << "" << "nedovljno parametara";
        QTest::newRow("only the id") << QByteArray("7\n") << "7x1@0=0 ?" << "";
        QTest::newRow("no record") << QByteArray("0,1,x\nabc\n") << "" << "nepoznata komada";
        QTest::newRow("taken back") << QByteArray("5,0,A,2,2\n5,0,A,2,-1\n") << "5x1@2=2 A" << "";
        QTest::newRow("quantity 0") << QByteArray("5,0,A,2,0\n") << "" << "kolicina artikla mora biti != 0";
        QTest::newRow("payment order") << QByteArray("PAY_CASH,,,0\nPAY_DEBIT,,,10\nPAY_CHEQUE,,,5\n")
                                       << "2:5; 3:10; 0:0" << "";
        QTest::newRow("blank line ends the file") << QByteArray("5,0,A,2,1\n\n6,0,B,1,1\n") << "5x1@2=2 A" << "";
        QTest::newRow("discount after price and quantity") << QByteArray("5,0,A,2,2,,-1") << "5x2@2=3 A" << "";
        QTest::newRow("last line without a line feed") << QByteArray("PAY_CASH,,,10") << "0:10" << "";
    }

    void lines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, receipt);
        QFETCH(QString, logged);
        INTAKE_FIXTURE(fixture);
        Receipt sale;
        SaleFileParser parser(&sale);
        LogCapture log;
        QVERIFY2(parser.read(content), qPrintable(parser.error()));
        QCOMPARE(summary(sale), receipt);
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.dump()));
    }
};

QTEST_MAIN(TestMetaLoader)
#include "tst_metaloader.moc"
