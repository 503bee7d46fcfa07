#pragma once

#include "FiscalPrinter.h"
#include "PortInterface.h"
#include "TremolFrameReader.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

// Driver of Tremol fiscal printers and base of their models. Commands
// wait in the framework's queue; the roll call writes the one at the
// front, repeats it under the same sequence byte while no reply comes
// and gives up after its retries. A reply is the answer to the command
// at the front when it carries the sequence byte of the last frame.
class Tremol : public FiscalPrinter, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(CommandProcessor PortInterface)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(int checkItemPrice READ checkItemPrice WRITE setCheckItemPrice NOTIFY checkItemPriceChanged)
    // The operator password sent where the device reported none.
    Q_PROPERTY(QString operatorPassword READ operatorPassword WRITE setOperatorPassword NOTIFY operatorPasswordChanged)

public:
    Q_INVOKABLE explicit Tremol(QObject *parent = nullptr);
    ~Tremol() override;

    QString password() const { return m_password; }
    int checkItemPrice() const { return m_checkItemPrice; }
    QString operatorPassword() const { return m_operatorPassword; }

    // The device's operator number of a user: 1 to 20.
    static int operatorNumber(int userId);
    // The label of the read-back request, whose number is taken as it is.
    static QString lastReceiptLabel();

    // --- state shown to tests and diagnostics
    QList<FiscalPrinterCommand> queuedCommands() const { return commandQueue; }
    FiscalPrinterCommand lastRequest() const { return lastCommand; }
    quint8 sequenceByte() const { return sequence; }
    double currentDayTotal() const { return dayTotal; }
    int currentZReportNumber() const { return zReportNumber; }
    QMap<int, QString> knownOperatorPasswords() const { return operatorPasswords; }
    bool statusBit(int key) const;

signals:
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;
    void passwordChanged(QString password);
    void checkItemPriceChanged(int checkItemPrice);
    void operatorPasswordChanged(QString operatorPassword);

public slots:
    // --- transport
    void rollCall() override;
    void test() override;
    void writeCommand(char command, QByteArray data = QByteArray(), bool increment = true, int timeout = 1000,
                      QString name = QStringLiteral("manual command"));
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;
    void readChar(uchar znak);
    void writeHexCommand(QString command, QString data);
    void decode(uchar command, QByteArray data);
    void decodeStatus(QByteArray status);
    void decodeErrorStatus(uchar errorFPR, uchar errorCMD);
    QString translate(QString data);

    // --- receipts and operators
    void loadReceipt(FPReceipt *receipt) override;
    void openReceiptUser(int userId = 1);
    void sellPosItem(QString name, int tax_group, double price, double quantity, double discount = 0);
    void registerSale(int item, double quantity, double price, double discountPrice = 0,
                      double discountPercent = 0) override;
    void registerPayment(double received = 0, int type = 0) override;
    void registerFullCashPayment();
    void registerCashPayment(double amount);
    void getReceiptNumber();
    void readLastReceipt() override;
    void closeOpenReceipt() override;
    void closeReceipt() override;
    void openReceipt(int rid = 0) override;
    void cancelReceipt() override;
    void printBarcode(QString barcode);
    void getUser(int id);
    void setUser(FPUser u);
    void setUser(int fpid, QString name, QString pass);

    // --- items
    void deleteAllItems() override;
    void getItem(uint id) override;
    void setItem(FPItem item) override;
    void setItem(int id, QString name, int tax_group = 0, double price = 1);
    void setItemPrice(int id, double price);
    void decodeItem(QByteArray data);
    FPItem fpItem(Item *item) override;

    // --- tickets and customer display
    void openTicket() override;
    void printTicketText(QString tekst) override;
    void closeTicket() override;
    void displayFPSale(FPSale sale, double total = 0) override;
    void clearDisplay() override;
    void displayLine(QString text, int line = 0);

    // --- reports, cash and journal
    void zReport() override;
    void xReport() override;
    void xReportInfo() override;
    void zReportInfo();
    void xReportSumByTax();
    void lastReceiptCopy() override;
    void printDiagnostic();
    void deposit(double value) override;
    void openDrawer() override;
    void sumReportByDate(QDateTime from, QDateTime to) override;
    void detailReportByDate(QDateTime from, QDateTime to) override;
    void sumReportByNumber(uint first, uint last) override;
    void detailReportByNumber(uint first, uint last) override;
    void printKlen(QDateTime from, QDateTime to) override;
    void readKlen(QDateTime from, QDateTime to) override;
    void readKlenNumber(int first, int last);
    void decodeFiscalReport(QByteArray data);
    void decodeXReportSumByTax(QByteArray data);
    void decodeZReportInfo(QByteArray data);

    // --- device information and settings
    void getVersion() override;
    void getSerialNumber() override;
    void getVatNumber() override;
    void getFiscalModuleNumber() override;
    void getPaymentTypes() override;
    void getTaxRates() override;
    void getDateTime() override;
    void setDateTime() override;
    void setTaxRate(int id, double value) override;
    void setTaxRates() override;
    void decodePayments(QByteArray data);
    void decodeTaxRates(QByteArray data);
    void decodeDateTime(QByteArray data);

    // --- settings
    void setPassword(QString password);
    void setCheckItemPrice(int checkItemPrice);
    void setOperatorPassword(QString operatorPassword);

protected:
    // Fills the command template and appends a copy, or puts it first.
    void queue(uchar code, const QByteArray &data, const QString &name, int timeout, int retries, bool front = false);
    void queue(uchar code, const QString &data, const QString &name, int timeout, int retries, bool front = false)
    {
        queue(code, data.toUtf8(), name, timeout, retries, front);
    }

private:
    void handleReply();
    void handleAck();
    // An acknowledgement of the open or close of a receipt whose printer
    // error says the receipt state refused it.
    bool receiptRefused() const;
    void handleOperator(const QByteArray &data);
    void handleProgrammed();
    void handleReport(const QByteArray &data);
    // A reply the device should not have sent this way: the receipt or
    // report it belongs to cannot go on.
    void malformed(const QString &what, const QByteArray &data);
    // The command as the log may show it: no password in the clear.
    FiscalPrinterCommand shown(const FiscalPrinterCommand &command) const;
    QString operatorPasswordOf(int number) const;

    // --- transport
    quint8 sequence = 0x1F;
    QDateTime responseDeadline;
    int nakCount = 0;
    int repeatCount = 0;
    // --- fiscal day
    double dayTotal = 0.0;
    int zReportNumber = 0;
    // --- settings: configured per installation, never logged
    QString m_password = QStringLiteral("58WQM7");
    int m_checkItemPrice = 2;
    QString m_operatorPassword = QStringLiteral("7542");
    QMap<int, QString> operatorPasswords;

    TremolFrameReader reader;
    // While a reply is handled: the commands it put at the front, ahead of
    // the command it answered; -1 otherwise.
    int frontInserted = -1;
};
