/*
 * Builds the sales screen's widgets in code: a scrollable stack of three pages, where page 0 holds
 * the header buttons, the document's tabs and the totals with the close button, and pages 1 and 2
 * hold lists of open documents. setupUi lays all this out once and has to run first, since
 * placeLastError and nameTabs work on the widgets it makes. placeLastError moves the single error
 * label between tab pages, while nameTabs finds the pages by object name, so those names matter as
 * much as the pointers left in the form's members. No signal is connected here.
 */
#include "RetailForm.h"

#include "ActionLineEdit.h"
#include "DeliveryAddressForm.h"
#include "DeliveryTableView.h"
#include "InstallmentGeneratorForm.h"
#include "LineTableView.h"
#include "NumpadLineEdit.h"
#include "PaymentsForm.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScroller>
#include <QStackedWidget>
#include <QIcon>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// NoFocus keeps the keyboard focus where it was, for example in the search line, when the cashier
// clicks the button. The text is not drawn in the icon-only style but stays readable as the
// button's text.
QToolButton *headerButton(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    return button;
}

// Makes a display field for the totals: code fills it and the cashier cannot type in it. A null
// icon leaves the leading place free, as for discount. A caller that wants typing has to lift the
// read-only flag afterwards, as setupUi does for ukupno.
ActionLineEdit *summaryField(QWidget *parent, const char *name, const QString &tip, const char *icon)
{
    auto *field = new ActionLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setToolTip(tip);
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFocusPolicy(Qt::NoFocus);
    if (icon)
        field->addAction(QIcon(QLatin1String(icon)), QLineEdit::LeadingPosition);
    return field;
}

// Read-only and outside the focus order: the field shows which subject the document holds, and
// typing cannot change it. Pictures are added by the caller, so company and store have one and
// customer and contact do not.
ActionLineEdit *subjectField(QWidget *parent, const char *name, const QString &tip)
{
    auto *field = new ActionLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setToolTip(tip);
    field->setFocusPolicy(Qt::NoFocus);
    field->setReadOnly(true);
    return field;
}

// A picture before the field that says what it holds; nothing reacts to it.
void leadingPicture(QLineEdit *field, const char *icon, const QString &tip)
{
    QAction *picture = field->addAction(QIcon(QLatin1String(icon)), QLineEdit::LeadingPosition);
    picture->setToolTip(tip);
}

// The tab widget takes the tallest page's least height as its own, and the
// screen's scroll area shows no scroll bar: a tall page (the payments with
// all their fields) would push the totals and F10 below a 1366×768 till.
// Such a page scrolls its content instead; the returned widget holds it.
QWidget *scrolledContent(QWidget *page)
{
    // The page must already have its object name, because the names of the scroll area and its
    // content are derived from it (payment gives paymentScroll and paymentContent). It must not
    // have a layout yet, as this one becomes its layout; being a box, it also lets placeLastError
    // put the error label above the scrolled part.
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A scroll area accepts focus by default; without this a click beside the fields or the Tab
    // key could move the focus onto it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Callers put their layout into the content only after it has been handed to the scroll area.
    // Being resizable, the area refits the content to that layout and to its own width; otherwise
    // the content would keep the size it had while empty.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(page->objectName() + QStringLiteral("Content"));
    scroll->setWidget(content);
    pageLayout->addWidget(scroll);
    return content;
}

QToolButton *pageButton(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The screen must not have a layout yet, and this runs once per screen. Widgets made without a
// parent here are adopted when they are added to a tab widget, stack or scroll area, so the
// screen's widget tree ends up owning them all and frees them with itself.
void RetailForm::setupUi(QWidget *screen)
{
    auto *outer = new QHBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    scrollArea = new QScrollArea(screen);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    // A drag with the left button (a finger on a till's touch screen) moves
    // the page: the scroll bars are off.
    QScroller::grabGesture(scrollArea, QScroller::LeftMouseButtonGesture);
    outer->addWidget(scrollArea);
    stackedWidget = new QStackedWidget;
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The scroll area takes ownership of the stack, which was made without a parent.
    scrollArea->setWidget(stackedWidget);

    // Page 0: the document.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("document"));
    auto *pageLayout = new QVBoxLayout(page);
    auto *header = new QHBoxLayout;
    header->setObjectName(QStringLiteral("hlDokument"));
    header->setSpacing(3);
    documentType = new QToolButton(page);
    documentType->setObjectName(QStringLiteral("documentType"));
    documentType->setIcon(QIcon(QStringLiteral(":/RES/Invoice.png")));
    documentType->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // InstantPopup opens the button's menu on the press itself, without a delay or a separate
    // arrow. The context menu policy below is a second way in: it lists the actions added to the
    // button.
    documentType->setPopupMode(QToolButton::InstantPopup);
    documentType->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The one expanding widget in the header: it takes the width the icon buttons leave over, so a
    // long type name has room.
    documentType->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    clear = headerButton(page, "clear", QStringLiteral("[Ctrl+R]\nPoništi\ndokument"), ":/RES/broom.png");
    // Set after the text on purpose: QAbstractButton::setText replaces the shortcut with the
    // text's mnemonic, or clears it when there is none, so a later change of the text has to set
    // the shortcut again. A button's shortcut also works only while the button is visible and
    // enabled, so these keys rest while page 1 or 2 is shown.
    clear->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    insert = headerButton(page, "insert", QStringLiteral("[Ctrl+N]\nNovi\ndokument"), ":/RES/file_add.png");
    insert->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    save = headerButton(page, "save", QStringLiteral("[Ctrl+S]\nSačuvaj\ndokument"), ":/RES/Save.png");
    tab0to1 = headerButton(page, "tab0to1", QStringLiteral("[Ctrl+O]\nOtvoreni\ndokumenti"), ":/RES/file_swap.png");
    tab0to1->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    checkout = headerButton(page, "checkout", QString(), ":/RES/cloud-stamp.png");
    debug = headerButton(page, "debug", QString(), ":/RES/checklist.png");
    debug->setPopupMode(QToolButton::InstantPopup);
    for (QToolButton *button : {documentType, clear, insert, save, tab0to1, checkout, debug})
        header->addWidget(button);
    pageLayout->addLayout(header);

    option = new QLineEdit(page);
    option->setObjectName(QStringLiteral("option"));
    option->setReadOnly(true);
    option->setToolTip(QStringLiteral("Razlog refundacije/korekcije računa"));
    exempt = new QLineEdit(page);
    exempt->setObjectName(QStringLiteral("exempt"));
    pageLayout->addWidget(option);
    pageLayout->addWidget(exempt);

    documentTab = new QTabWidget(page);
    documentTab->setObjectName(QStringLiteral("documentTab"));
    documentTab->setToolTip(QStringLiteral("Subjekti"));

    auto *basket = new QWidget;
    basket->setObjectName(QStringLiteral("basket"));
    auto *basketLayout = new QVBoxLayout(basket);
    searchString = new NumpadLineEdit(basket);
    searchString->setObjectName(QStringLiteral("searchString"));
    searchString->setPlaceholderText(QStringLiteral("{količina *} barkod/šifra"));
    searchString->setToolTip(QStringLiteral("Pretraga artikala po barkodu/šifri\n{kolicina * }barkod/sifra"));
    searchString->setAlignment(Qt::AlignCenter);
    searchString->setInputMethodHints(Qt::ImhNone);
    lastError = new QLabel(basket);
    lastError->setObjectName(QStringLiteral("lastError"));
    lastError->setStyleSheet(QString::fromLatin1(errorLineStyle));
    lastError->setAlignment(Qt::AlignCenter);
    // A long message takes a second line; unwrapped it would widen the page
    // past the screen and push the close button out of sight.
    lastError->setWordWrap(true);
    // Hidden explicitly, so it stays hidden when its page is shown or when placeLastError moves it
    // to a visible page; it takes no room in the layout until code shows it.
    lastError->hide();
    itemsTable = new LineTableView(basket);
    itemsTable->setObjectName(QStringLiteral("itemsTable"));
    itemsTable->setFocusPolicy(Qt::NoFocus);
    itemsTable->setContextMenuPolicy(Qt::ActionsContextMenu);
    itemsTable->setStyleSheet(
        QStringLiteral("selection-background-color: rgba(135,206,235,100);\nselection-color: black;"));
    // A bar that is always there keeps the width left for the columns the same whether the lines
    // fit or overflow; otherwise it would shrink when the bar appeared.
    itemsTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Clicks and keys open no cell editor here, unlike in the delivery table; a change to a line
    // has to be started by code.
    itemsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    itemsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    itemsTable->setIconSize(QSize(32, 32));
    itemsTable->setWordWrap(true);
    itemsTable->verticalHeader()->hide();
    // Qt sends gesture events only to widgets that have grabbed that gesture; Retail::eventFilter
    // relies on this one for the table's tap and hold.
    itemsTable->grabGesture(Qt::TapAndHoldGesture);
    basketLayout->addWidget(searchString);
    basketLayout->addWidget(lastError);
    // The search line and the error label have no stretch, so the table takes the spare height and
    // gives some up when the label appears.
    basketLayout->addWidget(itemsTable, 100);
    documentTab->addTab(basket, QIcon(QStringLiteral(":/RES/Basket.png")), QString());
    documentTab->setTabToolTip(documentTab->indexOf(basket), QStringLiteral("Korpa"));

    auto *payment = new QWidget;
    payment->setObjectName(QStringLiteral("payment"));
    paymentPage = payment;
    auto *paymentLayout = new QVBoxLayout(scrolledContent(payment));
    // The parent given here is only temporary: addWidget moves the form into the scrolled content,
    // the widget that the layout belongs to.
    paymentsForm = new PaymentsForm(payment);
    paymentsForm->setObjectName(QStringLiteral("paymentsForm"));
    paymentLayout->addWidget(paymentsForm);
    documentTab->addTab(payment, QIcon(QStringLiteral(":/RES/Wallet.png")), QString());
    documentTab->setTabToolTip(documentTab->indexOf(payment), QStringLiteral("Plaćanja"));

    auto *note = new QWidget;
    note->setObjectName(QStringLiteral("note"));
    auto *noteLayout = new QVBoxLayout(scrolledContent(note));
    auto *descriptionLabel = new QLabel(QStringLiteral("Opis dokumenta [interna upotreba]"), note);
    descriptionLabel->setObjectName(QStringLiteral("label_4"));
    description = new ActionLineEdit(note);
    description->setObjectName(QStringLiteral("description"));
    description->setToolTip(QStringLiteral("Opis dokumenta\n(interna upotreba)"));
    leadingPicture(description, ":/RES/Note.png", description->toolTip());
    // Unlike the leading picture, this action is kept in a member so that code outside can react
    // to it.
    saveDescription = description->addAction(QIcon(QStringLiteral(":/RES/Save.png")), QLineEdit::TrailingPosition);
    saveDescription->setObjectName(QStringLiteral("saveDescription"));
    saveDescription->setToolTip(QStringLiteral("Sačuvaj dokument"));
    auto *noteLabel = new QLabel(QStringLiteral("Napomena (štampa se na dnu računa)"), note);
    noteLabel->setObjectName(QStringLiteral("label_3"));
    noteText = new QPlainTextEdit(note);
    noteText->setObjectName(QStringLiteral("noteText"));
    noteLayout->addWidget(descriptionLabel);
    noteLayout->addWidget(description);
    noteLayout->addWidget(noteLabel);
    noteLayout->addWidget(noteText);
    // The document's links to other documents.
    auto *graphHeader = new QHBoxLayout;
    documentGraphLabel = new QLabel(QStringLiteral("Reference"), note);
    documentGraphLabel->setObjectName(QStringLiteral("documentGraphLabel"));
    documentGraphUpdate = new QToolButton(note);
    documentGraphUpdate->setObjectName(QStringLiteral("documentGraphUpdate"));
    documentGraphUpdate->setText(QStringLiteral("..."));
    documentGraphUpdate->setIcon(QIcon(QStringLiteral(":/RES/Edit.png")));
    documentGraphInsert = new QToolButton(note);
    documentGraphInsert->setObjectName(QStringLiteral("documentGraphInsert"));
    documentGraphInsert->setText(QStringLiteral("..."));
    documentGraphInsert->setIcon(QIcon(QStringLiteral(":/RES/Add.png")));
    graphHeader->addWidget(documentGraphLabel, 1);
    graphHeader->addWidget(documentGraphUpdate);
    graphHeader->addWidget(documentGraphInsert);
    graphTable = new QListView(note);
    graphTable->setObjectName(QStringLiteral("graphTable"));
    graphTable->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Several links can be marked at once, which fits Retail::selectedLinks returning a list of
    // ids.
    graphTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    graphTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    noteLayout->addLayout(graphHeader);
    noteLayout->addWidget(graphTable);
    documentTab->addTab(note, QIcon(QStringLiteral(":/RES/Note.png")), QString());
    documentTab->setTabToolTip(documentTab->indexOf(note), QStringLiteral("Napomena"));

    auto *subjects = new QWidget;
    subjects->setObjectName(QStringLiteral("subjects"));
    // A box around the form, as on the other pages: the red line stands
    // above it when the cashier is here.
    auto *subjectLayout = new QFormLayout;
    (new QVBoxLayout(subjects))->addLayout(subjectLayout);
    company = subjectField(subjects, "company", QStringLiteral("Preduzeće"));
    store = subjectField(subjects, "store", QStringLiteral("Lokacija/Magacin"));
    leadingPicture(company, ":/RES/building.png", QStringLiteral("Preduzeće"));
    leadingPicture(store, ":/RES/store.png", QStringLiteral("Odaberi magacin/loakciju"));
    customer = subjectField(subjects, "customer", QStringLiteral("Kupac/Komitent"));
    companyLabel = new QLabel(QStringLiteral("Preduzeće"), subjects);
    companyLabel->setObjectName(QStringLiteral("companyLabel"));
    storeLabel = new QLabel(QStringLiteral("Lokacija/Magacin"), subjects);
    storeLabel->setObjectName(QStringLiteral("storeLabel"));
    customerLabel = new QLabel(QStringLiteral("Kupac/Komitent"), subjects);
    customerLabel->setObjectName(QStringLiteral("customerLabel"));
    subjectLayout->addRow(companyLabel, company);
    subjectLayout->addRow(storeLabel, store);
    subjectLayout->addRow(customerLabel, customer);
    contact = subjectField(subjects, "contact", QStringLiteral("Kontakt informacije o kupcu"));
    contactLabel = new QLabel(QStringLiteral("Kontakt informacije"), subjects);
    contactLabel->setObjectName(QStringLiteral("contactLabel"));
    subjectLayout->addRow(contactLabel, contact);
    documentTab->addTab(subjects, QIcon(QStringLiteral(":/RES/Admin.png")), QString());

    auto *installment = new QWidget;
    installment->setObjectName(QStringLiteral("installment"));
    installmentPage = installment;
    auto *installmentLayout = new QVBoxLayout(scrolledContent(installment));
    installmentsForm = new InstallmentGeneratorForm(installment);
    installmentsForm->setObjectName(QStringLiteral("installmentsForm"));
    installmentLayout->addWidget(installmentsForm);
    documentTab->addTab(installment, QIcon(QStringLiteral(":/RES/Plan.png")), QString());
    documentTab->setTabToolTip(documentTab->indexOf(installment), QStringLiteral("Plan otplate"));

    // Delivery: the lines with their delivery quantities, and the address.
    auto *delivery = new QWidget;
    delivery->setObjectName(QStringLiteral("delivery"));
    auto *deliveryLayout = new QVBoxLayout(scrolledContent(delivery));
    // A second tab widget inside the delivery page. It is a descendant of documentTab, so its
    // pages (items, address) must not share an object name with the outer ones, or the lookup in
    // nameTabs could find the wrong widget.
    tabWidget = new QTabWidget(delivery);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto *itemsPage = new QWidget;
    itemsPage->setObjectName(QStringLiteral("items"));
    auto *itemsLayout = new QVBoxLayout(itemsPage);
    deliveryItems = new DeliveryTableView(itemsPage);
    deliveryItems->setObjectName(QStringLiteral("deliveryItems"));
    // The opposite of the basket's table: a cell opens for editing as soon as it becomes current
    // or is clicked, so delivery quantities can be entered one after another.
    deliveryItems->setEditTriggers(QAbstractItemView::AllEditTriggers);
    deliveryItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    deliveryItems->horizontalHeader()->setMinimumSectionSize(80);
    deliveryItems->horizontalHeader()->setDefaultSectionSize(160);
    deliveryItems->verticalHeader()->setMinimumSectionSize(30);
    deliveryItems->verticalHeader()->setDefaultSectionSize(45);
    itemsLayout->addWidget(deliveryItems);
    tabWidget->addTab(itemsPage, QIcon(QStringLiteral(":/RES/Product.png")), QStringLiteral("Artikli za isporuku"));
    auto *addressPage = new QWidget;
    addressPage->setObjectName(QStringLiteral("address"));
    auto *addressLayout = new QVBoxLayout(addressPage);
    deliveryForm = new DeliveryAddressForm(addressPage);
    deliveryForm->setObjectName(QStringLiteral("deliveryForm"));
    addressLayout->addWidget(deliveryForm);
    tabWidget->addTab(addressPage, QIcon(QStringLiteral(":/RES/map.png")), QStringLiteral("Adresa"));
    tabWidget->setCurrentIndex(0);
    deliveryLayout->addWidget(tabWidget);
    documentTab->addTab(delivery, QIcon(QStringLiteral(":/RES/Delivery.png")), QString());
    // Has to follow the last addTab, since a page that is not in the tab widget yet is skipped.
    // For subjects and delivery this is where their tab tool tips come from; the other tabs
    // receive the same words they were given above.
    nameTabs();
    pageLayout->addWidget(documentTab, 100);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("hlZakljuci"));
    summary = new QGridLayout;
    summary->setObjectName(QStringLiteral("summary"));
    // The columns share the width 30 to 70: of 500 free pixels the left one (change, discount)
    // gets about 150 and the right one (payed, ukupno) about 350, as far as the fields' least
    // widths allow.
    summary->setColumnStretch(0, 30);
    summary->setColumnStretch(1, 70);
    change = summaryField(page, "change", QStringLiteral("Kusur"), ":/RES/Coins.png");
    payed = summaryField(page, "payed", QStringLiteral("Ukupno uplaćeno"), ":/RES/Wallet.png");
    // Its leading action is the discount itself (the line actions add it):
    // a picture beside it would be a second icon that does nothing.
    discount = summaryField(page, "discount", QStringLiteral("[Ctrl+F2]\nPopust"), nullptr);
    ukupno = summaryField(page, "ukupno", QStringLiteral("Vrijednost artikala"), ":/RES/Basket.png");
    // Undoes summaryField's read-only flag for this one field, so it can take a typed total; the
    // NoFocus policy set there stays.
    ukupno->setReadOnly(false);
    QFont big = ukupno->font();
    big.setPointSize(16);
    big.setWeight(75);
    ukupno->setFont(big);
    summary->addWidget(change, 0, 0);
    summary->addWidget(payed, 0, 1);
    summary->addWidget(discount, 1, 0);
    summary->addWidget(ukupno, 1, 1);
    bottom->addLayout(summary);
    printDocument = new QToolButton(page);
    printDocument->setObjectName(QStringLiteral("printDocument"));
    printDocument->setText(QStringLiteral("[F10] Zaključi\ni odštampaj"));
    // The key belongs to the button and does nothing while the button is disabled. Retail has a
    // shortcut of its own, m_explainNotReady, for telling why a document is not ready. The two
    // must not be active on the same key at once: Qt treats that as ambiguous and the button is
    // not clicked.
    printDocument->setShortcut(Qt::Key_F10);
    printDocument->setIcon(QIcon(QStringLiteral(":/RES/Apply.png")));
    printDocument->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    printDocument->setMinimumWidth(100);
    printDocument->setStyleSheet(QStringLiteral("background-color: rgb(228, 255, 183);"));
    bottom->addWidget(printDocument);
    pageLayout->addLayout(bottom);
    // The order of the three addWidget calls on the stack fixes the page indexes 0, 1 and 2; a
    // page inserted between them would shift the ones after it.
    stackedWidget->addWidget(page);

    // Page 1: the open documents as receipts; no control of the screen
    // shows it, a configuration may.
    auto *nonFiscal = new QWidget;
    nonFiscal->setObjectName(QStringLiteral("nonFiscalDocuments"));
    auto *nonFiscalLayout = new QVBoxLayout(nonFiscal);
    auto *receiptButtons = new QHBoxLayout;
    tab1to0 = pageButton(nonFiscal, "tab1to0", QStringLiteral("[Esc]\nNazad"), ":/RES/Back.png");
    // Escape and Return are live only while page 1 is shown, because a hidden button's shortcut is
    // inactive. That is why they can be bound here without taking Return away from the search line
    // on page 0.
    tab1to0->setShortcut(Qt::Key_Escape);
    sumOpenDocuments = pageButton(nonFiscal, "sumOpenDocuments", QStringLiteral("Sumiraj\notvorene fakture"), ":/RES/Sum.png");
    selectReceipt = pageButton(nonFiscal, "selectReceipt", QStringLiteral("[Enter]\nOdaberi"), ":/RES/Apply.png");
    selectReceipt->setShortcut(Qt::Key_Return);
    receiptButtons->addWidget(tab1to0);
    receiptButtons->addWidget(sumOpenDocuments);
    receiptButtons->addWidget(selectReceipt);
    receiptTable = new QTableView(nonFiscal);
    receiptTable->setObjectName(QStringLiteral("receiptTable"));
    receiptTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    receiptTable->setAlternatingRowColors(true);
    // With single selection by whole rows, at most one document is marked, so the select button
    // has one clear target. The table on page 2 follows the same rule.
    receiptTable->setSelectionMode(QAbstractItemView::SingleSelection);
    receiptTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    nonFiscalLayout->addLayout(receiptButtons);
    nonFiscalLayout->addWidget(receiptTable);
    stackedWidget->addWidget(nonFiscal);

    // Page 2: the open documents.
    auto *open = new QWidget;
    open->setObjectName(QStringLiteral("openDocuments"));
    auto *openLayout = new QVBoxLayout(open);
    auto *openButtons = new QHBoxLayout;
    tab2to0 = pageButton(open, "tab2to0", QStringLiteral("Nazad"), ":/RES/Back.png");
    printOpenDocument = pageButton(open, "printOpenDocument", QStringLiteral("Štampaj"), ":/RES/printer.png");
    selectDocument = pageButton(open, "selectDocument", QStringLiteral("Odaberi"), ":/RES/Apply.png");
    openButtons->addWidget(tab2to0);
    openButtons->addWidget(printOpenDocument);
    openButtons->addWidget(selectDocument);
    documentTable = new QTableView(open);
    documentTable->setObjectName(QStringLiteral("documentTable"));
    documentTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    documentTable->setAlternatingRowColors(true);
    documentTable->setSelectionMode(QAbstractItemView::SingleSelection);
    documentTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    openLayout->addLayout(openButtons);
    openLayout->addWidget(documentTable);
    stackedWidget->addWidget(open);
}

// There is one error label for all tabs, and it moves to the page the cashier is looking at.
// Inserting it into another page's layout also changes its parent and takes it out of the old
// layout, while its text and its hidden or shown state stay as they were.
void RetailForm::placeLastError(QWidget *page)
{
    // A null page changes nothing. Leaving early when the label is already on the page also keeps
    // the index below right: the label is then never in the box while the position is worked out.
    if (!page || lastError->parentWidget() == page)
        return;
    // The basket is recognised as the search line's parent, so searchString has to stay a direct
    // child of that page. There the label goes right below the search line (search line at 0,
    // label at 1); on other pages it goes to 0, the top. A page whose layout is not a box is left
    // alone, and the label stays where it was.
    if (auto *box = qobject_cast<QBoxLayout *>(page->layout()))
        box->insertWidget(page == searchString->parentWidget() ? box->indexOf(searchString) + 1 : 0, lastError);
}

// Goes through a fixed table from a page's object name to its words, so a new tab needs an entry
// here as well. Running it again does no harm: it sets the same words.
void RetailForm::nameTabs()
{
    // The tabs are pictures; each also says in words what it holds, and a
    // tab whose picture is not there shows the words instead of a blank.
    static const struct {
        const char *page;
        const char *name;
    } tabs[] = {{"basket", "Korpa"},          {"payment", "Plaćanja"},     {"note", "Napomena"},
                {"subjects", "Subjekti"},     {"installment", "Plan otplate"}, {"delivery", "Dostava"}};
    for (const auto &tab : tabs) {
        // The search goes through all descendants of documentTab and depends on the object names
        // given in setupUi. If no widget has the name, findChild returns null and indexOf gives
        // -1; a page that is no longer among the tabs gives -1 too, and both are skipped.
        const int index = documentTab->indexOf(documentTab->findChild<QWidget *>(QLatin1String(tab.page)));
        if (index < 0)
            continue;
        // The words need UTF-8: read as Latin-1, the "ć" in "Plaćanja" would come out as two wrong
        // characters. The page names are plain ASCII, so QLatin1String is enough for them.
        const QString name = QString::fromUtf8(tab.name);
        documentTab->setTabToolTip(index, name);
        // isNull() would not do here: an icon made from a file name is not null even when the file
        // cannot be loaded. Having no available size is what shows that there is nothing to draw.
        if (documentTab->tabIcon(index).availableSizes().isEmpty())
            documentTab->setTabText(index, name);
    }
}
