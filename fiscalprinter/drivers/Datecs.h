#pragma once

#include "DatecsLink.h"
#include "FPCustomer.h"
#include "FiscalPrinter.h"
#include "PortInterface.h"

#include <QByteArray>
#include <QString>

class QTimer;

// Driver of the Datecs family of fiscal printers and base of its models.
// Commands wait in the framework's command queue and go out one at a
// time, framed and numbered by the link; each reply is tied to the
// command in flight and acted on before the next one is written.
class Datecs : public FiscalPrinter, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(CommandProcessor PortInterface)
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY countryChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)

public:
    Q_INVOKABLE explicit Datecs(QObject *parent = nullptr);
    ~Datecs() override;

    QString country() const { return m_country; }
    QString password() const { return m_password; }

    // The reply processing; reached from the frame reader and from
    // simulateResponse.
    void processResponse(int code, QByteArray data);

    // --- state shown to tests and diagnostics
    const DatecsLink &link() const { return m_link; }
    QList<FiscalPrinterCommand> queuedCommands() const { return commandQueue; }
    FiscalPrinterCommand lastRequest() const { return lastCommand; }
    int currentOperatorNumber() const { return operatorNumber; }
    // A status entry's value; an undeclared key reads as false.
    bool statusBit(int key) const;

signals:
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;
    void countryChanged(QString country);
    void responseReceived();
    void passwordChanged(QString password);

public slots:
    // --- the port
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;

    // --- link
    void rollCall() override;
    bool writeCommand(char code, QByteArray data);
    void readChar(uchar byte);
    void setStatus(QByteArray status);
    void testStatus(QByteArray data);
    void simulateResponse(uchar cmd = 107, QString data = QStringLiteral("F"),
                          QString status = QStringLiteral("808080ecc0fa"));
    void getResponse(FiscalPrinterCommand *cmd);

    // --- receipts
    void loadReceipt(FPReceipt *receipt) override;
    void test() override;
    void openReceipt(int rid = 0) override;
    void registerSale(int item, double quantity, double price, double discountPrice = 0,
                      double discountPercent = 0) override;
    void registerPayment(double received = 0, int type = 0) override;
    void closeReceipt() override;
    void cancelReceipt() override;
    void readReceiptInfo();
    void subtotal();
    virtual void sendCustomer(FPCustomer c);
    void barCode(QString text, char type);
    void setBarcodeHeight(int height);

    // --- non-fiscal receipts
    void openTicket() override;
    void printTicketText(QString tekst) override;
    void closeTicket() override;

    // --- reports, cash and drawer
    void zReport() override;
    void xReport() override;
    void xReportInfo() override;
    void lastReceiptCopy() override;
    void deposit(double amount) override;
    void openDrawer() override;
    void sumReportByDate(QDateTime dtFrom, QDateTime dtTo) override;
    void detailReportByDate(QDateTime dtFrom, QDateTime dtTo) override;
    void sumReportByNumber(uint idFrom, uint idTo) override;
    void detailReportByNumber(uint idFrom, uint idTo) override;
    void monthReport();
    void fiscalStatus();
    void readLastReceipt() override;
    void closeOpenReceipt() override;
    void readCashTotals() override;

    // --- device settings
    void setDateTime() override;
    void getTaxRates() override;
    void setTaxRates() override;
    void getPIB();
    void readUserInfo(int op);
    void writeUserInfo(int id, QString name);
    void sendHeaderFooterLine(int line, QString text);
    void sendHeader(QString text) override;
    void sendFooter(QString text) override;
    void getHeader() override;
    void getFooter() override;
    void getHeaderFooter();
    void setLogo() override;
    void writeLogoLine(int line, QByteArray data);
    void paperAdvance(int lines);
    void paperCut();

    // --- items
    void deleteAllItems() override;
    void getItem(uint fiscalId) override;
    void setItem(FPItem item) override;
    virtual FPItem decodeItem(QByteArray text);

    // --- customer display
    void displayFPSale(FPSale sale, double total = 0) override;
    void clearDisplay() override;
    void displayLine(QString text, int line = 0);

    // --- journal
    void printKlen(QDateTime from, QDateTime to) override;
    void readKlen(QDateTime from, QDateTime to) override;
    void readKlenNext();

    // --- settings
    virtual void setCountry(QString country);
    void setPassword(QString password);

    // --- character set of the model
    virtual QByteArray encodeText(QString text);
    virtual QString decodeText(QByteArray bytes);

protected:
    // Fills the command template and appends a copy to the queue.
    void queue(char code, const QByteArray &data, const QString &name);
    void queue(char code, const QString &data, const QString &name) { queue(code, data.toUtf8(), name); }
    // Sends the tax rates of the first `count` tax groups.
    void sendTaxRates(int count);
    // A command's data as the log may show them: no password in the clear.
    QByteArray maskedData(int code, const QByteArray &data) const;
    static QString amount(double value) { return QString::number(value, 'f', 2); }
    static QString quantity(double value) { return QString::number(value, 'f', 3); }
    // Item prices of 0 are not accepted by the device.
    static QString itemPrice(double price) { return amount(price == 0.0 ? 1.0 : price); }

    int operatorNumber = 1;
    QString operatorName;

private:
    void commonEnd();
    void removeHead();
    void refused();
    void handleProbe();
    void handleTransaction(const QByteArray &data);
    void handleOpenReceiptInfo(const QByteArray &data);
    void handleItemReply(const QByteArray &data);
    void handlePayment(const QByteArray &data);
    void handleOperator(const QByteArray &data);
    void handleJournal(const QByteArray &data);
    void handleCash(const QByteArray &data);
    void logCommand(const char *prefix, const FiscalPrinterCommand &command) const;
    QString chooseLogoFile();

    DatecsLink m_link;
    QString m_country = QStringLiteral("ME");
    // A setting: configured per installation, never logged.
    QString m_password = QStringLiteral("7542");
    FiscalPrinterCommand *pendingRequest = nullptr;
    QTimer *requestTimer = nullptr;
};
