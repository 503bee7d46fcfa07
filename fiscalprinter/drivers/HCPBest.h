#pragma once

#include "FiscalPrinter.h"
#include "HcpFrame.h"
#include "PortInterface.h"
#include "ReceiptCounter.h"

#include <QByteArray>
#include <QString>

class Command;

// Driver of HCP fiscal printers. Pending device commands are Command
// objects in the printer's command buffer: the roll call writes one at a
// time, the byte reader moves it through its states (written, acknowledged,
// answered) and the roll call processes the finished one. Frames carry no
// sequence number: a reply belongs to the one command in flight.
class HCPBest : public FiscalPrinter, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(CommandProcessor PortInterface)

public:
    Q_INVOKABLE explicit HCPBest(QObject *parent = nullptr);

    // --- state shown to tests and diagnostics
    int queuedCommands() const { return bufferSize() + (currentCommand() ? 1 : 0); }
    int writesOfCurrent() const { return repeatCount + 1; }

signals:
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;

public slots:
    // --- transport
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;
    void rollCall() override;
    void readChar(uchar ch);
    void writeCommand(Command *cmd);
    void writeManualCommand(char waitAck, QByteArray data = QByteArray(), int timeout = 1000, int retry = 5);
    void processResponse();
    void decodeTaxRates(QByteArray data);
    void decodeReceiptStatus(QByteArray data);
    QByteArray translateToPrinter(QString string);

    // --- reports, cash and clock
    void zReport() override;
    void xReportInfo() override;
    void xReport() override;
    void lastReceiptCopy() override;
    void deposit(double amount) override;
    void openDrawer() override;
    void test() override;
    void setDateTime() override;
    void sumReportByDate(QDateTime from, QDateTime to) override;
    void detailReportByDate(QDateTime from, QDateTime to) override;
    void sumReportByNumber(uint from, uint to) override;
    void detailReportByNumber(uint from, uint to) override;
    void getTaxRates() override;
    void setTaxRates() override;
    void getUser(int number);
    void printConfig();
    void printText(QString text);

    // --- display
    void displayFPSale(FPSale sale, double total = 0) override;
    void clearDisplay() override;

    // --- receipts and items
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

private:
    Command *queue(uchar code, const QByteArray &data, int timeout, int retry, const QString &name);
    void processStatus(Command *cmd, uchar error);
    void unavailable();

    HcpFrame::Reader reader;
    // Bytes outside a frame, dropped at the next start byte.
    QByteArray strayBytes;
    int repeatCount = 0;
    // Numbers for receipts whose number the device does not report.
    ReceiptCounter receiptCounter;
};
