#pragma once

#include "ResponsiveWidget.h"
#include "SearchLineParser.h"
#include "Document.h"
#include "Interfaces.h"
#include "ReceiptItem.h"

#include <QItemSelection>
#include <QMutex>
#include <QPointer>
#include <QSqlRecord>
#include <QWidget>

#include <memory>

class ActiveIcon;
class CompletionEnd;
class Contact;
class Discount;
class Document;
class DocumentItem;
class DocumentType;
class DocumentTypeTabs;
class Item;
class LineActions;
class OpenDocumentsPage;
class PaymentShortcuts;
class PosCore;
class QAction;
class QShortcut;
class RetailForm;
class StatusIcons;

// The sales screen: the cashier builds, pays and closes the point-of-sale
// core's current document here. The screen holds no document of its own;
// every change it makes ends in the core's save, a repaint and the
// customer display. A closed ("ok") document is refused on every path
// through one guard, refuseClosed(). The screen keeps its slots where the
// component tables and the keys reach them; the work on the lines, the
// payment keys and the document type with its tabs is done by the helpers
// it owns (LineActions, PaymentShortcuts, DocumentTypeTabs).
class Retail : public QWidget, public WidgetInterface, public ResponsiveWidget
{
    Q_OBJECT
    Q_INTERFACES(WidgetInterface)
    Q_PROPERTY(bool itemLowWarning READ itemLowWarning WRITE setItemLowWarning NOTIFY itemLowWarningChanged)
    Q_PROPERTY(bool printEmpty READ printEmpty WRITE setPrintEmpty NOTIFY printEmptyChanged)
    Q_PROPERTY(bool totalEditable READ totalEditable WRITE setTotalEditable NOTIFY totalEditableChanged)
    Q_PROPERTY(bool priceEditable READ priceEditable WRITE setPriceEditable NOTIFY priceEditableChanged)
    Q_PROPERTY(QString searchType READ searchType WRITE setSearchType NOTIFY searchTypeChanged)
    Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(bool printFreeItem READ printFreeItem WRITE setPrintFreeItem NOTIFY printFreeItemChanged)
    Q_PROPERTY(bool userConfirm READ userConfirm WRITE setUserConfirm NOTIFY userConfirmChanged)
    Q_PROPERTY(bool autoAddBarcode READ autoAddBarcode WRITE setAutoAddBarcode NOTIFY autoAddBarcodeChanged)
    Q_PROPERTY(QString autoPayCash READ autoPayCash WRITE setAutoPayCash NOTIFY autoPayCashChanged)
    Q_PROPERTY(QString lastError READ lastError WRITE setLastError NOTIFY lastErrorChanged)

public:
    Q_INVOKABLE explicit Retail(QWidget *parent);
    Q_INVOKABLE Retail();
    ~Retail() override;

    QWidget *createWidget() override { return this; }
    Q_INVOKABLE void responsive() override;

    PosCore *pos();
    Document *document() const { return m_document; }
    RetailForm *form() const { return m_form; }

    bool itemLowWarning() const { return m_itemLowWarning; }
    bool printEmpty() const { return m_printEmpty; }
    bool totalEditable() const { return m_totalEditable; }
    bool priceEditable() const { return m_priceEditable; }
    QString searchType() const { return m_parser.searchType(); }
    bool readOnly() const { return m_readOnly; }
    bool printFreeItem() const { return m_printFreeItem; }
    bool userConfirm() const { return m_userConfirm; }
    bool autoAddBarcode() const { return m_autoAddBarcode; }
    QString autoPayCash() const { return m_autoPayCash; }
    QString lastError() const { return m_lastError; }

    // Bundles nested deeper than this are refused: item data that names a
    // bundle inside itself would otherwise expand without end.
    static constexpr int maxBundleDepth = 8;

    // --- for the screen's helpers (lines, payment keys, type and tabs)
    // The one check every changing path makes: true when the current
    // document takes no change (closed, or waiting for its fiscal device);
    // the cashier reads why, the log names the operation refused.
    bool refuseClosed(const QString &operation);
    // The start-up check of sales left under way: its notice, then what it
    // found.
    void showSettling(const QString &notice);
    // True when another program closed or deleted the current document while
    // it was on this screen (found by a save, or, with ask, by asking the
    // table: deletions write past the save): the cashier reads why in red
    // and the sale goes on on a new document.
    bool refuseClosedElsewhere(bool ask = false);
    // True, with the current fiscalizer's reason and then `consequence` on
    // the error line, when the current fiscalizer cannot issue a sale with
    // a tax exemption (a fiscal printer): the exemption is refused where it
    // would be set, before any payment is taken for the net amount.
    bool refuseTaxExempt(const QString &consequence, const DocumentType *type = nullptr);
    // The sales screen's confirmation box: true only for the confirming
    // button.
    bool confirm(const QString &text, const QString &button);

signals:
    void itemLowWarningChanged(bool itemLowWarning);
    void printEmptyChanged(bool printEmpty);
    void totalEditableChanged(bool totalEditable);
    void priceEditableChanged(bool priceEditable);
    void searchTypeChanged(QString searchType);
    void readOnlyChanged(bool readOnly);
    void printFreeItemChanged(bool printFreeItem);
    void userConfirmChanged(bool userConfirm);
    void autoAddBarcodeChanged(bool autoAddBarcode);
    void autoPayCashChanged(QString autoPayCash);
    void lastErrorChanged(QString lastError);
    void tapAndHoldItemEvent(QPoint position);
    // For connections made by the component tables; the screen itself
    // emits none of these three.
    void itemAdded(ReceiptItem item);
    void newReceipt();
    void checkoutDocumentChanged(bool checkoutDocument);

public slots:
    // --- properties
    void setItemLowWarning(bool itemLowWarning);
    void setPrintEmpty(bool printEmpty);
    void setTotalEditable(bool totalEditable);
    void setPriceEditable(bool priceEditable);
    void setSearchType(QString searchType);
    void setReadOnly(bool readOnly);
    void setPrintFreeItem(bool printFreeItem);
    void setUserConfirm(bool userConfirm);
    void setAutoAddBarcode(bool autoAddBarcode);
    void setAutoPayCash(QString autoPayCash);
    void setLastError(QString lastError);
    void setLastError(QString lastError, bool critical);

    // --- the document on screen
    void setDocument(Document *document);
    void repaintDocument();
    bool saveDocument();
    void defaultFocus();
    void errorSound();
    void setBusy(bool busy);

    // --- the document type and the tabs
    void generateTypeMenu();
    void changeDocumentType(int id);
    void nextTab();
    void previousTab();
    void on_documentTab_currentChanged(int index);
    // The open-documents page when the till's open sales hold more than
    // the document on screen (after a restart): the cashier returns to
    // them from there.
    void showWaitingDocuments();

    // --- the list pages of the screen
    void on_tab0to1_clicked();
    void on_tab1to0_clicked();
    void on_tab2to0_clicked();
    // Kept for configurations that call them; they change nothing.
    void formAdjust();
    void on_sumOpenDocuments_clicked();

    // --- notes, options and links
    void on_noteText_textChanged();
    void on_description_textChanged(const QString &text);
    void editDocumentOption();
    void clearDocumentOption();
    void editDocumentTaxExempt();
    void clearDocumentTaxExempt();

    // --- customer, contact, links and delivery
    void searchCustomer();
    void clearCustomer();
    void editContact();
    void clearContact();
    void rfidContact();
    void saveNote();
    void editDocumentGraph();
    void on_documentGraphUpdate_clicked();
    void insertDocumentGraph();
    void on_documentGraphInsert_clicked();
    void deleteDocumentGraph();
    void repaintCustomer();
    void repaintContact();
    void repaintNote();
    void repaintDelivery();
    void repaintLocation();

    // --- the review windows
    void on_selectReceipt_clicked();
    void showSalesView();
    void showItemsStock();
    void showItemHistory();
    void showSalesDocument();
    void showDocumentSearch();

    // --- document commands and views
    void documentToJson();
    void on_save_clicked();
    void on_insert_clicked();
    void on_selectDocument_clicked();
    void on_printOpenDocument_clicked();

    // --- the search line
    void on_searchString_returnPressed();
    void on_searchString_textChanged(const QString &text);
    void searchItem(QString search);
    void searchItem();
    void togglePartNumberSearch();
    void itemBarcodeSearch();
    void itemStockSearch();
    void showRemoteStock();

    // --- adding items
    void addItem(Item *item);
    void addItem(Item *item, double quantity);
    void addItem(Item *item, double quantity, Discount *discount);
    void addDocumentItem(DocumentItem *item);
    void selectSizeColor(DocumentItem *di, bool forceShow = false);
    void selectLastItem();

    // --- lines handed over by the touch picker and the inline entry panel
    // A line at the item's own price without discounts goes the way of
    // addItem (bundles, default discount); any other keeps its price and
    // discounts. The pointer form takes the line over and frees it.
    void addReceiptItem(ReceiptItem line);
    void addReceiptItem(ReceiptItem *line);

    // --- payments and the close
    void payCash();
    void setCash();
    void setVirman();
    void setDebit();
    void on_printDocument_clicked();
    void on_checkout_clicked();
    void onDocumentValidated();
    // The current document takes the till's first document type when it
    // has none of its own; without any type the screen says so.
    void adoptDocumentType();

    // --- editing lines
    void selectSizeColorStock();
    void editBarcode();
    void addItemBarcode(QString barcode, int itemId = 0);
    void editQuantity();
    void editItemQuantity(int row);
    void editItemPrice(int row);
    void editItemTotal(int row);
    void editItemDiscountPercent(int row);
    void selectDiscount();
    void editItemSeller();
    void editItemTaxExempt();
    void deleteItem();
    void on_clear_clicked();
    void selectAllItems();
    void on_itemsTable_clicked(const QModelIndex &index);
    void itemsTableMenu(QPoint position);

    // The items table's focus and tap-and-hold gesture; a slot too, so that
    // it can be invoked by name like the screen's other operations.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void construct();
    void createSearchActions();
    void createItemActions();
    void createPaymentActions();
    void createDocumentActions();
    void createSubjectActions();
    void createDeliveryPanel();
    void showDeliveryOf(Document *document);
    // The document takes this contact; the one it held before is its own
    // and goes with the change.
    void replaceContact(Contact *contact);
    void addItemAt(Item *item, double quantity, Discount *discount, int depth);
    QList<int> selectedLinks() const;
    bool bookUser();
    // True (with the message on screen) while the current document has no
    // type of its own: nothing is sold on it then.
    bool refuseUntyped();
    void repaintTotals(Document *document);
    // Refits the line table when the lines' stock marks may have changed.
    void fitLineMarks();
    void repaintCompany();
    // The close button follows the document's check; F10 on a document that
    // is not ready tells why instead of doing nothing.
    void setReady(bool ready);

    RetailForm *m_form = nullptr;
    OpenDocumentsPage *m_openDocuments = nullptr;
    StatusIcons *m_icons = nullptr;
    // The bodies of the line, payment-key and type/tab slots.
    std::unique_ptr<LineActions> m_lines;
    std::unique_ptr<PaymentShortcuts> m_payments;
    std::unique_ptr<DocumentTypeTabs> m_typeTabs;
    QPointer<PosCore> m_pos;
    QMutex m_completion;
    // The F10's completion: its end frees the screen as soon as the core
    // tells it, whatever box or window holds up the press's own return
    // meanwhile.
    CompletionEnd *m_closing = nullptr;
    QPointer<Document> m_document;
    QSqlRecord m_store;
    SearchLineParser m_parser;

    bool m_itemLowWarning = true;
    bool m_printEmpty = true;
    bool m_totalEditable = true;
    bool m_priceEditable = false;
    bool m_readOnly = false;
    bool m_printFreeItem = false;
    bool m_userConfirm = false;
    bool m_autoAddBarcode = false;
    QString m_autoPayCash;
    QString m_lastError;
    // The error line without a log line (the caller logged it); success:
    // it tells of something done (what the start-up check settled), not a
    // failure, and does not look like one.
    void showLastError(const QString &lastError, bool success = false);
    bool m_lastErrorSuccess = false;
    // The error line speaks of the document it was shown for, and another
    // document on the screen takes it away. A message that tells where the
    // sale went (what its close found, a sale left waiting for its device,
    // one closed elsewhere) is shown just before the screen moves on and
    // goes along once; any later message is an ordinary one again.
    void setMovingOnError(const QString &lastError, bool critical);
    // The F10's end: the screen takes what the completion did (ok: the
    // sale is closed) and is free again.
    void completionEnded(Document *document, bool ok);
    // abandoned: the cashier did not log in for the sale.
    void endPress(bool abandoned);
    bool m_errorGoesAlong = false;
    // The start-up check's notice while it runs.
    QString m_settlingNotice;
    bool m_repainting = false;
    // The stock switch the line table's columns were fitted for: the lines'
    // stock marks follow it.
    int m_fittedStock = 0;
    QShortcut *m_explainNotReady = nullptr;
};
