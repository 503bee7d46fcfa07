#pragma once

#include "FiscalPrinter.h"
#include "PortInterface.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class Bisync;

// Driver of QUORION cash registers and base of their models. Commands are
// short ";"-separated texts, sales typed in as key presses, each carried in
// a Bisync frame by the `protocol` layer. The register answers with a
// status block, with data lines acknowledged one by one, or with a single
// control byte. The command in flight stays at the head of the queue until
// it is answered, so the framework starts no receipt while any command of
// an earlier one is still out.
class QUORION : public FiscalPrinter, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(CommandProcessor PortInterface)
    // The register's protocol generation; kept apart from the base's
    // firmware `version` text. No command depends on it.
    Q_PROPERTY(int protocolVersion READ protocolVersion WRITE setProtocolVersion NOTIFY protocolVersionChanged)

public:
    Q_INVOKABLE explicit QUORION(QObject *parent = nullptr);

    int protocolVersion() const { return m_protocolVersion; }
    // The barcode setting stays readable beside the barcode command.
    using FiscalPrinter::printBarCode;

    // --- state shown to tests and diagnostics
    QList<FiscalPrinterCommand> queuedCommands() const { return commandQueue; }
    double lastReportedAmount() const { return lastAmount; }
    int lastZReportNumber() const { return zReportNumber; }
    bool itemFileMerged() const { return itemsMerged; }

signals:
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;
    void protocolVersionChanged(int version);

public slots:
    // --- transport
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;
    void rollCall() override;
    void process(QByteArray data);
    void ack();
    void appendCommand(QByteArray data, ushort retry, ushort timeout);
    void appendCommand(QByteArray data, ushort retry = 0);
    void decodeBufferData();
    QString keyPress(int number);
    QString keyPress(double number, int round = 2);
    QString keyPress(QString number);
    void setProtocolVersion(int version);

    // --- cash, reports and clock
    void deposit(double amount) override;
    void openDrawer() override;
    void getTaxRates() override;
    void zReport() override;
    void xReportInfo() override;
    void xReport() override;
    void lastReceiptCopy() override;
    void readLastReceipt() override;
    void test() override;
    void testExtended();
    void setDateTime() override;
    void sumReportByDate(QDateTime from, QDateTime to) override;
    void detailReportByDate(QDateTime from, QDateTime to) override;
    void sumReportByNumber(uint from, uint to) override;
    void detailReportByNumber(uint from, uint to) override;
    void getTaxRate(int index);

    // --- display
    void displayFPSale(FPSale sale, double total = 0) override;
    void clearDisplay() override;
    void displayLine(QString text, int line);

    // --- receipts
    void loadReceipt(FPReceipt *receipt) override;
    void openReceipt(int rid = 0) override;
    void registerSale(int item, double quantity, double price, double discountPrice = 0,
                      double discountPercent = 0) override;
    void registerPayment(double received = 0, int type = 0) override;
    void cancelReceipt() override;
    void closeReceipt() override;
    void setUser(FPUser user);
    void printBarCode(QString text);
    void subtotal();
    void fullPayment();
    void paperFeed();
    void paperCut();

    // --- items
    void deleteAllItems() override;
    void getItem(uint id) override;
    void setItem(FPItem fpitem) override;
    void mergeItems();

    // --- tickets and journal
    void openTicket() override;
    void printTicketText(QString tekst) override;
    void closeTicket() override;
    void writeKlenCommand(QString command) override;
    void printKlen(QDateTime from, QDateTime to) override;
    void readKlen(QDateTime from, QDateTime to) override;

private:
    void appendCommand(const QByteArray &data, ushort retry, ushort timeout, int code);
    void writeHead();
    void decodeStatus(const QByteArray &block);
    void statusOutcome(int error);
    void finishHead();
    // The requested id: the second ";" field of an item command.
    int itemIdOf(const QByteArray &command) const;

    Bisync *protocol;
    QDateTime responseDeadline;
    int m_protocolVersion = 2;
    double lastAmount = 0.0;
    int zReportNumber = 0;
    QByteArray dataBuffer;
    // The command whose status block is being acted on, already off the queue.
    QByteArray answering;
    int repeatCount = 0;
    bool itemsMerged = false;
};
