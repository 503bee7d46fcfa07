// Sales and cash deposits that survive a killed till on the default fiscal
// printers. The imitated Datecs or Tremol device runs in a process of its
// own on a loopback port and keeps what it issued in its fiscal memory (a
// file); the till process talks to it through the program's TCP port and
// driver, completes sales and deposits and is killed at random moments.
// Each restart settles what the last run left, reading the device back,
// and the database must then hold every receipt of the device's memory in
// exactly one closed sale with that number, no sale closed "NIJE
// FISKALIZOVAN" whose receipt was printed, the period's deposit as the
// device's cash in less its cash out (each deposit corrects the one
// before, and the device moves only the difference), numbers without gaps
// and stock and the period's total as the closed sales say.
#include "Baza.h"
#include "CrashRig.h"
#include "DatecsImitator.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "FP700.h"
#include "FiscalPrinter.h"
#include "Object.h"
#include "PosCore.h"
#include "Record.h"
#include "Shift.h"
#include "TcpSocket.h"
#include "TempWorkDir.h"
#include "Tremol.h"
#include "TremolImitator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// The sale type prints a fiscal receipt; type 9 is the deposit.
const char *const deviceTypes = R"(
UPDATE document_type SET fiscal = 3 WHERE id = 1;
INSERT INTO document_type (id, name, type, customer, item, stock, payment, code, report, fiscal, sync) VALUES (9, 'Depozit', 'cash', 0, 0, 0, 0, 5, 0, 1, 1)
)";

// The deposits vary, so that a correction moves cash in, out or not at all.
const qint64 depositHundredths[] = {100, 200, 300};

// ------------------------------------------------------------ the device

// One imitated device behind a loopback port. A new connection is a
// restarted till: whatever the last one sent before it was killed is
// carried out first. Receipts and deposits the device made go to its
// fiscal memory file, synced, before the answer leaves.
class DeviceHost : public QObject
{
public:
    DeviceHost(const QString &kind, const QString &memoryPath)
        : m_memory(memoryPath)
    {
        if (kind == QLatin1String("tremol")) {
            m_tremol.reset(new TremolImitator);
            m_tremol->immediate = true;
            connect(m_tremol.get(), &TremolImitator::received, this, &DeviceHost::send);
        } else {
            m_datecs.reset(new DatecsImitator);
            m_datecs->password = FP700().password();
            connect(m_datecs.get(), &DatecsImitator::received, this, &DeviceHost::send);
        }
        connect(&m_server, &QTcpServer::newConnection, this, &DeviceHost::takeLink);
        m_operator = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_operator, &QSocketNotifier::activated, this, &DeviceHost::operatorLine);
    }

    bool listen() { return m_memory.open(QIODevice::Append) && m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }

private:
    void takeLink()
    {
        QTcpSocket *next = m_server.nextPendingConnection();
        if (m_link) {
            // The killed till's bytes are all here: it ended before this one began.
            while (m_link->state() == QAbstractSocket::ConnectedState && m_link->waitForReadyRead(200))
                feed(m_link->readAll());
            feed(m_link->readAll());
            m_link->deleteLater();
        }
        if (m_datecs)
            m_datecs->newLink();
        else
            m_tremol->newLink();
        m_link = next;
        connect(next, &QTcpSocket::readyRead, this, [this, next] {
            if (next == m_link)
                feed(next->readAll());
        });
    }

    void feed(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        if (m_datecs)
            m_datecs->write(bytes);
        else
            m_tremol->write(bytes);
        record();
    }

    void send(const QByteArray &bytes)
    {
        record();
        if (m_link && m_link->state() == QAbstractSocket::ConnectedState)
            m_link->write(bytes);
    }

    // New receipts and cash in of the device, into its memory file.
    void record()
    {
        QByteArray lines;
        if (m_datecs) {
            for (int i = m_journalSeen; i < m_datecs->journal.size(); ++i)
                lines += m_datecs->journal.at(i) + '\n';
            m_journalSeen = m_datecs->journal.size();
            if (m_datecs->cashIn != m_cashInSeen || m_datecs->cashOut != m_cashOutSeen) {
                m_cashInSeen = m_datecs->cashIn;
                m_cashOutSeen = m_datecs->cashOut;
                lines += "GOTOVINA " + QByteArray::number(m_cashInSeen) + ' ' + QByteArray::number(m_cashOutSeen)
                         + '\n';
            }
        } else {
            for (int i = m_journalSeen; i < m_tremol->journal.size(); ++i)
                lines += m_tremol->journal.at(i).toUtf8() + '\n';
            m_journalSeen = m_tremol->journal.size();
        }
        if (lines.isEmpty())
            return;
        m_memory.write(lines);
        m_memory.flush();
        ::fsync(m_memory.handle());
    }

    // The test, as the operator after a restart, voids a receipt the Tremol
    // driver has no command to cancel, and says when it is done.
    void operatorLine()
    {
        char line[64];
        const ssize_t read = ::read(STDIN_FILENO, line, sizeof line);
        if (read <= 0) {
            m_operator->setEnabled(false);
            return;
        }
        if (m_tremol && m_tremol->fiscalOpen) {
            m_tremol->fiscalOpen = false;
            m_tremol->receiptLines.clear();
        }
        std::printf("cleared\n");
        std::fflush(stdout);
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_link;
    std::unique_ptr<DatecsImitator> m_datecs;
    std::unique_ptr<TremolImitator> m_tremol;
    QSocketNotifier *m_operator = nullptr;
    QFile m_memory;
    int m_journalSeen = 0;
    qint64 m_cashInSeen = 0;
    qint64 m_cashOutSeen = 0;
};

int runDevice(const QString &kind, const QString &memoryPath)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    DeviceHost host(kind, memoryPath);
    if (!host.listen())
        return 1;
    std::printf("port %d\n", host.port());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// ------------------------------------------------------------ the till

int runTill(const QString &mode)
{
    // Warnings stay: the test shows the end of the till's log when it fails.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    Baza::dbType = qEnvironmentVariable("CRASH_ENGINE");
    Baza::dbName = qEnvironmentVariable("CRASH_DATABASE");
    Baza::dbConnectTimeout = QStringLiteral("2");
    while (!Baza::instance()->database().isOpen())
        QThread::msleep(50);
    Record::loadSchema();
    Shift::instance()->loadLast();

    // Made by class name and wired port to driver, as the configuration does.
    Object::registerClass(&FP700::staticMetaObject);
    Object::registerClass(&Tremol::staticMetaObject);
    Object::registerClass(&TcpSocket::staticMetaObject);
    const QMetaObject *meta = Object::metaObjectOfClass(qEnvironmentVariable("CRASH_DEVICE_CLASS"));
    std::unique_ptr<FiscalPrinter> printer(qobject_cast<FiscalPrinter *>(meta ? meta->newInstance() : nullptr));
    std::unique_ptr<QObject> port(Object::metaObjectOfClass(QStringLiteral("TcpSocket"))->newInstance());
    if (!printer || !port)
        return 2;
    printer->setObjectName(QStringLiteral("fp"));
    printer->setReceiptTimeout(15000);
    port->setProperty("address", QStringLiteral("127.0.0.1"));
    port->setProperty("port", qEnvironmentVariable("CRASH_DEVICE_PORT").toInt());
    QObject::connect(port.get(), SIGNAL(received(QByteArray)), printer.get(), SLOT(read(QByteArray)));
    QObject::connect(printer.get(), SIGNAL(sent(QByteArray)), port.get(), SLOT(write(QByteArray)));
    QMetaObject::invokeMethod(port.get(), "start");
    printer->start();

    // The printer reads what it needs of the device before it prints.
    QElapsedTimer waited;
    waited.start();
    while (printer->pendingReads() != 0 && waited.elapsed() < 20000)
        QTest::qWait(20);
    if (printer->pendingReads() != 0) {
        std::printf("unsettled the printer read nothing of the device: %x\n", printer->pendingReads());
        std::fflush(stdout);
        return 1;
    }
    PosCore core;
    core.setObjectName(QStringLiteral("till"));
    const bool settled = core.settlePending();
    if (settled)
        std::printf("settled\n");
    else
        std::printf("unsettled %s\n", qPrintable(core.lastError().simplified()));
    std::fflush(stdout);
    if (mode == QLatin1String("settle") || !settled)
        return settled ? 0 : 1;
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 1;
    const bool deposits = qEnvironmentVariableIntValue("CRASH_DEPOSITS") != 0;
    forever {
        if (deposits && QRandomGenerator::global()->bounded(4) == 0) {
            core.startFiscalPeriod(double(depositHundredths[QRandomGenerator::global()->bounded(3)]) / 100);
            std::printf("deposit\n");
            std::fflush(stdout);
            continue;
        }
        std::unique_ptr<Document> sale(DocumentFixture::sale());
        sale->setTypeId(1);
        sale->setUserId(7);
        sale->documentItemModel()->at(1)->setItemStockId(1);
        while (!sale->dbSave())
            QThread::msleep(20);
        // A failed completion is tried again, as a cashier presses again.
        while (!core.completeDocument(sale.get())) {
            QThread::msleep(20);
            QCoreApplication::processEvents();
        }
        std::printf("done %d\n", sale->id());
        std::fflush(stdout);
    }
}

} // namespace

class TestDeviceCrash : public QObject
{
    Q_OBJECT

private slots:
    void tillKilled_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("deposits");
        // The Tremol driver cannot read cash back: its deposits are not
        // part of its run.
        QTest::newRow("datecs") << "datecs" << "FP700" << true;
        QTest::newRow("tremol") << "tremol" << "Tremol" << false;
    }

    void tillKilled()
    {
        QFETCH(QString, device);
        QFETCH(QString, className);
        QFETCH(bool, deposits);
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(CrashRig::prepare(db));
        QVERIFY(db.exec(QString::fromUtf8(deviceTypes)));
        // The period of today: the till runs on the real clock, as the
        // driver's reply deadlines do.
        QVERIFY(db.exec(QStringLiteral("UPDATE fiscal_closure SET started_at = '%1' WHERE id = 1")
                            .arg(QDateTime::currentDateTime().addSecs(-60).toString("yyyy-MM-dd HH:mm:ss"))));
        TempWorkDir folder;
        const QString memory = folder.path() + "/memory.txt";

        QProcess host;
        host.setStandardErrorFile(folder.path() + "/device.log");
        host.start(QCoreApplication::applicationFilePath(), {"--device", device, memory});
        QVERIFY(host.waitForReadyRead(30000));
        const QByteArray portLine = host.readLine().trimmed();
        QVERIFY2(portLine.startsWith("port "), portLine.constData());

        qputenv("CRASH_DEVICE_CLASS", className.toUtf8());
        qputenv("CRASH_DEVICE_PORT", portLine.mid(5));
        qputenv("CRASH_DEPOSITS", deposits ? "1" : "0");
        TillRig rig(db, folder.path());
        QRandomGenerator random(20261215);
        const int kills = 30;
        int voided = 0;
        for (int kill = 0; kill <= kills; ++kill) {
            QProcess *till = rig.startTill();
            QString why;
            bool settled = rig.waitSettled(till, &why);
            if (!settled && why.contains(QString::fromUtf8("drži otvoren račun"))) {
                // The kill cut a receipt short that the device holds and
                // cannot close: the sale waits until the operator voids it
                // there; the till, started again, then settles the sale.
                rig.stop(till);
                host.write("clear\n");
                QVERIFY(host.waitForReadyRead(10000));
                QCOMPARE(host.readLine().trimmed(), QByteArray("cleared"));
                ++voided;
                till = rig.startTill();
                settled = rig.waitSettled(till, &why);
            }
            QVERIFY2(settled, qPrintable(why + "\n" + tail(folder.path() + "/till.log")));
            const QStringList found = faults(db, memory, rig);
            QVERIFY2(found.isEmpty(), qPrintable(QString("after kill %1:\n").arg(kill) + found.join('\n') + "\n"
                                                 + tail(folder.path() + "/till.log")));
            if (kill == kills) {
                rig.stop(till);
                break;
            }
            host.write("clear\n");
            QVERIFY(host.waitForReadyRead(10000));
            QCOMPARE(host.readLine().trimmed(), QByteArray("cleared"));
            rig.go(till);
            QTest::qSleep(int(random.bounded(100, 1500)));
            rig.stop(till);
        }
        // An ended host has no pid, and kill(0) reaches the whole process group.
        if (host.processId() > 0)
            ::kill(pid_t(host.processId()), SIGKILL);
        host.waitForFinished(10000);
        const QStringList receipts = memoryLines(memory, "RACUN");
        const int cashMoves = memoryLines(memory, "GOTOVINA").size();
        qInfo() << kills << "kills," << voided << "receipts voided on the device," << rig.reported() << "sales reported,"
                << receipts.size() << "receipts," << cashMoves << "cash moves for"
                << db.cli("SELECT COUNT(*) FROM document WHERE type_id = 9").value(0) << "deposits";
        if (deposits)
            QVERIFY2(cashMoves > 0, "the device took no deposit");
        QVERIFY2(rig.reported() > 0, "the till completed no sale");
        QVERIFY2(!receipts.isEmpty(), qPrintable("the device printed no receipt\n" + tail(folder.path() + "/till.log")));
    }

private:
    static QString tail(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(6000)) : file.errorString();
    }

    static QStringList memoryLines(const QString &path, const QByteArray &kind)
    {
        QStringList lines;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith(kind + ' '))
                lines << QString::fromUtf8(line);
        }
        return lines;
    }

    static QStringList faults(DocumentFixture &db, const QString &memory, TillRig &rig)
    {
        QStringList faults;
        const QStringList pending = db.cli("SELECT document_id FROM fiscal_pending");
        if (!pending.isEmpty())
            faults << "left under way: " + pending.join(',');
        if (db.cli("SELECT COUNT(*) FROM document WHERE status <> 'ok' AND number IS NOT NULL") != QStringList{"0"})
            faults << "numbered documents not closed";

        // Closed sales: numbered without gaps, each with the device's
        // number or marked as not fiscalized, never both.
        QMap<int, int> saleOfReceipt;
        QSet<int> closedSales;
        int expected = 1;
        for (const QString &row : db.cli("SELECT d.id, d.number, COALESCE(d.fiscal_id, 0), COALESCE(f.error, '') FROM "
                                         "document d LEFT JOIN fiscal f ON f.id = d.id WHERE d.status = 'ok' AND "
                                         "d.type_id = 1 ORDER BY d.number")) {
            const QStringList f = row.split('|');
            closedSales << f.value(0).toInt();
            if (f.value(1).toInt() != expected++)
                faults << "sale numbers repeat or leave a gap: " + row;
            const int receipt = f.value(2).toInt();
            const bool marked = f.value(3).startsWith("NIJE FISKALIZOVAN");
            if ((receipt != 0) == marked)
                faults << "closed sale neither fiscalized nor marked, or both: " + row;
            if (receipt != 0 && saleOfReceipt.contains(receipt))
                faults << QString("receipt %1 in two sales").arg(receipt);
            if (receipt != 0)
                saleOfReceipt.insert(receipt, f.value(0).toInt());
        }
        QSet<int> printed;
        for (const QString &line : memoryLines(memory, "RACUN")) {
            const int number = line.section(' ', 1, 1).toInt();
            if (printed.contains(number))
                faults << "the device printed receipt " + QString::number(number) + " twice";
            printed << number;
            if (!saleOfReceipt.contains(number))
                faults << "receipt " + QString::number(number) + " of the device is in no closed sale";
        }
        for (auto it = saleOfReceipt.constBegin(); it != saleOfReceipt.constEnd(); ++it) {
            if (!printed.contains(it.key()))
                faults << QString("sale %1 carries receipt %2 the device never printed").arg(it.value()).arg(it.key());
        }

        // Deposits: each fiscalized or marked, and the period's deposit is
        // what the device holds of them, its cash in less its cash out.
        const QStringList deposits = db.cli("SELECT COALESCE(d.fiscal_id, 0), COALESCE(f.error, '') FROM document d "
                                            "LEFT JOIN fiscal f ON f.id = d.id WHERE d.type_id = 9");
        for (const QString &row : deposits) {
            const bool marked = row.section('|', 1).startsWith("NIJE FISKALIZOVAN");
            if ((row.section('|', 0, 0).toInt() != 0) == marked)
                faults << "deposit neither fiscalized nor marked, or both: " + row;
        }
        const QStringList cash = memoryLines(memory, "GOTOVINA");
        const QStringList totals = cash.isEmpty() ? QStringList{"GOTOVINA", "0", "0"} : cash.last().split(' ');
        const qint64 held = totals.value(1).toLongLong() - totals.value(2).toLongLong();
        const QStringList deposit = db.cli("SELECT ROUND(100 * COALESCE(deposit, 0)) FROM fiscal_closure WHERE id = 1");
        if (deposit.value(0).toDouble() != double(held))
            faults << QString("the device holds %1 of deposits, the period %2: %3")
                          .arg(held)
                          .arg(deposit.value(0))
                          .arg(db.cli("SELECT d.id, d.status, d.number, COALESCE(d.fiscal_id, 0), f.amount, "
                                      "COALESCE(f.error, '') FROM document d LEFT JOIN fiscal f ON f.id = d.id "
                                      "WHERE d.type_id = 9")
                                   .join(';'));

        // Stock and the period's total follow the closed sales.
        const QStringList stock = db.cli(
            "SELECT ROUND(s.quantity + COALESCE((SELECT SUM(i.quantity) FROM document_item i JOIN document d ON "
            "d.id = i.document_id WHERE d.status = 'ok' AND i.item_stock_id = 1), 0)) FROM item_stock s WHERE s.id = 1");
        if (stock.value(0).toDouble() != CrashRig::initialStock)
            faults << "stock does not follow the closed sales: " + stock.join(',');
        const QStringList period = db.cli(
            "SELECT ROUND(100 * (c.total - COALESCE((SELECT SUM(p.price) FROM payment p JOIN document d ON "
            "d.id = p.document_id WHERE d.status = 'ok' AND p.payment_type_id = 1), 0))) FROM fiscal_closure c "
            "WHERE c.id = 1");
        if (period.value(0).toDouble() != 0)
            faults << "the period's total does not follow the closed sales: " + period.join(',');

        for (int id : rig.reportedIds()) {
            if (!closedSales.contains(id))
                faults << QString("sale %1 reported complete is not closed").arg(id);
        }
        return faults;
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (CrashRig::isTillRun(argc, argv))
        return runTill(QString::fromLatin1(argv[2]));
    if (argc > 3 && qstrcmp(argv[1], "--device") == 0)
        return runDevice(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]));
    qputenv("QTEST_FUNCTION_TIMEOUT", "900000");
    TestDeviceCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_devicecrash.moc"
