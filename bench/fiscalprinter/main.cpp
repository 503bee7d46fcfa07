// Receipts through the fiscal printer framework against the imitated
// device, which answers every command at once: what is measured is the
// framework itself (queues, work cycle, thread hand-offs).
//
//   bench_fiscalprinter [receipts] [lines]     default: 1000 10
//
// The floor is the same commands composed and answered by the driver with
// no work cycle, no queue and no thread between them.
#include "ImitatedPrinter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void fill(FPReceipt &receipt, int id, int lines)
{
    receipt.id = id;
    for (int line = 1; line <= lines; ++line) {
        FPSale sale;
        sale.item = line;
        sale.quantity = 1;
        sale.price = 1.0 + line;
        sale.name = QStringLiteral("Artikal %1").arg(line);
        receipt.sales << sale;
    }
    receipt.payments << FPPayment();
}

// Every receipt queued at once from this (the GUI) thread; the printer's
// own thread prints them one after another.
double runFramework(int receipts, int lines, int *commands, int *completed)
{
    auto *fp = new ImitatedPrinter;
    fp->setReceiptTimeout(0);
    std::vector<std::unique_ptr<FPReceipt>> all;
    int done = 0;
    QEventLoop loop;
    for (int i = 0; i < receipts; ++i) {
        all.emplace_back(new FPReceipt);
        fill(*all.back(), i + 1, lines);
        QObject::connect(all.back().get(), &FPReceipt::completed, &loop, [&] {
            if (++done == receipts)
                loop.quit();
        });
        QObject::connect(all.back().get(), &FPReceipt::failed, &loop, [&] {
            if (++done == receipts)
                loop.quit();
        });
    }
    fp->start();
    QElapsedTimer timer;
    timer.start();
    for (auto &receipt : all)
        fp->printReceipt(receipt.get());
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    *completed = 0;
    for (auto &receipt : all)
        *completed += receipt->fiscalId() != 0 ? 1 : 0;
    fp->runInWorker([fp, commands] { *commands = fp->sent.size(); });
    QThread *thread = fp->workerThread();
    QMetaObject::invokeMethod(fp, [fp] { delete fp; }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
    return ms;
}

double runFloor(int receipts, int lines, int *commands)
{
    ImitatedPrinter fp;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < receipts; ++i) {
        FPReceipt receipt;
        fill(receipt, i + 1, lines);
        fp.loadReceipt(&receipt);
        *commands += fp.answerDirectly();
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QStringList args = app.arguments();
    const int receipts = args.size() > 1 ? args.at(1).toInt() : 1000;
    const int lines = args.size() > 2 ? args.at(2).toInt() : 10;

    int frameworkCommands = 0;
    int completed = 0;
    const double frameworkMs = runFramework(receipts, lines, &frameworkCommands, &completed);
    int floorCommands = 0;
    const double floorMs = runFloor(receipts, lines, &floorCommands);

    std::printf("fiscal printer framework: %d receipts of %d lines, imitated device without delay\n", receipts, lines);
    std::printf("  receipts completed with a fiscal id: %d of %d\n", completed, receipts);
    std::printf("  device commands: framework %d, floor %d%s\n", frameworkCommands, floorCommands,
                frameworkCommands == floorCommands ? "" : "  (MISMATCH)");
    std::printf("  receipts/s:          %10.1f   floor %10.1f\n", receipts / (frameworkMs / 1000.0),
                receipts / (floorMs / 1000.0));
    const double perCommand = frameworkMs / frameworkCommands;
    const double floorPerCommand = floorMs / floorCommands;
    std::printf("  ms per command:      %10.4f   floor %10.4f\n", perCommand, floorPerCommand);
    std::printf("  framework overhead:  %10.4f ms per command (target <= 1 ms)\n", perCommand - floorPerCommand);
    return completed == receipts && frameworkCommands == floorCommands ? 0 : 1;
}
