#pragma once

#include "CommandProcessor.h"
#include "FPItem.h"
#include "FPPayment.h"
#include "FPReceipt.h"
#include "FPSale.h"
#include "FPUser.h"
#include "FiscalPrinterCommand.h"
#include "FiscalTaxModel.h"
#include "Fiscalizer.h"
#include "Item.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class DeviceWait;
class Document;
class Job;
class QThread;
class QTimer;

// Base of every fiscal printer driver: settings, the worker thread with its
// 50 ms work cycle, the device command queue the drivers fill, the receipt
// queue, item verification and programming, device status values, header
// and footer, and the defaults of the device operations.
//
// After start() the printer lives in its own thread. Other threads reach
// the receipt queue, the item maps and the status table under lock(); the
// driver operations they need (reports, deposits, journal) are carried into
// the worker thread (runInWorker), so the command queue is only ever
// touched there.
class FiscalPrinter : public Fiscalizer, public CommandProcessor
{
    Q_OBJECT
    Q_INTERFACES(CommandProcessor)
    Q_PROPERTY(int receiptTimeout READ receiptTimeout WRITE setReceiptTimeout NOTIFY receiptTimeoutChanged)
    Q_PROPERTY(bool confirm READ confirm WRITE setConfirm NOTIFY confirmChanged)
    Q_PROPERTY(int confirmTimeout READ confirmTimeout WRITE setConfirmTimeout NOTIFY confirmTimeoutChanged)
    // Changes announce themselves through the base's busyChanged().
    Q_PROPERTY(bool busy READ busy WRITE setBusy)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool verifyItems READ verifyItems WRITE setVerifyItems NOTIFY verifyItemsChanged)
    Q_PROPERTY(bool printEmpty READ printEmpty WRITE setPrintEmpty NOTIFY printEmptyChanged)
    Q_PROPERTY(int printBarCode READ printBarCode WRITE setPrintBarCode NOTIFY printBarCodeChanged)
    Q_PROPERTY(int textSize READ textSize WRITE setTextSize NOTIFY textSizeChanged)
    Q_PROPERTY(int itemSize READ itemSize WRITE setItemSize NOTIFY itemSizeChanged)
    Q_PROPERTY(int itemCount READ itemCount WRITE setItemCount NOTIFY itemCountChanged)
    Q_PROPERTY(int displaySize READ displaySize WRITE setDisplaySize NOTIFY displaySizeChanged)
    Q_PROPERTY(bool waitingResponse READ waitingResponse WRITE setWaitingResponse NOTIFY waitingResponseChanged)
    Q_PROPERTY(QString serialNumber READ serialNumber WRITE setSerialNumber NOTIFY serialNumberChanged)
    Q_PROPERTY(QString vatNumber READ vatNumber WRITE setVatNumber NOTIFY vatNumberChanged)
    Q_PROPERTY(QString fiscalModuleNumber READ fiscalModuleNumber WRITE setFiscalModuleNumber NOTIFY fiscalModuleNumberChanged)
    Q_PROPERTY(QString version READ version WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(int lastReceiptId READ lastReceiptId WRITE setLastReceiptId NOTIFY lastReceiptIdChanged)
    Q_PROPERTY(bool canChangePrice READ canChangePrice WRITE setCanChangePrice NOTIFY canChangePriceChanged)
    Q_PROPERTY(QString header READ header WRITE setHeader NOTIFY headerChanged)
    Q_PROPERTY(QString footer READ footer WRITE setFooter NOTIFY footerChanged)
    Q_PROPERTY(int discountFormat READ discountFormat WRITE setDiscountFormat NOTIFY discountFormatChanged)
    Q_PROPERTY(bool isConnected READ isConnected WRITE setIsConnected NOTIFY isConnectedChanged)

public:
    // Device values still to be read (pendingReads); receipts wait for all.
    enum PendingRead {
        ReadTest = 0x01,
        ReadVersion = 0x02,
        ReadSerialNumber = 0x04,
        ReadVatNumber = 0x08,
        ReadFiscalModuleNumber = 0x10,
        ReadTaxRates = 0x20,
        ReadPaymentTypes = 0x40,
        ReadDateTime = 0x80
    };

    explicit FiscalPrinter(QObject *parent = nullptr);
    ~FiscalPrinter() override;

    // --- settings
    int receiptTimeout() const { return m_receiptTimeout; }
    bool confirm() const { return m_confirm; }
    int confirmTimeout() const { return m_confirmTimeout; }
    bool paused() const { return m_paused; }
    bool verifyItems() const { return m_verifyItems; }
    bool printEmpty() const { return m_printEmpty; }
    int printBarCode() const { return m_printBarCode; }
    int textSize() const { return m_textSize; }
    int itemSize() const { return m_itemSize; }
    int itemCount() const { return m_itemCount; }
    int displaySize() const { return m_displaySize; }
    bool waitingResponse() const { return m_waitingResponse; }
    QString serialNumber() const;
    QString vatNumber() const;
    QString fiscalModuleNumber() const;
    QString version() const;
    int lastReceiptId() const { return m_lastReceiptId; }
    bool canChangePrice() const { return m_canChangePrice; }
    QString header() const;
    QString footer() const;
    int discountFormat() const { return m_discountFormat; }
    bool isConnected() const { return m_isConnected; }

    // --- shared state: the lock other threads take to reach it
    QRecursiveMutex &lock() const { return m_lock; }
    int pendingReads() const { return m_pendingReads; }
    void setPendingReads(int bits);
    void clearPendingReads(int bits);
    int receiptQueueSize() const;
    FPReceipt *currentReceipt() const { return m_currentReceipt; }
    QMap<int, QString> statusNames() const;
    QMap<int, QVariant> statusValues() const;
    // Drivers lay out and update the status table with this, then emit
    // statusChanged().
    void setStatusValue(int index, const QString &name, const QVariant &value);
    FiscalTaxModel *taxModel() { return &m_taxModel; }
    QThread *workerThread() const { return m_thread; }

    // --- item verification state
    QMap<int, Item *> itemsToVerify() const;
    QMap<int, Item *> itemsToProgram() const;
    QMap<int, FPItem> verifiedItems() const;

    // Runs an operation in the printer's thread and returns once it has
    // returned (not once the device answered). Direct when already there.
    // Never call it while holding lock().
    void runInWorker(const std::function<void()> &operation);

    // Hides the base's: while the cash of a cash document is on its way to
    // the device, a failure is only noted (lastError and a warning line).
    // Whoever fiscalizes the document asks the device what became of the
    // cash before it says anything (an answer lost on the line hides cash
    // the device moved), and the cashier reads the outcome from there, not
    // a failure of a deposit that counted. Otherwise as the base's.
    void setLastError(QString lastError);

    // A command the user asked for (a report, a copy, the drawer, the tax
    // rates): run in the printer's thread while the screen shows that
    // "<title>" waits for the device; then the notice gives the outcome and,
    // when the device refuses or drops it, the user is told
    // "<failure>: <reason>" in a box (only the log without a GUI). Returns
    // at once.
    void runForUser(void (FiscalPrinter::*command)(), const QString &title, const QString &failure);
    // The box of such a command that failed, "<failure>: <reason>", titled
    // with the device's name; also for a device that is no fiscal printer
    // (a ticket printer's drawer). From any thread.
    static void tellCommandFailed(const QString &device, const QString &failure, const QString &reason);

    // The texts a non-fiscal receipt is printed with, one per line.
    QStringList receiptLines(const FPReceipt *receipt, bool preview) const;

    // --- a sale left under way: the device's last receipt number before
    // it (read from the device when the printer does not know it yet) and,
    // afterwards, whether the device has counted one receipt more since and
    // holds no open receipt. A cash operation: what it moves (CashMove: a
    // deposit only its difference to the period's registered one) with the
    // device's cash in and out before it, and whether the total it moves
    // grew by the amount since; one that moves nothing asks the device
    // nothing and counts. A device that does not answer within the receipt
    // time-out is ReceiptNoAnswer.
    //
    // A sale's completion takes them from the device's answer (takeReference,
    // readBack); receiptReference() and findReceipt() wait for that answer
    // in a local loop, for callers that need it in hand (the settlement, a
    // cash operation).
    QString receiptReference(Document *document) override;
    Receipt findReceipt(Document *document, const QString &reference, const QDateTime &since) override;
    void takeReference(Document *document, QObject *context, const std::function<void(QString)> &done) override;
    void readBack(Document *document, const QString &reference, const QDateTime &since, QObject *context,
                  const std::function<void(Receipt)> &done) override;
    // The device holds one sale's receipt at a time: a sale's receipt is
    // refused while another sale's is under way (its turn taken, or
    // printing), and a cash operation while any receipt prints or waits to
    // print. Neither is queued behind it. A sale waits its turn behind the
    // other receipts (the intake's) instead: awaitTurn().
    QString receiptRefusal(Document *document) override;

    // A sale's turn: receipts already on the device or waiting print
    // first, then the sale's; the ones that come meanwhile wait until the
    // sale ends its turn. The sale's receipt is handed over without
    // waiting; fiscalize() waits for it in a local loop.
    void awaitTurn(Document *document, QObject *context, const std::function<void()> &turn) override;
    void handOver(Document *document, QObject *context, const std::function<void(bool sent)> &done) override;
    void endTurn(int documentId) override;

    // A fiscal printer books every sale under its item's tax group at the
    // price with tax: it has no group for an exempt line, and the net price
    // such a line charges would book tax that was never taken.
    QString taxExemptRefusal() const override;

signals:
    void timeoutStarted();
    void itemVerified(Item *item);
    void itemFailed(Item *item);
    void fastRollCall();
    void statusChanged();
    void receiptTimeoutChanged(int arg);
    void confirmChanged(bool arg);
    void working();
    void ready();
    void error();
    void confirmTimeoutChanged(int arg);
    void receivedKlen(QString text);
    void textSizeChanged(int arg);
    void pausedChanged(bool arg);
    void verifyItemsChanged(bool arg);
    void printEmptyChanged(bool printEmpty);
    void itemCountChanged(int itemCount);
    void itemSizeChanged(int itemSize);
    void printBarCodeChanged(int printBarCode);
    void displaySizeChanged(int displaySize);
    void waitingResponseChanged(bool waitingResponse);
    void serialNumberChanged(QString serialNumber);
    void vatNumberChanged(QString vatNumber);
    void zReportCompleted(double total, int number);
    void xReportCompleted(double total);
    void lastReceiptIdChanged(int lastReceiptId);
    void canChangePriceChanged(bool canChangePrice);
    void headerChanged(QString header);
    void footerChanged(QString footer);
    void discountFormatChanged(int discountFormat);
    void versionChanged(QString version);
    void fiscalModuleNumberChanged(QString fiscalModuleNumber);
    void isConnectedChanged(bool isConnected);
    // The commands an awaited operation queued were all answered (true) or
    // dropped by cancelAll (false).
    void commandsDrained(bool success);
    // The receipts ahead of the sale whose turn it is are done. Connected
    // to that sale's context only: a context gone meanwhile takes the call
    // with it.
    void turnCame();

public slots:
    // --- the fiscalizer operations
    void fiscalize(Document *document) override;
    void deposit(double amount) override = 0;
    void withdraw(double amount) override;
    void openDrawer() override = 0;
    void sumReport(QDateTime dtStart, QDateTime dtStop) override;
    void getTaxRates() override;

    // --- device operations the drivers implement
    virtual void rollCall() = 0;
    virtual void zReport() = 0;
    virtual void xReportInfo() = 0;
    virtual void xReport() = 0;
    virtual void lastReceiptCopy() = 0;
    virtual void test() = 0;
    virtual void setDateTime() = 0;
    virtual void sumReportByDate(QDateTime from, QDateTime to) = 0;
    virtual void detailReportByDate(QDateTime from, QDateTime to) = 0;
    virtual void sumReportByNumber(uint from, uint to) = 0;
    virtual void detailReportByNumber(uint from, uint to) = 0;
    virtual void displayFPSale(FPSale sale, double total = 0) = 0;
    virtual void clearDisplay() = 0;
    virtual void loadReceipt(FPReceipt *receipt) = 0;
    virtual void deleteAllItems() = 0;
    virtual void getItem(uint id) = 0;
    virtual void setItem(FPItem fpitem) = 0;
    virtual void openReceipt(int rid = 0) = 0;
    virtual void registerFPSale(FPSale fps);
    virtual void registerSale(int item, double quantity, double price, double discountPrice = 0,
                              double discountPercent = 0) = 0;
    virtual void registerFPPayment(FPPayment fpp);
    virtual void registerPayment(double received = 0, int type = 0) = 0;
    virtual void cancelReceipt() = 0;
    virtual void closeReceipt() = 0;
    virtual void openTicket();
    virtual void printTicketText(QString tekst);
    virtual void closeTicket();
    virtual void writeKlenCommand(QString command);
    virtual void printKlen(QDateTime from, QDateTime to);
    virtual void readKlen(QDateTime from, QDateTime to);
    virtual void getFiscalModuleNumber();
    virtual void getSerialNumber();
    virtual void getVersion();
    virtual void getVatNumber();
    virtual void getPaymentTypes();
    virtual void getDateTime();
    virtual void setTaxRate(int id, double value);
    virtual void setTaxRates();
    virtual void setLogo();
    virtual FPItem fpItem(Item *item);
    virtual void sendHeader(QString text);
    virtual void sendFooter(QString text);
    virtual void getHeader();
    virtual void getFooter();
    // Asks the device for the number of its last fiscal receipt; the answer
    // reaches setLastReceiptId(). Models without such a command queue
    // nothing.
    virtual void readLastReceipt();
    // Asks the device for its cash in and out totals; the answer reaches
    // setDeviceCash(). Models that cannot tell queue nothing.
    virtual void readCashTotals();
    // Closes the fiscal receipt the device holds open (paid in full, its
    // close never confirmed), then asks for the last receipt number and
    // whether a receipt is still open, as readLastReceipt does. Models that
    // cannot close a receipt they did not just print queue nothing.
    virtual void closeOpenReceipt();

    // --- worker thread and work cycle
    void start();
    void selfInit();
    void onTimer();
    void startTimeout();
    void setBusy(bool busy);
    void cancelAll();
    void prependLastCommand();
    void clearStatusValues();
    void createForm();
    QString translate(QByteArray data);
    QByteArray translate(QString text);
    void verifyItemsFromFile();
    bool validateFiscalRates();

    // --- receipts
    void printReceipt(FPReceipt *receipt);
    void completeReceipt(bool success);
    // Completes the current receipt without printing it (an empty receipt
    // with printEmpty off): it carries no fiscal number of its own, so none
    // is stamped on it.
    void skipReceipt();
    void loadReceiptEstimate(FPReceipt *receipt);
    // Fills a receipt from a document; false (with lastError) when the
    // document cannot be printed as it is: no document, a refund without the
    // receipt it returns, a line without an item.
    bool documentToReceipt(Document *fpDocument, FPReceipt *fpReceipt, bool fiscal);
    QString receiptPreview(FPReceipt *receipt);

    // --- items
    void verifyItem(Item *item);
    void verifyItemId(int id);
    void verifyAllItems();
    void itemReceived(FPItem fpitem);
    void itemProgrammed(int fpid, bool success);
    void notifyItemVerified(Item *item, bool success);

    // --- reports
    void zReportUser();
    void xReportUser();
    void fiscalClosure(double total, int number);

    // --- settings
    void setReceiptTimeout(int arg);
    void setConfirm(bool arg);
    void setConfirmTimeout(int arg);
    void setPaused(bool arg);
    void setVerifyItems(bool arg);
    void setPrintEmpty(bool printEmpty);
    void setPrintBarCode(int printBarCode);
    void setTextSize(int arg);
    void setItemSize(int itemSize);
    void setItemCount(int itemCount);
    void setDisplaySize(int displaySize);
    void setWaitingResponse(bool waitingResponse);
    void setSerialNumber(QString serialNumber);
    void setVatNumber(QString vatNumber);
    void setFiscalModuleNumber(QString fiscalModuleNumber);
    void setVersion(QString version);
    void setLastReceiptId(int lastReceiptId);
    void setCanChangePrice(bool canChangePrice);
    void setHeader(QString header);
    void setFooter(QString footer);
    void setDiscountFormat(int discountFormat);
    void setIsConnected(bool isConnected);

protected:
    // The default of an operation this model of device lacks.
    void notImplemented();
    // A driver's deleteAllItems(): the device holds no items any more.
    void clearVerifiedItems();
    // Stores a text setting, keeping its pendingReads bit in step.
    void storeDeviceText(QString &member, const QString &value, int bit);
    // What a driver read back for a settlement: whether the device holds
    // an open fiscal receipt, and its cash in and out (hundredths).
    void setDeviceReceiptOpen(bool open);
    void setDeviceCash(qint64 cashIn, qint64 cashOut);
    // What is paid on the open receipt, for a device that tells, from the
    // receipt's amounts (hundredths): paid in full, in part, or not at all
    // (nothing paid: no money taken, the driver may cancel it).
    void setDeviceReceiptPayment(qint64 total, qint64 paid);
    // The driver gives up on a command the device never answered (not one
    // it refused): called before its cancelAll().
    void noteDeviceSilent();
    // Whether the cash operation under way is a cash document's, whose
    // outcome its caller reports (setLastError): a driver's own report of
    // it (a job) then shows no failure.
    bool cashForDocument() const { return m_cashForDocument.load(); }

    // --- device commands: touched only in the worker thread
    QList<FiscalPrinterCommand> commandQueue;
    FiscalPrinterCommand composedCommand;
    FiscalPrinterCommand lastCommand;
    QByteArray outFrame;
    QByteArray inBuffer;
    QDateTime lastReceivedAt;
    QDateTime lastSentAt;
    QMap<int, QString> errorTexts;
    QString ticketText;

private:
    bool devicePending() const;
    bool confirmPrint(FPReceipt *receipt, const QString &kind);
    // The receipt the work cycle may start now (null: none may), and its
    // start. Under the lock.
    FPReceipt *nextReceipt() const;
    void startNextReceipt(FPReceipt *receipt);
    // A sale waiting for its turn gets it once the receipts ahead of it are
    // through. Worker thread, under the lock.
    void giveTurn();
    // While a failed sale's receipt holds the intake's receipts back, the
    // device is asked whether it still holds that receipt open as soon as
    // nothing else talks to it (and again a while later, as long as it
    // does not say). Worker thread, under the lock.
    void askHeldSale();
    // A sale's hand-over is through: the document takes the receipt's
    // fiscal id (caller's thread). completed: the receipt printed.
    void handedBack(FPReceipt *receipt, Document *document, Job *job, bool completed);
    void serveItems(QMap<int, Item *> &waiting, Job *&job, const QString &jobName, bool program);
    void finishItemJobs();
    void checkReceiptDeadline();
    void receiptTimedOut();
    void connectFiscalPeriods();
    void askZReport();
    void askXReport();
    void startUserCommand(void (FiscalPrinter::*command)(), const QString &failure,
                          const std::shared_ptr<DeviceWait> &wait);
    void tellUserFailed(const QString &failure, const QString &reason);
    // What the device dropped goes to the screen, with lastError's reason.
    void tellScreen(const QString &failure);
    bool fiscalizeCash(Document *document, int kind);
    // What the device did with an operation that queues device commands
    // in the worker: sent (anything was queued), done (all answered, none
    // refused, nothing dropped), silent (no answer came: a time-out, or the
    // driver gave up on a command the device never answered, as opposed to
    // a refusal).
    struct DeviceAnswer
    {
        bool sent = false;
        bool done = false;
        bool silent = false;
    };
    // Runs the operation in the worker; `then` runs on context's thread once
    // the device answered all it queued, dropped it, or did not answer
    // within the receipt time-out (at once when nothing was queued).
    void askDevice(const std::function<void()> &operation, const QString &timeoutText, QObject *context,
                   const std::function<void(DeviceAnswer)> &then);
    // The same, awaited in a local loop: whether done; *sent, *silent as
    // above.
    bool awaitDevice(const std::function<void()> &operation, const QString &timeoutText, bool *sent = nullptr,
                     bool *silent = nullptr);
    enum DeviceRead { DeviceAnswered, DeviceCannotTell, DeviceSilent };
    // Queues a read-back request; `then` gets whether the answer came.
    // *reported is the flag the answer sets. lastError says why it was not
    // read. readDevice() awaits it in a local loop.
    void askRead(const std::function<void()> &request, bool *reported, const QString &silentText, QObject *context,
                 const std::function<void(DeviceRead)> &then);
    DeviceRead readDevice(const std::function<void()> &request, bool *reported, const QString &silentText);
    // The device's last receipt number (and whether one is open, for the
    // models that tell).
    void askReceiptNumber(QObject *context, const std::function<void(DeviceRead, int)> &then);
    static Receipt fromRead(DeviceRead read);
    // A receipt the device holds open, paid in full, with the last number
    // still the one before the sale: the sale's own, whose close was never
    // confirmed. Nothing cancels a paid receipt; the next close the device
    // takes prints it, so it is closed here and its number goes to the
    // sale that opened it.
    // A command on the receipt the device holds open (close, cancel), with
    // what the device tells afterwards of its last receipt and whether one
    // is still open.
    struct OpenReceiptAnswer
    {
        enum Outcome { NotSent, Silent, Refused, Done } outcome = NotSent;
        bool known = false;
        bool open = false;
        int now = 0;
    };
    void actOnOpenReceipt(const std::function<void()> &operation, const QString &timeoutText, QObject *context,
                          const std::function<void(OpenReceiptAnswer)> &then);
    // own false: the receipt was open before the sale began; closed, it is
    // told as on no document and the sale is without one. The answer is
    // decided from the device's (heldReceiptClosed; the document null: it
    // went meanwhile).
    void closeHeldReceipt(Document *document, int before, bool own, QObject *context,
                          const std::function<void(Receipt)> &done);
    Receipt heldReceiptClosed(Document *document, int documentId, int before, bool own,
                              const OpenReceiptAnswer &answer);
    // What readBack() answers of a sale (not a cash operation), and what
    // the device's last number and open receipt decide once nothing is
    // left to close or cancel there.
    void findSaleReceipt(Document *document, const QString &reference, QObject *context,
                         const std::function<void(Receipt)> &done);
    Receipt decidedReceipt(Document *document, int before, int now, bool open, bool heldBefore);
    // A cash operation's reference: the device's cash in and out before it.
    QString cashReference(Document *document, int kind);
    // Why a cash operation of the document cannot go to the device now:
    // another sale is in its turn, or another receipt prints or waits to
    // print (empty when none). Under the lock.
    // A receipt of the same document is left to the queue's own check (it
    // is refused as a second receipt of the sale).
    QString otherReceipt(const FPReceipt *own, int documentId) const;
    // Why a sale's receipt cannot go to the device now: another sale's
    // turn or receipt is under way (empty when none). Under the lock.
    QString otherSale(const FPReceipt *own, int documentId) const;
    // Why a receipt that is not a sale's hand-over (the receipt intake's)
    // cannot start: a sale's receipt failed on the device and may still be
    // open there. Sales are kept in order by their completion, which asks
    // the device about a failed sale before the next one.
    QString heldSaleRefusal(int documentId) const;
    // Why the receipt cannot join the queue now: one of the two above, as
    // it is a sale's hand-over or not (empty: it can). Under the lock.
    QString queueRefusal(const FPReceipt *receipt) const;
    // A receipt the device holds open with nothing paid on it, the last
    // number still the one before the sale: cancelled there, and only then
    // is the sale without a receipt.
    void cancelUnpaidReceipt(Document *document, int before, QObject *context,
                             const std::function<void(Receipt)> &done);
    Receipt unpaidReceiptCancelled(int documentId, int before, const OpenReceiptAnswer &answer);
    static int cashKind(Document *document);
    Receipt findCash(Document *document, int kind, const QString &reference);
    void failReceipt(FPReceipt *receipt, const QString &error);
    void endWorkerThread();

    mutable QRecursiveMutex m_lock;
    QThread *m_thread = nullptr;
    QTimer *m_receiptTimer = nullptr;
    QTimer *m_workTimer = nullptr;

    int m_receiptTimeout = 60000;
    bool m_confirm = false;
    int m_confirmTimeout = 20000;
    bool m_paused = false;
    bool m_verifyItems = true;
    bool m_printEmpty = true;
    int m_printBarCode = 0;
    int m_textSize = 30;
    int m_itemSize = 26;
    int m_itemCount = 20000;
    int m_displaySize = 20;
    bool m_waitingResponse = false;
    QString m_serialNumber;
    QString m_vatNumber;
    QString m_fiscalModuleNumber;
    QString m_version;
    int m_lastReceiptId = 1;
    // Whether m_lastReceiptId came from the device (the default 1 did not).
    bool m_lastReceiptKnown = false;
    // Read back for a settlement (setDeviceReceiptOpen, setDeviceCash).
    bool m_deviceOpenKnown = false;
    bool m_deviceReceiptOpen = false;
    bool m_devicePaidKnown = false;
    bool m_deviceReceiptPaid = false;
    bool m_deviceNothingPaid = false;
    bool m_deviceSilent = false;
    bool m_cashKnown = false;
    qint64 m_cashIn = 0;
    qint64 m_cashOut = 0;
    // Set by fiscalizeCash (caller's thread) while the device moves the
    // cash, read by the driver in the worker thread.
    std::atomic<bool> m_cashForDocument{false};
    bool m_canChangePrice = true;
    QString m_header;
    QString m_footer;
    int m_discountFormat = 0;
    bool m_isConnected = false;

    int m_pendingReads = 0;
    QList<FPReceipt *> m_receiptQueue;
    FPReceipt *m_currentReceipt = nullptr;
    // Whether the driver reported a receipt number while the current
    // receipt printed: a number left from an earlier receipt is never
    // stamped on this one.
    bool m_receiptNumberReported = false;
    // Whether the current receipt was completed without going to the device.
    bool m_receiptSkipped = false;
    // The device holds one sale's receipt at a time. The receipt of a stored
    // sale that fiscalize() hands over now (caller's thread): no other
    // receipt goes to the device before it, or behind it.
    const FPReceipt *m_saleReceipt = nullptr;
    // Whether the work cycle started m_saleReceipt on the device: one that
    // never left has nothing to be asked about.
    bool m_saleReceiptSent = false;
    // The sale whose turn it is (0: none), from awaitTurn() to endTurn(),
    // the receipts that were there before it (they print first), and
    // whether it waits for them, with its turn connected to turnCame().
    int m_turnSale = 0;
    QList<const FPReceipt *> m_ahead;
    bool m_turnWaiting = false;
    QMetaObject::Connection m_turnConnection;
    // When the work cycle last asked about the held sale's receipt.
    QDateTime m_heldAskedAt;
    // The sale whose receipt failed on the device and may still be open
    // there (0: none): a receipt started now would find it open and cancel
    // or close it as a leftover. Receipts of the intake are refused until
    // the device says that none is open (the work cycle asks it as soon as
    // it is free: askHeldSale), the sale's read-back decided it, or a
    // receipt went through.
    int m_heldSale = 0;
    // The receipt time-out measured on the program's clock as well, so the
    // work cycle notices it where the timer does not run.
    QDateTime m_receiptDeadline;
    bool m_awaitDrain = false;
    // cancelAll tells the screen itself what it dropped.
    bool m_cancelling = false;

    QMap<int, QString> m_statusNames;
    QMap<int, QVariant> m_statusValues;
    FiscalTaxModel m_taxModel;

    QMap<int, Item *> m_itemsToVerify;
    QMap<int, Item *> m_itemsToProgram;
    QMap<int, FPItem> m_verifiedItems;
    int m_verifyErrors = 0;
    Job *m_verifyJob = nullptr;
    Job *m_programJob = nullptr;
};

// Items travel in the printer's signals to other threads.
Q_DECLARE_METATYPE(Item *)
