#pragma once

// The line table is used as a table view by the screen's users.
#include "LineTableView.h"

class ActionLineEdit;
class DeliveryTableView;
class DeliveryAddressForm;
class InstallmentGeneratorForm;
class NumpadLineEdit;
class PaymentsForm;
class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;

// The widgets of the sales screen, built in code under their object names
// so that the screen's on_<name>_<signal> slots connect by name.
class RetailForm
{
public:
    void setupUi(QWidget *screen);
    // The screen's red line stands on the page the cashier is on: under
    // the search line on the basket, at the top of any other page.
    void placeLastError(QWidget *page);
    static constexpr const char *errorLineStyle = "color: rgb(239, 41, 41);";
    // The same line telling of something done.
    static constexpr const char *doneLineStyle = "color: rgb(0, 120, 40);";

    QScrollArea *scrollArea = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    // page 0: the document
    QToolButton *documentType = nullptr;
    QToolButton *clear = nullptr;
    QToolButton *insert = nullptr;
    QToolButton *save = nullptr;
    QToolButton *tab0to1 = nullptr;
    QToolButton *checkout = nullptr;
    QToolButton *debug = nullptr;
    QLineEdit *option = nullptr;
    QLineEdit *exempt = nullptr;
    QTabWidget *documentTab = nullptr;
    // The pages a document type takes out of the tabs and brings back.
    QWidget *paymentPage = nullptr;
    QWidget *installmentPage = nullptr;
    NumpadLineEdit *searchString = nullptr;
    QLabel *lastError = nullptr;
    LineTableView *itemsTable = nullptr;
    PaymentsForm *paymentsForm = nullptr;
    ActionLineEdit *description = nullptr;
    // The description's trailing action: saves the document.
    QAction *saveDescription = nullptr;
    QPlainTextEdit *noteText = nullptr;
    ActionLineEdit *customer = nullptr;
    ActionLineEdit *company = nullptr;
    ActionLineEdit *store = nullptr;
    QLabel *customerLabel = nullptr;
    QLabel *companyLabel = nullptr;
    QLabel *storeLabel = nullptr;
    InstallmentGeneratorForm *installmentsForm = nullptr;
    ActionLineEdit *change = nullptr;
    ActionLineEdit *payed = nullptr;
    ActionLineEdit *ukupno = nullptr;
    ActionLineEdit *discount = nullptr;
    QGridLayout *summary = nullptr;
    QToolButton *printDocument = nullptr;
    // the contact, the document links and the delivery tab
    QLabel *contactLabel = nullptr;
    ActionLineEdit *contact = nullptr;
    QLabel *documentGraphLabel = nullptr;
    QToolButton *documentGraphUpdate = nullptr;
    QToolButton *documentGraphInsert = nullptr;
    QListView *graphTable = nullptr;
    QTabWidget *tabWidget = nullptr;
    DeliveryTableView *deliveryItems = nullptr;
    DeliveryAddressForm *deliveryForm = nullptr;
    // page 1: the open documents as receipts
    QToolButton *tab1to0 = nullptr;
    QToolButton *sumOpenDocuments = nullptr;
    QToolButton *selectReceipt = nullptr;
    QTableView *receiptTable = nullptr;
    // page 2: the open documents
    QToolButton *tab2to0 = nullptr;
    QToolButton *printOpenDocument = nullptr;
    QToolButton *selectDocument = nullptr;
    QTableView *documentTable = nullptr;

private:
    void nameTabs();
};
