#pragma once

#include "EpsonFrameReader.h"
#include "FiscalPrinter.h"
#include "PortInterface.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Driver of the Epson TM-T81F fiscal printer, Montenegrin version. One
// command is in flight at a time: the roll call writes the first queued
// command and resends the same frame while no reply comes; any reply
// handled answers that command, which then leaves the queue. A fiscal
// receipt ends with the receipt status, which carries its number.
class EpsonTMT81F : public FiscalPrinter, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(CommandProcessor PortInterface)
    Q_PROPERTY(int ignoreChecksum READ ignoreChecksum WRITE setIgnoreChecksum NOTIFY ignoreChecksumChanged)

public:
    Q_INVOKABLE explicit EpsonTMT81F(QObject *parent = nullptr);
    ~EpsonTMT81F() override;

    int ignoreChecksum() const { return m_ignoreChecksum; }

    // How long an X or Z report may take in all before it counts as lost.
    static constexpr int ReportWindowMs = 60000;

    // --- state shown to tests and diagnostics
    QList<FiscalPrinterCommand> queuedCommands() const { return commandQueue; }
    FiscalPrinterCommand lastRequest() const { return lastCommand; }
    quint8 sequenceByte() const { return sequence; }
    QByteArray transmitFrame() const { return outFrame; }
    QByteArray wantedOperatorRecord() const { return wantedOperator; }
    QByteArray deviceOperatorRecord() const { return deviceOperator; }
    QString taxpayer() const { return taxpayerNumber; }
    double currentDayTurnover() const { return dayTurnover; }
    int currentZNumber() const { return zNumber; }

signals:
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;
    void ignoreChecksumChanged(int ignoreChecksum);

public slots:
    // --- link
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;
    void writeCommand(uchar code, QByteArray data);
    void rollCall() override;
    void emptyRX();
    void setIgnoreChecksum(int ignoreChecksum);

    // --- receipts and operators
    void loadReceipt(FPReceipt *receipt) override;
    void openReceipt(int rid = 0) override;
    void registerSale(int item, double quantity, double price, double discountPrice = 0,
                      double discountPercent = 0) override;
    void registerPayment(double received = 0, int type = 0) override;
    void cancelReceipt() override;
    void closeReceipt() override;
    void printReceiptText(QString tekst);
    void getReceiptInfo();
    void loginOperater(uint id, QString name);
    void logoutOperater();
    void setOperater(uint id, QString name);
    void getOperater();

    // --- tickets, display and journal
    void openTicket() override;
    void printTicketText(QString tekst) override;
    void closeTicket() override;
    void displayFPSale(FPSale sale, double total = 0) override;
    void clearDisplay() override;
    void displayText(QString text);
    void writeKlenCommand(QString command) override;
    void printKlen(QDateTime from, QDateTime to) override;
    void readKlen(QDateTime from, QDateTime to) override;

    // --- items
    void deleteAllItems() override;
    void getItem(uint id) override;
    void getItemGlobal(uint id);
    void setItem(FPItem item) override;
    FPItem fpItem(Item *item) override;
    QString translate(QString data);

    // --- reports, cash and settings
    void deposit(double amount) override;
    void depositPayment(double amount, int kind);
    void openDrawer() override;
    void zReport() override;
    void xReport() override;
    void xReportInfo() override;
    void lastReceiptCopy() override;
    void readLastReceipt() override;
    void test() override;
    void getStatus();
    void sumReportByDate(QDateTime from, QDateTime to) override;
    void detailReportByDate(QDateTime from, QDateTime to) override;
    void sumReportByNumber(uint from, uint to) override;
    void detailReportByNumber(uint from, uint to) override;
    void getTaxRates() override;
    void setTaxRates() override;
    void setDateTime() override;
    void setDST(bool summer);
    void getDatum();
    void getId();
    void getPIB();
    void getPrinterModel();
    void printLogo();

private:
    enum Ending { Complete, Cancel, Hold };

    // Fills the command template and puts a copy into the queue: at the
    // end, or urgent right behind the command in flight (at the front
    // when none is).
    void queueCommand(uchar code, const QByteArray &data, const QString &name, int timeoutMs, int retries,
                      bool urgent = false);
    void resend();
    void takeFrame(const QByteArray &frame);
    void handleReply(const QByteArray &frame);
    Ending dispatch(uchar code, const QByteArray &data);
    void finish(Ending ending);
    // A reply the receipt or report depends on cannot be read: the work
    // it belongs to fails rather than go on with a wrong value.
    Ending malformed(const QString &what, const QByteArray &data);
    Ending handleError(const QByteArray &data);
    Ending handleOperator(const QByteArray &data);
    Ending handleItem(const QByteArray &data);
    Ending handleXInfo(const QByteArray &data);
    Ending handleReport(const QByteArray &data);
    Ending handleDateTime(const QByteArray &data);
    Ending handleReceiptStatus(const QByteArray &data);
    QString hex(const QByteArray &bytes) const;

    // --- link state
    quint8 sequence = 1;
    QDateTime receiveTime;
    QDateTime responseDeadline;
    // When the X or Z report in flight was first written.
    QDateTime reportStarted;
    int retriesLeft = 3;
    bool busyDelay = false;
    QByteArray lastReply;
    int checksumErrors = 0;
    int m_ignoreChecksum = 0;
    QByteArray sentCodes;
    EpsonFrameReader reader;

    // --- device state
    int operatorLine = 3;
    QByteArray wantedOperator;
    QByteArray deviceOperator;
    QString taxpayerNumber;
    double dayTurnover = 0;
    int zNumber = 0;
};
