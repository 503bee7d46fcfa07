#pragma once

#include "FiscalPrinter.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

// A fiscal printer driver whose device is imitated in the process: every
// sent command is answered with zero delay by a queued call, so a test can
// run the work cycle one step at a time (cycle()) or let the printer's own
// thread run it. The device keeps an item table, a receipt counter and a
// running total, as a real one does.
class ImitatedPrinter : public FiscalPrinter
{
    Q_OBJECT

public:
    enum Code {
        OpenReceipt = 0x30,
        Sale = 0x31,
        Payment = 0x35,
        CloseReceipt = 0x38,
        Deposit = 0x46,
        ReadItem = 0x6B,
        ProgramItem = 0x6C,
        DailyReport = 0x45,
        ReportInfo = 0x47,
        Drawer = 0x6A,
        DeviceTest = 0x4A,
        LastReceipt = 0x71
    };

    explicit ImitatedPrinter(QObject *parent = nullptr);

    // --- the imitated device
    QMap<int, FPItem> deviceItems;
    int deviceReceiptNumber = 100;
    double dayTotal = 0.0;
    int closureNumber = 0;
    // The device does not answer at all (reply overdue, retries).
    bool silent = false;
    // Answers with an error to the command of this code (0: none).
    int failCode = 0;
    // Refuses to program these fiscal ids.
    QSet<int> refusedItems;
    // The device leaves out the receipt number after closing a receipt.
    bool reportsReceiptNumber = true;
    // After each answer the next command goes out at once.
    bool fast = true;
    // What the answer to the last receipt's number tells of an open
    // receipt: -1 nothing (as the models that cannot tell), 0 none is
    // open, 1 one is.
    int tellsOpenReceipt = -1;

    // --- what went to the device, for the tests
    QStringList sent;
    int resent = 0;
    QList<FiscalPrinterCommand> queued() const { return commandQueue; }
    void queueCommand(const QString &name, int code);
    void appendCommandProcessorBuffer(int count);

    // Answers every queued command at once, without the work cycle (the
    // benchmark's floor); returns how many.
    int answerDirectly();

    // One work cycle, then the device's answers already posted.
    void cycle();
    // Cycles until nothing is pending or the limit is reached.
    int runUntilIdle(int limit = 200);

public slots:
    void deposit(double amount) override;
    void openDrawer() override;
    void rollCall() override;
    void zReport() override;
    void xReportInfo() override;
    void xReport() override;
    void lastReceiptCopy() override;
    void test() override;
    void setDateTime() override;
    void sumReportByDate(QDateTime from, QDateTime to) override;
    void detailReportByDate(QDateTime from, QDateTime to) override;
    void sumReportByNumber(uint from, uint to) override;
    void detailReportByNumber(uint from, uint to) override;
    void displayFPSale(FPSale sale, double total = 0) override;
    void clearDisplay() override;
    void loadReceipt(FPReceipt *receipt) override;
    void deleteAllItems() override;
    void getItem(uint id) override;
    void setItem(FPItem fpitem) override;
    void openReceipt(int rid = 0) override;
    void registerSale(int item, double quantity, double price, double discountPrice = 0,
                      double discountPercent = 0) override;
    void registerPayment(double received = 0, int type = 0) override;
    void cancelReceipt() override;
    void closeReceipt() override;
    void readLastReceipt() override;

private:
    void compose(const QString &name, int code, const QByteArray &data = QByteArray());
    void answer();

    QMap<int, FPItem> m_programming;
    double m_receiptTotal = 0.0;
};
