#pragma once

#include "DocumentFactory.h"
#include "FiscalPending.h"
#include "Fiscalizer.h"
#include "Object.h"
#include "PosCoreInterface.h"
#include "PosStockInterface.h"
#include "Subject.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class Card;
class CardModel;
class CityModel;
class CollectionGraphModel;
class CollectionItemModel;
class CollectionModel;
class CountryModel;
class DeliveryTypeModel;
class Discount;
class DiscountModel;
class Document;
class DocumentItem;
class DocumentOptionModel;
class DocumentPrinter;
class DocumentType;
class DocumentTypeModel;
class FileModel;
class FiscalClosureModel;
class IdentityTypeModel;
class Item;
class ItemBarcode;
class ItemBarcodeModel;
class ItemGraphModel;
class ItemImageModel;
class ItemModel;
class ItemStockModel;
class OpenDocumentModel;
class OrderDocumentModel;
class PaymentTerminalModel;
class PaymentTypeModel;
class ReportModel;
class SaleCommit;
class SaleCompletion;
class SubjectGraphModel;
class SubjectModel;
class TaxExemptModel;
class TaxModel;
class UserModel;

// The point-of-sale core of one till: the sales context (store, company,
// document printer, current card), the open documents with the current
// one, the process-wide models the sales screens read, and the document
// factory that gives every new document its initial values. It saves and
// completes documents, moves stock and opens and closes the fiscal period.
//
// The first core constructed is the process-wide one (instance()); it also
// answers the documents' and stock windows' questions through their
// interfaces.
class PosCore : public Object, public DocumentFactory, public PosCoreInterface, public PosStockInterface
{
    Q_OBJECT
    Q_INTERFACES(DocumentFactory)
    Q_PROPERTY(int storeId READ storeId WRITE setStoreId NOTIFY storeIdChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(int companyId READ companyId WRITE setCompanyId NOTIFY companyIdChanged)
    Q_PROPERTY(Card *currentCard READ currentCard WRITE setCurrentCard NOTIFY currentCardChanged)
    Q_PROPERTY(QString lastError READ lastError WRITE setLastError NOTIFY lastErrorChanged)
    // What the last deposit or withdrawal has to tell besides success or
    // failure (a registration the device confirmed only when asked again).
    Q_PROPERTY(QString periodNotice READ periodNotice)
    Q_PROPERTY(bool requireStock READ requireStock WRITE setRequireStock NOTIFY requireStockChanged)
    Q_PROPERTY(QString printer READ printer WRITE setPrinter NOTIFY printerChanged)

public:
    Q_INVOKABLE explicit PosCore(QObject *parent);
    Q_INVOKABLE PosCore();
    ~PosCore() override;

    // The first core constructed; null before any.
    static PosCore *instance();

    int storeId() const override;
    int companyId() const override;
    bool requireStock() const override { return m_requireStock; }
    bool busy() const { return m_busy; }
    // The outcome of what was last done on the core's own thread: what the
    // cashier's action left, which the sales screen reads and the completion
    // decides by. A job on another thread (a push, a pull or a stock refresh
    // on the pool) reads and writes a failure of its own instead, which goes
    // to its job and the log: it never takes the place of a sale's outcome.
    QString lastError() const override;
    QString periodNotice() const { return m_periodNotice; }
    // The core keeps its own lastError: a failure its source has logged
    // already (the transport's) is kept here without a second log line.
    void takeOverError(const QString &lastError);
    // Why the current fiscalizer cannot issue this document (a line exempt
    // from tax on a fiscal printer); empty when it can.
    QString taxExemptRefusal(const Document *d) const;
    QString printer() const { return m_printer; }
    Card *currentCard() const { return m_currentCard; }

    // The current document of the open-document model (may be null).
    Document *currentDocument() const;
    OpenDocumentModel *openDocuments() const { return m_openDocuments; }
    OpenDocumentModel *openDocumentModel() const { return m_openDocuments; }
    OrderDocumentModel *orders() const override { return m_orders; }
    // The store the till sells from, loaded whenever storeId changes.
    const Subject &store() const { return m_store; }
    Subject &store() { return m_store; }
    // The stock of one item as the central server reports it.
    ItemStockModel *remoteStock() const { return m_remoteStock; }
    ItemStockModel *remoteStockModel() const override { return m_remoteStock; }
    // The item-group edges the core loads (its own model).
    CollectionGraphModel *collectionGraph() const { return m_collectionGraph; }
    // The core's fiscal receipt (an FPReceipt when the fiscal printer
    // library registered that class); null without one.
    QObject *receipt() const { return m_receipt; }
    // Whether the receipt waits in a fiscal printer's queue.
    bool receiptQueued() const;
    DocumentPrinter *documentPrinter() const;
    static Fiscalizer *fiscalizer();

    // The process-wide models the core holds, for the screens.
    static IdentityTypeModel *identityTypes();
    static UserModel *users();
    static TaxModel *taxes();
    static CityModel *cities();
    static DeliveryTypeModel *deliveryTypes();
    static CountryModel *countries();
    static PaymentTerminalModel *paymentTerminals();
    static PaymentTypeModel *paymentTypes();
    static DiscountModel *discounts();
    static SubjectModel *subjects();
    static SubjectGraphModel *subjectGraph();
    static CardModel *cards();
    static FiscalClosureModel *fiscalClosures();
    static DocumentTypeModel *documentTypes();
    static DocumentOptionModel *documentOptions();
    static CollectionModel *collections();
    static ItemModel *items();
    static ItemGraphModel *itemGraph();
    static ItemBarcodeModel *itemBarcodes();
    static FileModel *files();
    static ItemImageModel *itemImages();
    static CollectionItemModel *collectionItems();
    static ItemStockModel *stock();
    static ReportModel *reports();
    static TaxExemptModel *taxExempts();

    void initDocument(Document *document) override;
    // Completion and period failures also show in the job centre.
    void reportFailedJob(const QString &name);

signals:
    void storeIdChanged(int storeId);
    void busyChanged(bool busy);
    void companyIdChanged(int companyId);
    void currentCardChanged(Card *currentCard);
    void lastErrorChanged(QString lastError);
    void documentChanged(Document *document);
    void fiscalReceiptCompleted();
    void fiscalReceiptFailed();
    void requireStockChanged(bool requireStock);
    void doPrintDocumentId(int id, bool preview, bool force);
    void printerChanged(QString printer);
    // The start-up settlement of sales left under way: what it waits for
    // while it asks the device, then what it found (empty: nothing to
    // tell). For the sales screen's line.
    void settling(QString notice);
    // A sale's completion ended, with completeDocument's outcome (lastError
    // says what the cashier reads): told as soon as the fiscalizer's answer
    // is stored, also while completeDocument's caller still waits to return.
    void documentCompleted(Document *document, bool ok);

public slots:
    virtual void onFiscalReceiptCompleted();
    virtual void onFiscalReceiptFailed();
    virtual bool insertSubject(Subject *s);
    void refreshStock() override;
    virtual void findCard(QString code, QString type);
    virtual bool checkoutDiscountJob(Discount *discount);
    virtual bool checkoutDocumentJob(Document *document);
    bool insertItemBarcode(ItemBarcode *ibc) override;
    virtual void fiscalizeDocument(Document *d);
    // A stored sale fiscalized again (the document search): marked under
    // way before the fiscalizer is asked, so that a receipt the device
    // holds open is settled for it and never printed twice.
    void fiscalizeLater(Document *d);
    // The deposit that starts the fiscal period and the withdrawal at its
    // end: true once recorded (registered by the fiscal device where the
    // type is fiscal); otherwise lastError says why, and no cash counted
    // unless the device left it open whether it took the cash (the
    // settlement asks it again). The deposit opens (or keeps) today's
    // period first in any case: the day starts, its deposit counts once
    // registered.
    virtual bool startFiscalPeriod(double deposit);
    virtual bool stopFiscalPeriod(double withdraw);
    virtual void autoPrintDocument(Document *d);
    virtual bool completeDocument(Document *d);

    void setStoreId(int storeId);
    void setCompanyId(int companyId);
    void setBusy(bool busy);
    void setCurrentCard(Card *currentCard);
    void setRequireStock(bool requireStock);
    void setLastError(QString lastError);
    void setPrinter(QString printer);

    void setDocument(Document *document);
    void verifyItems(Document *doc);
    void itemVerified(Item *item);
    void itemFailed(Item *item);
    void confirmReceipt();
    bool saveCurrent();
    // A document closed (or deleted) elsewhere while this till held it
    // open: it leaves the open documents and the sale goes on on a new
    // one, once the call that found it has returned. The text tells the
    // cashier why.
    void leaveClosedElsewhere(Document *document);
    static QString closedElsewhereText(const Document *document);
    // Whether the sale has its fiscal result (a device's number or a
    // signature).
    static bool hasFiscalResult(const Document *d);
    void mergeDocumentItem(DocumentItem *item);
    void displayDocument();
    void load();
    void loadDocuments();
    void addExternalDocument(Document *doc);

    void taxView();
    void identityTypeView();
    void taxExemptView();
    void discountView();
    void subjectView();
    void subjectGraphView();
    void itemView();
    void itemBarcodeView();
    void collectionView();
    void collectionItemView();
    void collectionGraphView();
    void userView();
    void shiftUserView();
    void stockView();
    void cardView();
    void fiscalClosureView();
    void paymentTerminalView();
    void paymentView();
    void unfinishedDocumentView();

    void printDocumentId(int id);
    void printTicket(Document *doc);
    // Settles the sales of this till whose fiscalization was left under
    // way: the fiscalizer is asked whether it issued their receipts, and
    // each is closed with the result found, closed as not fiscalized with
    // the reason, or (not issued, a type without numbers) opened again.
    // Runs at start-up and before every completion; false when a sale
    // could not be settled.
    bool settlePending();
    // The same, once at start-up when the main window shows (never from
    // within the login dialog's event loop), telling the screen.
    void settleAtStart();
    // A completion (or a settlement) waits for the fiscalizer in an event
    // loop right now: what it will tell the cashier is still to come.
    bool fiscalizerAsked() const;
    bool stockAvailable(Document *d);
    void updateStock(Document *d);
    void findCard(QString code);


private:
    void createReceipt();
    bool fiscalPeriodDocument(bool start, double amount);

    bool m_busy = false;
    bool m_requireStock = false;
    QString m_lastError;
    QString m_periodNotice;
    QString m_printer;
    QPointer<QObject> m_printerObject;
    DocumentPrinter *m_documentPrinter = nullptr;
    Card *m_currentCard = nullptr;
    Subject m_store;
    CollectionGraphModel *m_collectionGraph = nullptr;
    OrderDocumentModel *m_orders = nullptr;
    ItemStockModel *m_remoteStock = nullptr;
    OpenDocumentModel *m_openDocuments = nullptr;
    QObject *m_receipt = nullptr;
    // The completed sales' way through the fiscal device, and its state.
    SaleCompletion *m_completion = nullptr;
};
