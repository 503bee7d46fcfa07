// Receipts through the web-socket intake to the fiscal printer framework
// with the imitated device in its own thread, on SQLite with an item
// master of a given size: what the intake adds to each receipt.
//
//   bench_intake [receipts] [lines] [items]     default: 1000 5 20000
//
// One at a time: each receipt is sent by an in-process web-socket client
// and answered before the next goes. The printer's time is taken from
// the moment the printer has queued the receipt until it has finished it;
// the intake's own time is the answer time less that (the
// server's reading, the JSON, the item master, the hand-over, the queued
// answer and its sending). Target: at most 2 ms per receipt.
//
// Pipelined: all receipts sent at once; receipts/s beside the floor of the
// same receipts handed straight to the printer by the program itself, and
// the device's receipts on both sides (the same work done).
#include "Baza.h"
#include "FPReceipt.h"
#include "FiscalWSS.h"
#include "ImitatedPrinter.h"
#include "Object.h"
#include "Record.h"
#include "WebSocketServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// One clock for both threads: main starts it before anything is timed and from then on it is only
// read, so times taken in the printer's thread and in the main thread can be subtracted from each
// other.
QElapsedTimer clock_;

double nowMs()
{
    return clock_.nsecsElapsed() / 1e6;
}

// Adds the rows the messages refer to: tax 1, payment type 1 and the items from 1 up. The items
// share one transaction, since a commit for each row would make filling a large master very slow.
bool seed(int items, QString *error)
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery query(db);
    for (const char *statement : {"INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21', 21, 0)",
                                  "INSERT INTO payment_type (id, name, fiscal_id) VALUES (1, 'Gotovina', 0)"}) {
        if (!query.exec(QString::fromLatin1(statement))) {
            *error = query.lastError().text();
            return false;
        }
    }
    db.transaction();
    query.prepare(QStringLiteral("INSERT INTO item (id, type_id, tax_id, code, name, price, fiscal_id) "
                                 "VALUES (?, 1, 1, ?, ?, ?, ?)"));
    for (int id = 1; id <= items; ++id) {
        query.addBindValue(id);
        query.addBindValue(QStringLiteral("A%1").arg(id));
        query.addBindValue(QStringLiteral("Artikal %1").arg(id));
        query.addBindValue(1.0 + id % 50);
        query.addBindValue(id);
        if (!query.exec()) {
            *error = query.lastError().text();
            return false;
        }
    }
    return db.commit();
}

// The sales name items 1 to `lines`, so the item master should have at least that many rows. The
// id comes back in the answer and ties the times of a receipt together, hence no id may be used
// twice in a run.
QString message(int id, int lines)
{
    QJsonArray sales;
    for (int line = 1; line <= lines; ++line)
        sales.append(QJsonObject{{"item_id", line}, {"quantity", 1}, {"price", 1.0 + line},
                                 {"text", QStringLiteral("Artikal %1").arg(line)}, {"tax_id", 1}});
    const QJsonObject document{{"id", id}, {"user", QJsonObject{{"id", 1}, {"name", "Bench"}}}, {"sale", sales},
                               {"payment", QJsonArray{QJsonObject{{"id", 1}, {"received", 0}}}}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"document", document}}).toJson(QJsonDocument::Compact));
}

// Resident memory in kB as the kernel reports it: a line such as `VmRSS:   5120 kB` loses its
// label and is cut at the blank, giving 5120. Returns -1 where there is no such file or line.
long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Takes the nearest value by rank, without interpolation: for 1000 values and p = 0.99 the index
// is 0.99 * 999 + 0.5 = 989.51, cut to 989. The vector is passed by value because it is sorted
// here, while the caller's must stay in sending order for the first 100 / last 100 figures.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QStringList args = app.arguments();
    const int receipts = args.size() > 1 ? args.at(1).toInt() : 1000;
    const int lines = args.size() > 2 ? args.at(2).toInt() : 5;
    const int items = args.size() > 3 ? args.at(3).toInt() : 20000;
    clock_.start();

    QTemporaryDir dir;
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = dir.filePath(QStringLiteral("intake.db"));
    if (!Baza::instance()->database().isOpen()) {
        std::fprintf(stderr, "database not opened\n");
        return 1;
    }
    Record::loadSchema();
    QString error;
    if (!seed(items, &error)) {
        std::fprintf(stderr, "seed: %s\n", qPrintable(error));
        return 1;
    }

    auto *fp = new ImitatedPrinter;
    fp->setObjectName(QStringLiteral("fp"));
    fp->setReceiptTimeout(0);
    Object::registerObject(QStringLiteral("/fp"), fp);
    fp->start();

    FiscalWSS wss;
    wss.setPrinter(QStringLiteral("/fp"));
    wss.server()->setAcceptList(QStringLiteral("127.0.0.1"));
    // Port 0 lets the system pick a free one; the client learns it from getPort().
    wss.server()->setPort(0);
    // The printer's part is timed on each receipt: from the moment the
    // printer queued it until it completed it (in the printer's thread).
    QMutex lock;
    QHash<int, double> handedOver;
    QHash<int, double> completedAt;
    bool timing = true;
    // The server's signal is taken off onMessage and led through the lambda, which calls onMessage
    // itself and then looks for the new receipt among the children of `wss`. With both connections
    // in place a message would be handled twice.
    QObject::disconnect(wss.server(), &WebSocketServer::received, &wss, &FiscalWSS::onMessage);
    QObject::connect(wss.server(), &WebSocketServer::received, &wss, [&](QByteArray data, QWebSocket *ws) {
        wss.onMessage(data, ws);
        if (!timing)
            return;
        for (FPReceipt *receipt : wss.findChildren<FPReceipt *>(QString(), Qt::FindDirectChildrenOnly)) {
            // A receipt that is still a child when the next message comes is found again; the mark
            // keeps it from being connected twice.
            if (receipt->property("timed").toBool())
                continue;
            receipt->setProperty("timed", true);
            const int id = receipt->id;
            // Connected directly, so the time is taken at the moment of the signal and not when an
            // event loop gets to it. The id is copied because it is a local of this loop.
            QObject::connect(receipt, &FPReceipt::queuedChanged, &wss, [&, id](bool queued) {
                if (queued)
                    handedOver.insert(id, nowMs());
            }, Qt::DirectConnection);
            // The printer's last step before it reports: the answer that
            // follows can never overtake it.
            QObject::connect(receipt, &FPReceipt::printingChanged, receipt, [&, id](bool printing) {
                if (printing)
                    return;
                QMutexLocker locker(&lock);
                completedAt.insert(id, nowMs());
            }, Qt::DirectConnection);
        }
    });

    QWebSocket client;
    {
        // A loop of its own: its deadline must not end a later wait.
        QEventLoop connecting;
        QObject::connect(&client, &QWebSocket::connected, &connecting, &QEventLoop::quit);
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(wss.server()->getPort())));
        QTimer::singleShot(10000, &connecting, &QEventLoop::quit);
        connecting.exec();
    }
    QEventLoop loop;
    if (client.state() != QAbstractSocket::ConnectedState) {
        std::fprintf(stderr, "client not connected\n");
        return 1;
    }
    int answered = 0;
    int printed = 0;
    bool oneAtATime = true;
    QHash<int, double> answeredAt;
    // Serves both parts of the run. One at a time, each answer ends the wait; pipelined, the wait
    // ends when `answered` reaches `receipts`. An answer without a fiscal id counts as answered
    // but not as printed, so it shows in the totals and doesn't stall the wait.
    QObject::connect(&client, &QWebSocket::textMessageReceived, &loop, [&](const QString &text) {
        const QJsonObject document = QJsonDocument::fromJson(text.toUtf8()).object().value("document").toObject();
        if (document.isEmpty())
            return;
        answeredAt.insert(document.value("id").toInt(), nowMs());
        printed += document.contains("fiscal_id") ? 1 : 0;
        if (++answered == receipts || oneAtATime)
            loop.quit();
    });

    // One at a time.
    const long rssBefore = rssKb();
    std::vector<double> answer, printer, added;
    for (int id = 1; id <= receipts; ++id) {
        // Read before the text is built, so composing the request is in the answer time too. The
        // answer can't be missed: the client delivers it through the event loop, which doesn't run
        // again until exec().
        const double sent = nowMs();
        client.sendTextMessage(message(id, lines));
        loop.exec();
        double done = 0;
        {
            QMutexLocker locker(&lock);
            done = completedAt.value(id);
        }
        // Sent at 100 ms, queued at 101, finished at 104 and answered at 105 gives an answer time
        // of 5 ms, 3 of them the printer's and 2 the intake's own.
        const double total = answeredAt.value(id) - sent;
        const double printing = done - handedOver.value(id);
        answer.push_back(total);
        printer.push_back(printing);
        added.push_back(total - printing);
    }
    app.processEvents();
    const long rssAfter = rssKb();
    const int sequentialPrinted = printed;

    // Pipelined: all at once, then the same receipts straight to the printer.
    timing = false;
    // The answer handler shares these by reference, so they are reset before the first message
    // goes. With `timing` off the receipts get no extra connections, which would weigh on the
    // throughput.
    answered = 0;
    printed = 0;
    oneAtATime = false;
    double start = nowMs();
    // Goes on from the ids of the first part: with 1000 receipts they are 1001 to 2000 here and
    // 2001 to 3000 for those handed straight to the printer.
    for (int id = receipts + 1; id <= 2 * receipts; ++id)
        client.sendTextMessage(message(id, lines));
    loop.exec();
    const double intakeMs = nowMs() - start;
    const int intakePrinted = printed;

    // Owned here and kept until the end of main, since the printer is handed bare pointers. They
    // are filled before the clock is read, so the floor has no building time in it.
    std::vector<std::unique_ptr<FPReceipt>> direct;
    int done = 0;
    QEventLoop directLoop;
    for (int i = 0; i < receipts; ++i) {
        direct.emplace_back(new FPReceipt);
        FPReceipt *receipt = direct.back().get();
        receipt->id = 2 * receipts + 1 + i;
        for (int line = 1; line <= lines; ++line) {
            FPSale sale;
            sale.item = line;
            sale.quantity = 1;
            sale.price = 1.0 + line;
            sale.name = QStringLiteral("Artikal %1").arg(line);
            receipt->sales << sale;
            FPItem item;
            item.id = line;
            item.price = sale.price;
            item.name = sale.name;
            receipt->items.insert(line, item);
        }
        receipt->payments << FPPayment();
        // With `directLoop` as the context, a signal from the printer's thread is queued to the
        // main thread. So `done` needs no lock, and the quit can't come before exec() has started.
        QObject::connect(receipt, &FPReceipt::completed, &directLoop, [&] {
            if (++done == receipts)
                directLoop.quit();
        });
    }
    start = nowMs();
    for (auto &receipt : direct)
        fp->printReceipt(receipt.get());
    directLoop.exec();
    const double floorMs = nowMs() - start;
    int directPrinted = 0;
    for (auto &receipt : direct)
        directPrinted += receipt->fiscalId() != 0 ? 1 : 0;

    auto mean = [](const std::vector<double> &v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return v.empty() ? 0.0 : sum / v.size();
    };
    const double addedMean = mean(added);
    std::printf("web-socket intake: %d receipts of %d lines, item master of %d items, imitated printer in its thread\n",
                receipts, lines, items);
    std::printf("  one at a time: printed %d of %d\n", sequentialPrinted, receipts);
    std::printf("    answer time       mean %8.3f ms  median %8.3f  p99 %8.3f\n", mean(answer), percentile(answer, 0.5),
                percentile(answer, 0.99));
    std::printf("    printer's time    mean %8.3f ms  median %8.3f  p99 %8.3f\n", mean(printer),
                percentile(printer, 0.5), percentile(printer, 0.99));
    std::printf("    intake's own time mean %8.3f ms  median %8.3f  p99 %8.3f   target <= 2 ms: %s\n", addedMean,
                percentile(added, 0.5), percentile(added, 0.99), addedMean <= 2.0 ? "met" : "NOT met");
    // Shows whether the intake slows down in the course of the run. With 100 receipts or fewer
    // both slices cover the whole run and the two figures are equal.
    std::printf("    first 100 / last 100 receipts: intake's own time %8.3f / %8.3f ms\n",
                mean(std::vector<double>(added.begin(), added.begin() + std::min<size_t>(100, added.size()))),
                mean(std::vector<double>(added.end() - std::min<size_t>(100, added.size()), added.end())));
    std::printf("    memory: %ld kB before, %ld kB after; receipts still held by the intake: %d\n", rssBefore, rssAfter,
                wss.pendingReceipts());
    std::printf("  pipelined: printed %d of %d in %.1f ms: %8.1f receipts/s   floor (straight to the printer): "
                "%d in %.1f ms, %8.1f receipts/s\n",
                intakePrinted, receipts, intakeMs, receipts / (intakeMs / 1000.0), directPrinted, floorMs,
                receipts / (floorMs / 1000.0));

    // The printer is deleted in the thread it works in. The thread pointer is fetched first, as a
    // deleted printer can't be asked for it; the blocking call returns when the deletion is over,
    // and wait() makes sure the thread has ended before its QThread object goes.
    QThread *thread = fp->workerThread();
    QMetaObject::invokeMethod(fp, [fp] { delete fp; }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
    // The exit code speaks of the work done, that all three runs printed as many receipts as
    // asked; missing the 2 ms target doesn't change it.
    const bool same = sequentialPrinted == receipts && intakePrinted == receipts && directPrinted == receipts;
    return same ? 0 : 1;
}
