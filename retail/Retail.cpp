/*
 * Runs the sale screen: it shows the core's current document, turns codes, picker choices and
 * buttons into lines, payments and document data, and closes the sale. The core announces another
 * document through documentChanged, which setDocument() takes up. A cashier's edit asks
 * refuseClosed(), changes m_document and goes through saveDocument(), which saves and repaints,
 * while m_repainting marks the screen's own writes. Lines, payments and type tabs are worked
 * through m_lines, m_payments and m_typeTabs. Closing runs from on_printDocument_clicked() to
 * completionEnded(), and endPress() releases the lock and the disabled screen.
 */
#include "Retail.h"

#include "ActionLineEdit.h"
#include "Address.h"
#include "Card.h"
#include "CardModel.h"
#include "CompletionEnd.h"
#include "Contact.h"
#include "DeliveryAddressForm.h"
#include "DeliveryTableView.h"
#include "DeliveryType.h"
#include "Discount.h"
#include "DiscountModel.h"
#include "Document.h"
#include "DocumentContactForm.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemDiscount.h"
#include "DocumentItemDiscountModel.h"
#include "DocumentItemModel.h"
#include "DocumentLinks.h"
#include "DocumentOptionModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "DocumentTypeTabs.h"
#include "Fiscalizer.h"
#include "InstallmentGeneratorForm.h"
#include "Item.h"
#include "ItemBarcodeSearchForm.h"
#include "ItemGraph.h"
#include "ItemGraphModel.h"
#include "ItemModel.h"
#include "ItemSearchForm.h"
#include "ItemStockForm.h"
#include "ItemStockModel.h"
#include "ItemStockSearchForm.h"
#include "LineActions.h"
#include "LineTableView.h"
#include "ModelSelectDialog.h"
#include "NumpadLineEdit.h"
#include "OpenDocumentModel.h"
#include "OpenDocumentsPage.h"
#include "PaymentShortcuts.h"
#include "PaymentsForm.h"
#include "PosCore.h"
#include "Prijava.h"
#include "ProgressSpinBoxDelegate.h"
#include "RetailForm.h"
#include "ReviewWindow.h"
#include "ScreenFit.h"
#include "SelectShiftUser.h"
#include "Shift.h"
#include "ShiftUserModel.h"
#include "SizeColorForm.h"
#include "SoundEffect.h"
#include "StatusIcons.h"
#include "StoreStockForm.h"
#include "Subject.h"
#include "SubjectModel.h"
#include "SubjectSearchForm.h"
#include "TimeSource.h"
#include "User.h"

#include <QAction>
#include <QDebug>
#include <QGestureEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTapAndHoldGesture>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The fallback of refuseClosed() when the document gives no reason of its own; the leading blank
// is trimmed there.
const char *const closedText = " Dokument je zaključen i ne može se mijenjati";
// adoptDocumentType() compares the message on the screen with this text to know whether it may
// clear it, so the comparison and the places that show the message must go on using this one
// constant.
const char *const noDocumentTypeText =
    "Nije definisana nijedna vrsta dokumenta: prodaja nije moguća dok se ne unese vrsta dokumenta";

// Fixed two decimals with a decimal point whatever the locale, since QString::number() does not
// follow it: 12.5 becomes "12.50".
QString money(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

Retail::Retail(QWidget *parent)
    : QWidget(parent)
{
    construct();
}

Retail::Retail()
    : QWidget(nullptr)
{
    construct();
}

Retail::~Retail()
{
    // It watches the form's list and pages: it goes before the form, so
    // that the children deleted after this body reach no freed form.
    delete m_openDocuments;
    // The lines and payments belong to the document; the views let go of
    // them before the document can go.
    m_form->itemsTable->setModel(nullptr);
    // This view shows the same line model as itemsTable, so letting go of only one of the two
    // would leave the other on the document's lines.
    m_form->deliveryItems->setModel(nullptr);
    m_form->graphTable->setModel(nullptr);
    m_form->paymentsForm->setDocument(nullptr);
    // The form was created without a parent, so nothing but this delete frees it.
    delete m_form;
}

// The order matters: the form comes first because everything after it reaches into its widgets,
// the status icons before the type tabs that are given them, and the type tabs before
// generateTypeMenu(), which only passes the call on to them.
void Retail::construct()
{
    m_form = new RetailForm;
    m_form->setupUi(this);
    m_icons = new StatusIcons(m_form->documentTab, this);
    m_closing = new CompletionEnd(this);
    m_lines.reset(new LineActions(*this));
    m_payments.reset(new PaymentShortcuts(*this));
    m_typeTabs.reset(new DocumentTypeTabs(*this, *m_icons));
    m_form->save->hide();
    m_form->checkout->hide();
    // The option and exemption fields start hidden; repaintDocument() shows each one only while
    // the document's own option or exemption id is not 0.
    m_form->option->hide();
    m_form->exempt->hide();
    m_form->paymentsForm->setObjectName(QStringLiteral("Izbor plaćanja"));
    m_form->searchString->setAppendReturn(true);
    // The filter sees the table's gestures before the table does and turns a started one into
    // tapAndHoldItemEvent, which is connected below to the line menu.
    m_form->itemsTable->installEventFilter(this);
    generateTypeMenu();

    // The search actions have to exist before createSubjectActions() runs: it looks up
    // barcodeSearchAction and codeSearchAction by object name to hand them to the status icons,
    // and skips without a word what it does not find.
    createSearchActions();
    createItemActions();
    createPaymentActions();
    createDocumentActions();
    createSubjectActions();
    createDeliveryPanel();
    connect(this, &Retail::tapAndHoldItemEvent, this, &Retail::itemsTableMenu);

    // A double click presses the select button rather than calling the slot, so both ways of
    // opening a document pass the same check for exactly one selected row.
    connect(m_form->documentTable, &QTableView::doubleClicked, m_form->selectDocument, &QToolButton::click);
    m_openDocuments = new OpenDocumentsPage(this);
    connect(m_form->installmentsForm, &InstallmentGeneratorForm::installmentsChanged, this, &Retail::saveDocument);
    connect(m_form->paymentsForm, &PaymentsForm::paymentsChanged, this, &Retail::saveDocument);
    connect(m_form->paymentsForm, &PaymentsForm::refused, this, [this](const QString &reason) { setLastError(reason); });
    connect(m_form->paymentsForm, &PaymentsForm::closedElsewhere, this, [this] { refuseClosedElsewhere(); });
    // Enabled only while the close button is not: the two never compete for
    // the key.
    m_explainNotReady = new QShortcut(QKeySequence(Qt::Key_F10), this);
    m_explainNotReady->setEnabled(false);
    connect(m_explainNotReady, &QShortcut::activated, this, [this] {
        if (m_document)
            setLastError(m_document->notReadyReason());
    });
    // Types that arrive later (synchronisation, an administrator) reach the
    // document the cashier is on.
    DocumentTypeModel *types = DocumentTypeModel::instance();
    // Qt calls slots in the order they were connected. For either signal the menu is therefore
    // rebuilt before adoptDocumentType() gives the current document a type and repaints the
    // screen.
    connect(types, &QAbstractItemModel::modelReset, this, &Retail::generateTypeMenu);
    connect(types, &QAbstractItemModel::rowsInserted, this, &Retail::generateTypeMenu);
    connect(types, &QAbstractItemModel::modelReset, this, &Retail::adoptDocumentType);
    connect(types, &QAbstractItemModel::rowsInserted, this, &Retail::adoptDocumentType);
    connect(m_form->saveDescription, &QAction::triggered, this, &Retail::saveDocument);
    // The on_<widget>_<signal> slots, the description's text change among
    // them: each is connected here and nowhere else, so it runs once a change.
    QMetaObject::connectSlotsByName(this);

    setItemLowWarning(true);
    emit itemLowWarningChanged(true);

    PosCore *core = pos();
    // Without a core the screen stays up with the message, but gets no document, no open documents
    // list and none of the shortcuts below. This is why the handlers test pos() and m_document
    // before they use them.
    if (!core) {
        setLastError(QStringLiteral("PosCore mora biti prethondno definisan "));
        defaultFocus();
        return;
    }
    // The signal connected next tells only of later changes, so the name the core already stands
    // for is painted once by hand.
    repaintCompany();
    connect(core, &PosCore::companyIdChanged, this, &Retail::repaintCompany);
    connect(core, &PosCore::documentChanged, this, &Retail::setDocument);
    connect(core, &PosCore::storeIdChanged, this, &Retail::repaintLocation);
    connect(core, &PosCore::busyChanged, this, &Retail::setBusy);
    connect(core, &PosCore::settling, this, &Retail::showSettling);
    const struct {
        QKeySequence key;
        void (Retail::*slot)();
    } keys[] = {{QKeySequence(Qt::Key_F9), &Retail::payCash},
                {QKeySequence(Qt::Key_F12), &Retail::nextTab},
                {QKeySequence(Qt::SHIFT + Qt::Key_F12), &Retail::previousTab}};
    // These actions sit on no button or menu; adding them to this widget is what makes their
    // shortcuts work.
    for (const auto &key : keys) {
        auto *action = new QAction(this);
        action->setShortcut(key.key);
        connect(action, &QAction::triggered, this, key.slot);
        addAction(action);
    }
    // Both tables share one model, so a row number taken from either of them names the same open
    // document for setCurrentIndex().
    if (core->openDocumentModel()) {
        m_form->documentTable->setModel(core->openDocumentModel());
        m_form->receiptTable->setModel(core->openDocumentModel());
        // Section 1 must exist before its resize mode is set, which a model without columns would
        // not give.
        if (m_form->receiptTable->horizontalHeader()->count() > 1)
            m_form->receiptTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    }
    setDocument(core->currentDocument());
    // After the core settled what a stopped program left.
    QTimer::singleShot(0, this, &Retail::showWaitingDocuments);
    defaultFocus();
}

// The company is a subject of its own: the core keeps only its id.
void Retail::repaintCompany()
{
    PosCore *core = pos();
    SubjectModel *subjects = SubjectModel::instance();
    QString name;
    // The core is tested in the loop condition: without one, or with an id no subject has, the
    // name stays empty and the label is cleared instead of keeping the company shown before.
    for (int row = 0; core && row < subjects->rowCount(); ++row) {
        Subject *subject = subjects->at(row);
        if (subject && subject->id() == core->companyId()) {
            name = subject->name();
            break;
        }
    }
    m_form->company->setText(name);
}

// Offers the cashier the first open document, other than the one shown, that has an amount on it.
// It only opens the list and marks the row; the sale on the screen stays current until the cashier
// selects the marked one. Empty documents do not count, so with nothing else waiting the screen
// stays where it is.
void Retail::showWaitingDocuments()
{
    PosCore *core = pos();
    OpenDocumentModel *open = core ? core->openDocumentModel() : nullptr;
    if (!open)
        return;
    int first = -1;
    // The absolute value makes a refund count as well: among totals 0, -5 and 12 the row with -5
    // is marked. The small margin keeps rounding remains of an emptied document from counting as
    // an amount.
    for (int row = 0; row < open->rowCount(); ++row) {
        Document *document = open->at(row);
        if (document && document != m_document && std::fabs(document->total()) > 1e-12) {
            first = row;
            break;
        }
    }
    if (first < 0)
        return;
    qDebug().noquote() << objectName() << "Otvoreni dokumenti cekaju na zakljucenje";
    // Page 2 is the one with documentTable; showEvent() tests the same number to give that table
    // the keyboard, so the two must change together.
    m_form->stackedWidget->setCurrentIndex(2);
    m_form->documentTable->selectRow(first);
}

// The list pages' buttons reach these by their names.
void Retail::on_tab0to1_clicked()
{
    // The button's name speaks of page 1, but the page opened is number 2, the same one
    // showWaitingDocuments() uses.
    m_form->stackedWidget->setCurrentIndex(2);
}

void Retail::on_tab1to0_clicked()
{
    defaultFocus();
}

void Retail::on_tab2to0_clicked()
{
    defaultFocus();
}

void Retail::formAdjust()
{
}

void Retail::on_sumOpenDocuments_clicked()
{
}

PosCore *Retail::pos()
{
    // Only an instance that was found is kept. While there is none, every call asks again, so a
    // core created after this screen is still picked up at the next use.
    if (!m_pos) {
        m_pos = PosCore::instance();
        qDebug() << objectName() << "Odabrana pos instanca " << (m_pos ? m_pos->objectName() : QString());
    }
    return m_pos;
}

// The compact (touch) layout: closing asks first, buttons show icons only,
// captions and the change/discount boxes give their room to the lines.
void Retail::responsive()
{
    m_typeTabs->setCompact(true);
    // The question is not only for closing: on_clear_clicked() looks at the same switch before it
    // empties a document.
    setUserConfirm(true);
    m_form->itemsTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_form->itemsTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QToolButton *button : {m_form->clear, m_form->insert, m_form->save, m_form->tab0to1, m_form->printDocument,
                                m_form->tab2to0, m_form->selectDocument, m_form->printOpenDocument})
        // A button whose picture is missing keeps its words.
        button->setToolButtonStyle(button->icon().availableSizes().isEmpty() ? Qt::ToolButtonTextOnly
                                                                             : Qt::ToolButtonIconOnly);
    m_form->installmentsForm->responsive();
    m_form->deliveryForm->responsive();
    m_form->paymentsForm->responsive();
    for (QLabel *caption : {m_form->customerLabel, m_form->contactLabel, m_form->storeLabel, m_form->companyLabel})
        caption->hide();
    m_form->documentTab->adjustSize();
    m_form->change->hide();
    m_form->discount->hide();
    m_form->summary->setColumnStretch(0, 0);
}

// ---------------------------------------------------------------- properties

void Retail::setItemLowWarning(bool value)
{
    // Like the setters that follow, this one returns before the signal when nothing changed, so
    // two properties bound to each other do not keep calling back and forth.
    if (m_itemLowWarning == value)
        return;
    m_itemLowWarning = value;
    emit itemLowWarningChanged(value);
}

void Retail::setPrintEmpty(bool value)
{
    if (m_printEmpty == value)
        return;
    m_printEmpty = value;
    emit printEmptyChanged(value);
}

void Retail::setTotalEditable(bool value)
{
    if (m_totalEditable == value)
        return;
    m_totalEditable = value;
    emit totalEditableChanged(value);
}

void Retail::setPriceEditable(bool value)
{
    if (m_priceEditable == value)
        return;
    m_priceEditable = value;
    emit priceEditableChanged(value);
}

// The parser holds the only copy of the search type; searchType() and this setter both go to it,
// so there is no second value here to keep in step.
void Retail::setSearchType(QString value)
{
    if (m_parser.searchType() == value)
        return;
    m_parser.setSearchType(value);
    emit searchTypeChanged(value);
}

// The value lasts only until the next repaintDocument(), which sets it again from the document's
// own state. The signal also reaches the delivery panel, and refuseClosed() reads the flag before
// an edit.
void Retail::setReadOnly(bool value)
{
    if (m_readOnly == value)
        return;
    m_readOnly = value;
    m_form->documentType->setDisabled(value);
    emit readOnlyChanged(value);
}

void Retail::setPrintFreeItem(bool value)
{
    if (m_printFreeItem == value)
        return;
    m_printFreeItem = value;
    emit printFreeItemChanged(value);
}

void Retail::setUserConfirm(bool value)
{
    if (m_userConfirm == value)
        return;
    m_userConfirm = value;
    emit userConfirmChanged(value);
}

void Retail::setAutoAddBarcode(bool value)
{
    if (m_autoAddBarcode == value)
        return;
    m_autoAddBarcode = value;
    emit autoAddBarcodeChanged(value);
}

void Retail::setAutoPayCash(QString value)
{
    if (m_autoPayCash == value)
        return;
    m_autoPayCash = value;
    // The parser recognises the pay suffix from its own copy, which has to change together with
    // the property above.
    m_parser.setAutoPayCash(value);
    emit autoPayCashChanged(value);
}

void Retail::setLastError(QString lastError)
{
    setLastError(lastError, false);
}

// An empty text clears the line and is not logged. A critical message differs from an ordinary one
// by its log level and the error sound; on the screen both look the same, since both end in
// showLastError() without its success flag.
void Retail::setLastError(QString lastError, bool critical)
{
    if (!lastError.isEmpty()) {
        if (critical) {
            qCritical() << objectName() << lastError;
            errorSound();
        } else {
            qWarning() << objectName() << lastError;
        }
    }
    showLastError(lastError);
}

// The one place that writes the message line, so the label, m_lastError and the signal stay in
// step. The signal goes out even when the same text is shown again, and an empty text hides the
// label.
void Retail::showLastError(const QString &lastError, bool success)
{
    // Every new message starts as one that belongs to the current document. Only
    // setMovingOnError(), which sets the flag after coming through here, lets a message outlive a
    // change of document.
    m_errorGoesAlong = false;
    m_lastError = lastError;
    // Setting a style sheet makes Qt work out the label's style anew, so it is done only when the
    // line changes between a success and an error, not for each message.
    if (success != m_lastErrorSuccess) {
        m_lastErrorSuccess = success;
        m_form->lastError->setStyleSheet(success ? QString::fromLatin1(RetailForm::doneLineStyle)
                                                 : QString::fromLatin1(RetailForm::errorLineStyle));
    }
    m_form->lastError->setText(lastError);
    m_form->lastError->setVisible(!lastError.isEmpty());
    emit lastErrorChanged(lastError);
}

// Shows a message that is still worth reading on the next document. setDocument() uses the flag
// up: the first change of document keeps the message, the second one clears it. The flag has to be
// set last, because setLastError() resets it on its way through showLastError().
void Retail::setMovingOnError(const QString &lastError, bool critical)
{
    setLastError(lastError, critical);
    m_errorGoesAlong = !lastError.isEmpty();
}

// The same signal reports the start and the end of the check, and m_settlingNotice tells them
// apart: empty means none is running. A first call with "checking" stores and shows that text; a
// second call with an empty notice removes it again, but only if it is still what the line says.
void Retail::showSettling(const QString &notice)
{
    if (m_settlingNotice.isEmpty()) {
        // The check begins.
        m_settlingNotice = notice;
        setLastError(notice);
        return;
    }
    // It ended: what it found replaces its own line; with nothing to tell
    // it clears only that line, not a message the cashier caused meanwhile.
    const bool own = m_lastError == m_settlingNotice;
    // The comparison above needs the old notice, so it is cleared only now. From here on an empty
    // m_settlingNotice makes the next notice count as a beginning.
    m_settlingNotice.clear();
    // A sale that got its receipt is news, not an alarm: only what went
    // wrong (the core's error) sounds and looks like one.
    if (notice.isEmpty()) {
        if (own)
            setLastError(QString());
    } else if (pos() && !pos()->lastError().isEmpty()) {
        setLastError(notice, true);
    } else {
        qInfo().noquote() << objectName() << notice;
        showLastError(notice, true);
    }
}

// Answers true when the edit must not happen, after telling the cashier why, so that a caller only
// has to return. Either the screen's read-only flag or the document's own state is enough for a
// refusal. A missing document alone is no refusal, which is why callers test m_document
// themselves.
bool Retail::refuseClosed(const QString &operation)
{
    if (!m_readOnly && !(m_document && m_document->isReadOnly()))
        return false;
    QString reason = m_document ? m_document->readOnlyReason() : QString();
    if (reason.isEmpty())
        reason = QString::fromUtf8(closedText).trimmed();
    // The log names the operation refused; the cashier reads why.
    qWarning().noquote() << objectName() << operation << reason;
    // The message goes straight to the line, because setLastError() would log the reason a second
    // time without the operation.
    showLastError(reason);
    return true;
}

// With ask set, the table itself is queried, which is meant for the moment before rows are
// deleted. Without it only what the document already knows is used, as after a save that failed.
// True means the sale is gone: the message is out and the core was told to leave the document.
bool Retail::refuseClosedElsewhere(bool ask)
{
    if (!m_document)
        return false;
    if (ask ? m_document->stillOpenInTable() : !m_document->isClosedElsewhere())
        return false;
    // The message is marked as moving on and set before the core leaves the document; otherwise a
    // change of document on the way would clear the explanation at once.
    setMovingOnError(PosCore::closedElsewhereText(m_document), true);
    if (PosCore *core = pos())
        core->leaveClosedElsewhere(m_document);
    return true;
}

// True means the exemption cannot be used and the cashier has read why. The type can be passed in,
// as adoptDocumentType() does for the type it is about to judge; without one the document's own
// type decides. A missing fiscalizer, or one without a reason to refuse, lets the exemption
// through.
bool Retail::refuseTaxExempt(const QString &consequence, const DocumentType *type)
{
    if (!type && m_document)
        type = m_document->documentType();
    // A type that never reaches the fiscal device (an estimate, an
    // inventory) may carry an exemption whatever the device can do.
    if (type && type->fiscal() == 0)
        return false;
    const Fiscalizer *fiscalizer = Fiscalizer::instance();
    const QString reason = fiscalizer ? fiscalizer->taxExemptRefusal() : QString();
    if (reason.isEmpty())
        return false;
    setLastError(reason + QStringLiteral(", ") + consequence);
    return true;
}

// ---------------------------------------------------------- the document

void Retail::setDocument(Document *document)
{
    // A null document is refused rather than shown: the previous document, its connections and its
    // views stay as they are.
    if (!document) {
        setLastError(QStringLiteral("Nije postavljen tekuci dokument"));
        return;
    }
    // A red line about the document left behind is no longer true of the
    // one shown; the start-up check's notice is about neither.
    if (document != m_document) {
        // The flag protects the message for this one change only; at the next change the line is
        // cleared like any other.
        if (m_errorGoesAlong)
            m_errorGoesAlong = false;
        else if (!m_lastError.isEmpty() && m_lastError != m_settlingNotice)
            showLastError(QString());
    }
    // Setting the same document again adds no second connection.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    // The member changes before anything below is called, because the slots and repaint helpers
    // reached from there read m_document and not the argument.
    m_document = document;
    connect(document, &Document::documentReady, this, &Retail::setReady);
    connect(document, &Document::validated, this, &Retail::onDocumentValidated);
    m_form->installmentsForm->setCurrentDocument(document);
    showDeliveryOf(document);
    m_form->paymentsForm->setDocument(document);
    m_form->searchString->clear();
    m_form->searchString->setFocus();
    // The type is adopted before isValid() runs, so that the check and the states it reports
    // already rest on that type. The connections above come earlier still, or the signal of that
    // first check would reach nobody.
    adoptDocumentType();
    // The check's states reach the status icons through validated(); it
    // also tells the lines their type's stock switch, which decides their
    // marks: the table fits its columns to them when it takes the lines.
    document->isValid();
    m_form->itemsTable->setModel(document->documentItemModel());
    // Remembers the stock switch the columns were fitted for, so fitLineMarks() refits them only
    // when the switch changes. During the check above the table still showed the previous lines,
    // and fitLineMarks() left it alone.
    m_fittedStock = document->documentItemModel()->stock();
    repaintDocument();
    defaultFocus();
    // Chosen from the open documents while its receipt is under way: the
    // cashier learns at once why it takes no change.
    if (document->isFiscalPending())
        setLastError(document->readOnlyReason() + QStringLiteral("; F10 pita fiskalni uređaj za račun"));
}

void Retail::setReady(bool ready)
{
    m_form->printDocument->setEnabled(ready);
    m_explainNotReady->setEnabled(!ready);
}

// Gives a document without a type the default one, together with that type's exemption. It runs
// when a document is shown, when types arrive and, through refuseUntyped(), when an item is added.
// Calling it again does no harm: once typeId() is not 0 it returns at once, as it does for a
// read-only document.
void Retail::adoptDocumentType()
{
    Document *document = m_document;
    // Only a document without any type takes one: a type this till does
    // not know yet is the document's own and stays.
    if (!document || document->isReadOnly() || document->typeId() != 0)
        return;
    DocumentTypeModel *types = DocumentTypeModel::instance();
    DocumentType *first = types->defaultType();
    if (!first) {
        setLastError(QString::fromUtf8(noDocumentTypeText), true);
        return;
    }
    qInfo().noquote() << objectName() << "Dokument" << document->id() << "dobija vrstu" << first->name();
    document->setTypeId(first->id());
    // The type's exemption is taken only if the fiscal device can carry it. With an exemption id
    // of 3 and a device that refuses, the document gets id 0 and an empty note, and the message
    // names the type chosen without its exemption.
    int exempt = first->exempt();
    if (exempt != 0
        && refuseTaxExempt(QStringLiteral("vrsta dokumenta %1 je odabrana bez oslobađanja").arg(first->name()), first)) {
        // Nor the type's note, which is the exemption's wording.
        exempt = 0;
        document->setNote(QString());
    }
    document->setTaxExemptId(exempt);
    // Only the complaint about missing types is withdrawn here; a refusal of the exemption shown a
    // few lines above has to stay readable.
    if (m_lastError == QString::fromUtf8(noDocumentTypeText))
        setLastError(QString());
    // saveDocument() repaints, so saving from inside a repaint would start another one.
    if (!m_repainting)
        saveDocument();
}

// True means that nothing can be sold on this document. The lookup goes by type id in the model,
// so it also catches an id this till does not know. Adoption gets one try before the refusal,
// which helps a document opened before any type was defined.
bool Retail::refuseUntyped()
{
    if (!m_document || DocumentTypeModel::instance()->type(m_document->typeId()))
        return false;
    adoptDocumentType();
    if (DocumentTypeModel::instance()->type(m_document->typeId()))
        return false;
    // The two messages tell two cases apart. An id of 0 means there was no default type to adopt.
    // An id such as 7 that is missing from the model was left alone by adoptDocumentType(), and
    // the message names it so that the type can be added.
    if (m_document->typeId() == 0)
        setLastError(QString::fromUtf8(noDocumentTypeText), true);
    else
        setLastError(QStringLiteral("Vrsta dokumenta %1 nije definisana na ovoj kasi, prodaja nije moguća")
                         .arg(m_document->typeId()), true);
    return true;
}

void Retail::repaintDocument()
{
    // A repaint can start another one (a model signal, a status lamp):
    // the log shows where that happens.
    static int depth = 0;
    // The counter goes down in a destructor so that the early return below, and any later one,
    // cannot leave it too high.
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    } inside;
    if (depth > 1)
        qDebug() << "multiple repaint" << depth << Q_FUNC_INFO;
    Document *document = m_document;
    if (!document) {
        qCritical() << "Zatrazen repain bez dokumenta";
        return;
    }
    // The old value is kept and put back at the end instead of simply writing false: a repaint
    // nested in another one must not lift the mark while the outer one is still filling fields.
    const bool repainting = m_repainting;
    m_repainting = true;
    // The label names the document's own type: documentType() would name
    // the first type for a document without one the till knows.
    const DocumentType *type = DocumentTypeModel::instance()->type(document->typeId());
    m_form->documentType->setText(type ? type->name() : QStringLiteral("?"));
    repaintLocation();
    // A table gets a model only when it is a different one, since setModel() gives the view a new
    // selection model and the cashier's selection would be lost at each repaint.
    if (m_form->graphTable->model() != document->documentGraphModel())
        m_form->graphTable->setModel(document->documentGraphModel());
    // The columns are arranged once for each new model. The name stretches and the quantity takes
    // the width it needs, while columns 2 to 5 are hidden, so that column 6, the one edited with
    // the spin box, stands close to the quantity it is limited by.
    if (m_form->deliveryItems->model() != document->documentItemModel()) {
        m_form->deliveryItems->setModel(document->documentItemModel());
        QHeaderView *header = m_form->deliveryItems->horizontalHeader();
        if (header->count() > 1) {
            header->setSectionResizeMode(0, QHeaderView::Stretch);
            header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        }
        for (int column : {2, 3, 4, 5})
            m_form->deliveryItems->setColumnHidden(column, true);
    }
    fitLineMarks();
    repaintTotals(document);
    m_form->paymentsForm->setDocument(document);
    // For a type this till does not know, the tabs stay as they were, because there is no type to
    // read them from.
    if (type)
        m_typeTabs->repaintTabs(*type);
    m_form->exempt->setText(document->taxExempt());
    m_form->exempt->setVisible(document->taxExemptId() != 0);
    const QString option = document->documentOption();
    m_form->option->setText(QStringLiteral("STORNO * ") + option);
    m_form->option->setVisible(document->documentOptionId() != 0);
    repaintCustomer();
    repaintContact();
    repaintDelivery();
    repaintNote();
    // Done on every repaint, so a document that was closed by the last save locks the screen as
    // soon as it is painted.
    setReadOnly(document->isReadOnly());
    m_repainting = repainting;
    qDebug() << "repaint document end";
}

// The change adds two sources. For a total of 17.50 with one payment of 17.50 that itself carries
// 2.50 of change, the first part is 0 and the row adds 2.50. If instead 20.00 was accepted without
// change on the row, the first part gives 2.50 and the row nothing.
void Retail::repaintTotals(Document *document)
{
    const double total = document->total();
    const double paid = document->paymentAcceptedTotal();
    m_form->payed->setText(money(paid));
    // The change is what the cashier gives back: the cash received beyond
    // each payment, and what was paid beyond the total.
    double change = std::max(0.0, paid - total);
    // Each row is cut off at 0 on its own, so a negative change on one payment does not eat up
    // what is due back on another.
    DocumentPaymentModel *payments = document->documentPaymentModel();
    for (int row = 0; row < payments->rowCount(); ++row)
        change += std::max(0.0, payments->at(row)->change());
    // Less than half a cent would only print as 0.00, so the box stays empty instead.
    m_form->change->setText(change >= 0.005 ? money(change) : QString());
    const double discount = document->discountTotal();
    m_form->discount->setText(std::fabs(discount) > 1e-12 ? money(discount) : QString());
    m_form->ukupno->setText(money(total));
    m_form->ukupno->setToolTip(QStringLiteral("Osnovica: ") + money(document->taxBaseSum())
                               + QStringLiteral("\nPorez:    ") + money(document->taxTotal()));
}


// Saves, then repaints and refreshes the display whether the save worked or not, so the screen
// shows what the document really holds. False also covers a missing core and a document that is
// not ready. Only a sale closed elsewhere or locked out is explained here; for other failures a
// caller that needs a message has to give one.
bool Retail::saveDocument()
{
    PosCore *core = pos();
    const bool saved = core && core->saveCurrent();
    repaintDocument();
    if (core)
        core->displayDocument();
    // The order of the tests is deliberate: refuseClosedElsewhere() not only answers but also
    // shows its message and leaves the document, so it must run only after a failed save, and
    // before the lock is looked at.
    if (!saved && !refuseClosedElsewhere() && m_document && m_document->isLockedOut())
        setLastError(m_document->lastError(), true);
    return saved;
}

// Returns to the basket with the search text selected, so the next scan or typed code replaces it.
// The focus is set last because the change of tab runs on_documentTab_currentChanged(), which may
// put the keyboard elsewhere.
void Retail::defaultFocus()
{
    m_form->stackedWidget->setCurrentIndex(0);
    m_form->documentTab->setCurrentIndex(0);
    m_form->searchString->selectAll();
    m_form->searchString->setFocus(Qt::OtherFocusReason);
}

void Retail::errorSound()
{
    SoundEffect::playErrorSound();
}

void Retail::setBusy(bool busy)
{
    // A disabled widget cannot hold the keyboard focus, so after the core has finished, the focus
    // has to be given back explicitly.
    setDisabled(busy);
    if (!busy)
        defaultFocus();
}

// ------------------------------------------------ document type and tabs

void Retail::generateTypeMenu()
{
    m_typeTabs->generateTypeMenu();
}

void Retail::changeDocumentType(int id)
{
    m_typeTabs->changeDocumentType(id);
}

void Retail::nextTab()
{
    m_typeTabs->nextTab();
}

void Retail::previousTab()
{
    m_typeTabs->previousTab();
}

// Connected by its name to the tab widget, and also called directly by showEvent() with the tab
// that is already open.
void Retail::on_documentTab_currentChanged(int index)
{
    // The red line goes with the cashier: a refusal on the payments or the
    // delivery tab is read there, not on the basket behind it.
    m_form->placeLastError(m_form->documentTab->widget(index));
    m_form->lastError->setVisible(!m_lastError.isEmpty());
    m_typeTabs->focusPage(index);
}

// ------------------------------------------------- notes, options, links

void Retail::on_noteText_textChanged()
{
    // Text written by repaintNote() comes through here too. Without this test it would be taken
    // for typing, and on a read-only document every repaint would be refused and start another
    // one.
    if (m_repainting || !m_document)
        return;
    // A refused keystroke is already in the field; the repaint puts the document's own note back
    // over it.
    if (refuseClosed(QStringLiteral("on_noteText_textChanged"))) {
        repaintDocument();
        return;
    }
    // Only the document in memory follows each keystroke. No save is asked for here; saveNote() or
    // the next saveDocument() stores the text.
    m_document->setNote(m_form->noteText->toPlainText());
}

void Retail::on_description_textChanged(const QString &text)
{
    if (m_repainting || !m_document)
        return;
    if (refuseClosed(QStringLiteral("on_description_textChanged"))) {
        repaintDocument();
        return;
    }
    m_document->setDescription(text);
}

void Retail::editDocumentOption()
{
    if (!m_document || refuseClosed(QStringLiteral("editDocumentOption")))
        return;
    ModelSelectDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Refundacija/Korekcija računa"));
    dialog.setModel(DocumentOptionModel::instance(), 1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog hands its choice back in its property "index". Only the row is taken from it, and
    // column 0 of that row in the option model is read as the id to store. An accepted dialog
    // without a valid choice changes nothing.
    const QModelIndex chosen = dialog.property("index").value<QModelIndex>();
    if (!chosen.isValid())
        return;
    m_document->setDocumentOptionId(DocumentOptionModel::instance()->index(chosen.row(), 0).data().toInt());
    saveDocument();
}

void Retail::clearDocumentOption()
{
    if (!m_document || refuseClosed(QStringLiteral("clearDocumentOption")))
        return;
    m_document->setDocumentOptionId(0);
    saveDocument();
}

void Retail::editDocumentTaxExempt()
{
    if (!m_document || refuseClosed(QStringLiteral("editDocumentTaxExempt"))
        || refuseTaxExempt(QStringLiteral("dokument nije izmijenjen")))
        return;
    Record *exempt = nullptr;
    if (!LineActions::chooseTaxExempt(&exempt) || !exempt)
        return;
    m_document->setTaxExemptId(exempt->id());
    saveDocument();
}

void Retail::clearDocumentTaxExempt()
{
    if (!m_document || refuseClosed(QStringLiteral("clearDocumentTaxExempt")))
        return;
    m_document->setTaxExemptId(0);
    saveDocument();
}

void Retail::searchCustomer()
{
    if (!m_document || refuseClosed(QStringLiteral("searchCustomer")))
        return;
    SubjectSearchForm picker;
    picker.setModal(true);
    // There are three outcomes for an accepted dialog. No subject means that the cashier removed
    // the customer, a status containing the letter B, such as "AB", blocks the sale to that
    // subject and keeps the customer there was, and any other subject becomes the customer.
    if (picker.exec() == QDialog::Accepted) {
        Subject *subject = picker.currentSubject;
        if (!subject) {
            qDebug() << objectName() << "Poništen klijent";
            m_document->setCustomerId(0);
        } else if (subject->value(QStringLiteral("status")).toString().contains(QLatin1Char('B'))) {
            setLastError(subject->name() + QStringLiteral(" nema odobrenu prodaju, klijent nije izmijenjen"));
        } else {
            qDebug() << objectName() << "Odabran klijent " << subject->id() << subject->name();
            m_document->setCustomerId(subject->id());
        }
    }
    // This runs after a cancelled or refused choice as well. The refusal stays readable, since a
    // successful save does not touch the message line.
    saveDocument();
}

// ------------------------------------ customer, contact, links and delivery

void Retail::createSubjectActions()
{
    ActionLineEdit *customer = m_form->customer;
    auto *pick = new QAction(QString(), this);
    pick->setToolTip(QStringLiteral("Odaberi kupca"));
    // The leading actions are made without a picture of their own and handed to the status icons,
    // while the trailing ones next to them carry fixed pictures. Leading and trailing search do
    // the same thing.
    m_icons->driveAction(StatusIcons::Customer, pick);
    customer->addAction(pick, QLineEdit::LeadingPosition);
    auto *search = customer->addAction(QIcon(QStringLiteral(":/RES/Search.png")), QLineEdit::TrailingPosition);
    search->setToolTip(QStringLiteral("Odaberi kupca"));
    auto *clear = customer->addAction(QIcon(QStringLiteral(":/RES/broom.png")), QLineEdit::TrailingPosition);
    clear->setToolTip(QStringLiteral("Poništi izbor kupca"));
    for (QAction *action : {pick, search})
        connect(action, &QAction::triggered, this, &Retail::searchCustomer);
    connect(clear, &QAction::triggered, this, &Retail::clearCustomer);

    ActionLineEdit *contact = m_form->contact;
    auto *edit = new QAction(QString(), this);
    edit->setToolTip(QStringLiteral("Imijeni informacije o kupcu"));
    m_icons->driveAction(StatusIcons::Contact, edit);
    contact->addAction(edit, QLineEdit::LeadingPosition);
    auto *editToo = contact->addAction(QIcon(QStringLiteral(":/RES/Edit.png")), QLineEdit::TrailingPosition);
    editToo->setToolTip(QStringLiteral("Imijeni informacije o kupcu"));
    auto *cards = contact->addAction(QIcon(QStringLiteral(":/RES/Cards.png")), QLineEdit::TrailingPosition);
    cards->setToolTip(QStringLiteral("Pretraga kartica"));
    auto *forget = contact->addAction(QIcon(QStringLiteral(":/RES/broom.png")), QLineEdit::TrailingPosition);
    forget->setToolTip(QStringLiteral("Obriši informacije o kupcu"));
    for (QAction *action : {edit, editToo})
        connect(action, &QAction::triggered, this, &Retail::editContact);
    connect(cards, &QAction::triggered, this, &Retail::rfidContact);
    connect(forget, &QAction::triggered, this, &Retail::clearContact);

    const struct {
        const char *icon;
        const char *text;
        void (Retail::*slot)();
    } links[] = {
        {":/RES/Add.png", "Dodaj relaciju", &Retail::insertDocumentGraph},
        {":/RES/Edit.png", "Izmijeni", &Retail::editDocumentGraph},
        {":/RES/broom.png", "Obriši relaciju", &Retail::deleteDocumentGraph},
    };
    for (const auto &link : links) {
        auto *action = new QAction(QIcon(QLatin1String(link.icon)), QString::fromUtf8(link.text), m_form->graphTable);
        connect(action, &QAction::triggered, this, link.slot);
        m_form->graphTable->addAction(action);
    }

    const struct {
        StatusIcons::Lamp lamp;
        const char *page;
    } tabs[] = {{StatusIcons::Basket, "basket"},           {StatusIcons::Payment, "payment"},
                {StatusIcons::Note, "note"},               {StatusIcons::Installment, "installment"},
                {StatusIcons::Subjects, "subjects"},       {StatusIcons::Delivery, "delivery"}};
    // Pages are looked up by object name. A name the tab widget does not have is skipped without a
    // message, so renaming a page also means changing it in this table, or its lamp goes dark.
    for (const auto &tab : tabs) {
        if (auto *page = m_form->documentTab->findChild<QWidget *>(QLatin1String(tab.page)))
            m_icons->driveTab(tab.lamp, page);
    }
    if (auto *barcodes = findChild<QAction *>(QStringLiteral("barcodeSearchAction")))
        m_icons->driveAction(StatusIcons::BarcodeSearch, barcodes);
    if (auto *codes = findChild<QAction *>(QStringLiteral("codeSearchAction")))
        m_icons->driveAction(StatusIcons::CodeSearch, codes);
}

void Retail::createDeliveryPanel()
{
    // The spin box of column 6 takes its upper limit from column 1 of the same row: with 3 sold,
    // at most 3 can be entered as delivered.
    auto *delegate = new ProgressSpinBoxDelegate(this);
    // A line is delivered at most in the quantity sold.
    delegate->maximumColumn = 1;
    m_form->deliveryItems->setItemDelegateForColumn(6, delegate);
    // The lines' delivery takes no edit on a sale that takes no change: the
    // cashier reads why, however the edit was asked for.
    connect(m_form->deliveryItems, &DeliveryTableView::editRefused, this, [this](const QModelIndex &index) {
        if (index.column() == 6)
            refuseClosed(QStringLiteral("editDelivery"));
    });
    DeliveryAddressForm *panel = m_form->deliveryForm;
    // This signal comes only when the flag changes, so it does not replace the direct call in
    // showDeliveryOf() for a newly shown document.
    connect(this, &Retail::readOnlyChanged, panel, &AddressForm::setReadOnly);
    connect(panel, &AddressForm::accept, this, [this, panel] {
        // The basket is shown first, so that a refusal is read there: the message line moves along
        // with the tab.
        m_form->documentTab->setCurrentIndex(0);
        if (!m_document || refuseClosed(QStringLiteral("acceptDelivery")))
            return;
        m_document->setDeliveryAddress(panel->address());
        // An id of 0 stands for no delivery type, as it does for the customer and the exemption.
        m_document->setDeliveryTypeId(panel->deliveryType() ? panel->deliveryType()->id() : 0);
        m_document->setDeliveryDate(panel->deliveryDate());
        m_icons->show(StatusIcons::Delivery, 1);
        saveDocument();
    });
    // Going back takes nothing over from the panel. The save still follows, and its repaint brings
    // the delivery lamp in line with the document.
    connect(panel, &AddressForm::reject, this, [this] {
        m_form->documentTab->setCurrentIndex(0);
        saveDocument();
    });
}

void Retail::showDeliveryOf(Document *document)
{
    DeliveryAddressForm *panel = m_form->deliveryForm;
    // The read-only state is set by hand because two documents in the same state cause no
    // readOnlyChanged between them.
    panel->setReadOnly(document->isReadOnly());
    panel->setAddress(document->deliveryAddress());
    panel->setDeliveryType(document->deliveryType());
    panel->setDeliveryDate(document->deliveryDate());
}

void Retail::clearCustomer()
{
    if (!m_document || refuseClosed(QStringLiteral("clearCustomer")))
        return;
    m_document->setCustomerId(0);
    saveDocument();
}

// The document's previous contact is freed here, so no other code may keep a pointer to it. The
// new one is set first, so the document does not point to a freed contact even for a moment. A
// contact that was edited in place comes back as the same pointer and is kept. Callers must have
// checked m_document.
void Retail::replaceContact(Contact *contact)
{
    Contact *before = m_document->contact();
    m_document->setContact(contact);
    if (before && before != contact)
        delete before;
}

void Retail::editContact()
{
    if (!m_document || refuseClosed(QStringLiteral("editContact")))
        return;
    Contact *shown = m_document->contact();
    // The id is read now, because replaceContact() may delete the contact before the id is needed
    // at the end.
    const int shownId = shown ? shown->id() : 0;
    DocumentContactForm dialog;
    dialog.setContact(shown);
    if (ResponsiveWidget::responsiveMode())
        dialog.responsive();
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted) {
        qDebug() << objectName() << "Korisnik odustao od izmjene/dodavanja kontakta";
        return;
    }
    // True only for a contact that had an id and for which the dialog returned none. With contact
    // 5 taken away, the document is saved without it first and deleteUnnamed(5) follows; a contact
    // with id 0 has no row to remove.
    const bool removed = shownId != 0 && !dialog.contact();
    replaceContact(dialog.contact());
    saveDocument();
    // A removed contact whose row the saved document still named goes once
    // the document is stored without it; while a stored document (this one
    // after a failed save, or another) names it, it stays.
    if (removed)
        Contact::deleteUnnamed(shownId);
}

void Retail::clearContact()
{
    if (!m_document || refuseClosed(QStringLiteral("clearContact")))
        return;
    replaceContact(nullptr);
    saveDocument();
    qDebug() << objectName() << "Korisnik obrisao kontakt informacije";
}

void Retail::rfidContact()
{
    if (!m_document || refuseClosed(QStringLiteral("rfidContact")))
        return;
    ModelSelectDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Odaberi karticu"));
    dialog.setModel(CardModel::instance(), 0);
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted) {
        qDebug() << objectName() << "Korisnik odustao od izmjene/dodavanja kontakta";
        return;
    }
    const QModelIndex chosen = dialog.property("index").value<QModelIndex>();
    // Accepting without a choice is answered with a message, while cancelling above is only
    // logged, since there the cashier knows that nothing was chosen.
    if (!chosen.isValid() || chosen.row() < 0) {
        setLastError(QStringLiteral("Nije odabrana kartica"));
        return;
    }
    Card *card = CardModel::instance()->at(chosen.row());
    if (!card)
        return;
    m_document->loadFromCard(card);
    saveDocument();
}

void Retail::saveNote()
{
    if (!m_document)
        return;
    // On a refusal the two fields are filled again from the document, which throws away what was
    // typed into them.
    if (refuseClosed(QStringLiteral("saveNote"))) {
        repaintNote();
        return;
    }
    // Both fields are taken over before one save, so the note and the description are stored
    // together.
    m_document->setNote(m_form->noteText->toPlainText());
    m_document->setDescription(m_form->description->text());
    saveDocument();
}

// The selection lists cells, not rows: a selected row with four columns comes as four indexes and
// is returned once. The order is that of the selection, not ascending. A table that has no model
// yet has no selection model either and gives an empty list.
QList<int> Retail::selectedLinks() const
{
    QList<int> rows;
    if (QItemSelectionModel *selection = m_form->graphTable->selectionModel()) {
        for (const QModelIndex &index : selection->selectedIndexes()) {
            if (!rows.contains(index.row()))
                rows << index.row();
        }
    }
    return rows;
}

void Retail::editDocumentGraph()
{
    const QList<int> rows = selectedLinks();
    // Editing works on exactly one link. With none or several selected nothing happens and no
    // message is shown, because the selection is tested before refuseClosed() gets to speak.
    if (rows.size() != 1 || !m_document || refuseClosed(QStringLiteral("editDocumentGraph")))
        return;
    DocumentGraph *graph = m_document->documentGraphModel()->at(rows.first());
    if (graph && DocumentLinks::edit(graph))
        saveDocument();
}

void Retail::on_documentGraphUpdate_clicked()
{
    editDocumentGraph();
}

void Retail::insertDocumentGraph()
{
    if (!m_document || refuseClosed(QStringLiteral("insertDocumentGraph")))
        return;
    if (DocumentLinks::insert(m_document))
        saveDocument();
}

void Retail::on_documentGraphInsert_clicked()
{
    insertDocumentGraph();
}

void Retail::deleteDocumentGraph()
{
    const QList<int> rows = selectedLinks();
    // This path does not end in saveDocument(), which would otherwise notice a sale closed
    // elsewhere, so the table is asked before any link is removed.
    if (rows.isEmpty() || !m_document || refuseClosed(QStringLiteral("deleteDocumentGraph"))
        || refuseClosedElsewhere(true))
        return;
    DocumentLinks::remove(m_document->documentGraphModel(), rows);
}

void Retail::repaintCustomer()
{
    Subject *customer = m_document ? m_document->customer() : nullptr;
    m_form->customer->setText(customer ? customer->name() : QString());
}

void Retail::repaintContact()
{
    Contact *contact = m_document ? m_document->contact() : nullptr;
    m_form->contact->setText(contact ? contact->name() : QString());
}

void Retail::repaintNote()
{
    if (!m_document)
        return;
    // What the screen writes into the fields is not the cashier's edit.
    const bool repainting = m_repainting;
    m_repainting = true;
    // Only a text that differs is written. Setting the same text again would put the cursor back
    // to the start and drop the undo history, which the cashier would feel after each save made
    // while typing.
    if (m_form->noteText->toPlainText() != m_document->note())
        m_form->noteText->setPlainText(m_document->note());
    if (m_form->description->text() != m_document->description())
        m_form->description->setText(m_document->description());
    m_repainting = repainting;
}

void Retail::repaintDelivery()
{
    if (m_document && m_document->deliveryAddress()) {
        m_icons->show(StatusIcons::Delivery, 1);
        return;
    }
    // A document without an address also empties the panel, so that an address entered for an
    // earlier sale is not accepted for this one by mistake.
    m_icons->show(StatusIcons::Delivery, 0);
    m_form->deliveryForm->clear();
}

void Retail::repaintLocation()
{
    if (PosCore *core = pos())
        m_form->store->setText(core->store().name());
}

// ------------------------------------------------------ document commands

void Retail::createDocumentActions()
{
    auto *menu = new QMenu(m_form->debug);
    auto *json = new QAction(QIcon(QStringLiteral(":/RES/gear.png")), QStringLiteral("Dokument JSON"), menu);
    json->setObjectName(QStringLiteral("documentJsonAction"));
    connect(json, &QAction::triggered, this, &Retail::documentToJson);
    menu->addAction(json);
    // One action serves twice, as an entry of the menu and as the leading icon of the option
    // field, so both places run the same slot and can be changed together.
    auto *option = new QAction(QIcon(QStringLiteral(":/RES/revert.png")), QStringLiteral("Refundacija/Korekcija"), this);
    option->setObjectName(QStringLiteral("documentOptionAction"));
    connect(option, &QAction::triggered, this, &Retail::editDocumentOption);
    menu->addAction(option);
    m_form->option->addAction(option, QLineEdit::LeadingPosition);
    auto *clearOption = new QAction(QIcon(QStringLiteral(":/RES/broom.png")),
                                    QStringLiteral("Poništi razlog refundacije/korekcije"), this);
    clearOption->setObjectName(QStringLiteral("clearDocumentOptionAction"));
    connect(clearOption, &QAction::triggered, this, &Retail::clearDocumentOption);
    m_form->option->addAction(clearOption, QLineEdit::TrailingPosition);
    // The default locale decides whether an exemption can be chosen by hand at all; under another
    // country neither the menu entry nor the icon exists.
    if (QLocale().country() == QLocale::Montenegro) {
        auto *exempt = new QAction(QIcon(QStringLiteral(":/RES/tax.png")), QStringLiteral("Oslobađanje od PDV-a"), this);
        exempt->setObjectName(QStringLiteral("taxExemptAction"));
        connect(exempt, &QAction::triggered, this, &Retail::editDocumentTaxExempt);
        menu->addAction(exempt);
        m_form->exempt->addAction(exempt, QLineEdit::LeadingPosition);
        m_form->exempt->setReadOnly(true);
        m_form->exempt->setToolTip(QStringLiteral("Oslobođen od PDV-a"));
    }
    // Clearing is offered under every locale, since an exemption can also arrive with the document
    // type, without anyone choosing it.
    auto *clearExempt = new QAction(QIcon(QStringLiteral(":/RES/broom.png")), QStringLiteral("Poništi oslobađanje od PDV-a"),
                                    this);
    clearExempt->setObjectName(QStringLiteral("clearTaxExemptAction"));
    connect(clearExempt, &QAction::triggered, this, &Retail::clearDocumentTaxExempt);
    m_form->exempt->addAction(clearExempt, QLineEdit::TrailingPosition);
    m_form->debug->setMenu(menu);
}

void Retail::documentToJson()
{
    if (!m_document)
        return;
    auto *view = new QPlainTextEdit;
    // The window has no parent, so it must free itself when it is closed. It shows a text made at
    // this moment: later changes to the document do not appear in it, and typing in it changes
    // nothing in the sale.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(QStringLiteral("Dokument JSON"));
    view->setPlainText(QString::fromUtf8(m_document->toJsonBytes(QJsonDocument::Indented)));
    view->resize(800, 800);
    ScreenFit::fit(view);
    view->show();
}

void Retail::on_save_clicked()
{
    saveDocument();
    qWarning() << "Obrisi ovo dugme";
}

void Retail::on_insert_clicked()
{
    saveDocument();
    qDebug() << objectName() << "Korisnik kreira novi dokument";
    // Taken after the save, because saveDocument() may itself leave a sale that was closed
    // elsewhere. The pointer is only compared below, not followed, so it does not matter whether
    // that document still exists by then.
    const Document *before = m_document;
    if (PosCore *core = pos())
        core->openDocumentModel()->nextDocument();
    // The empty document shown already is the new one: the cashier moved on
    // all the same, and a red line about an earlier sale goes.
    if (m_document == before && !m_lastError.isEmpty() && m_lastError != m_settlingNotice)
        showLastError(QString());
}

void Retail::on_selectDocument_clicked()
{
    QModelIndexList rows = m_form->documentTable->selectionModel()
                               ? m_form->documentTable->selectionModel()->selectedRows()
                               : QModelIndexList();
    // Exactly one row has to be selected; none, several or a missing core all end in the same
    // message.
    if (rows.size() != 1 || !pos()) {
        setLastError(QStringLiteral("Niste odabrali dokument"));
        return;
    }
    qDebug() << objectName() << "Odabran dokument iz otvorenih, red " << rows.first().row();
    pos()->openDocumentModel()->setCurrentIndex(rows.first().row());
    defaultFocus();
    saveDocument();
}

void Retail::on_printOpenDocument_clicked()
{
    const QModelIndexList rows = m_form->documentTable->selectionModel()
                                     ? m_form->documentTable->selectionModel()->selectedRows()
                                     : QModelIndexList();
    if (rows.size() != 1)
        setLastError(QStringLiteral("Niste odabrali dokument"));
}

void Retail::on_selectReceipt_clicked()
{
    // The row number can be used directly because this table shows the same model as
    // documentTable. Unlike the other list, a missing or multiple selection is passed over without
    // a message.
    QItemSelectionModel *selection = m_form->receiptTable->selectionModel();
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    if (rows.size() == 1 && pos())
        pos()->openDocumentModel()->setCurrentIndex(rows.first().row());
}

// ------------------------------------------------------- the review windows

void Retail::showSalesView()
{
    // Without a core the store id passed on is 0, here and in the windows below that take one.
    ReviewWindow::open("SalesForShiftForm", pos() ? pos()->storeId() : 0);
}

void Retail::showItemsStock()
{
    ReviewWindow::show(new StoreStockForm(pos() ? pos()->storeId() : 0), "StoreStockForm");
}

void Retail::showItemHistory()
{
    ReviewWindow::open("ItemHistoryForm", pos() ? pos()->storeId() : 0);
}

void Retail::showSalesDocument()
{
    ReviewWindow::open("DocumentForm");
}

void Retail::showDocumentSearch()
{
    ReviewWindow::open("DocumentSearchForm");
}

// --------------------------------------------------------- the search line

void Retail::createSearchActions()
{
    auto *advanced = new QAction(QIcon(QStringLiteral(":/RES/Search.png")), QString(), this);
    advanced->setToolTip(QStringLiteral("[F3] Napredna pretraga artikala"));
    advanced->setShortcut(Qt::Key_F3);
    // There are two slots named searchItem; the empty overload picks the one that opens the search
    // dialog, not the one that reads a code.
    connect(advanced, &QAction::triggered, this, qOverload<>(&Retail::searchItem));
    m_form->searchString->addAction(advanced, QLineEdit::TrailingPosition);
    auto *barcodes = new QAction(QIcon(QStringLiteral(":/RES/barcode.png")), QString(), this);
    barcodes->setObjectName(QStringLiteral("barcodeSearchAction"));
    barcodes->setToolTip(QStringLiteral("Pretraga artikala po barkodu"));
    connect(barcodes, &QAction::triggered, this, &Retail::itemBarcodeSearch);
    m_form->searchString->addAction(barcodes, QLineEdit::LeadingPosition);
    auto *stock = new QAction(QIcon(QStringLiteral(":/RES/pallet.png")), QString(), this);
    stock->setObjectName(QStringLiteral("codeSearchAction"));
    stock->setToolTip(QStringLiteral("Pretraga artikala po šifri"));
    connect(stock, &QAction::triggered, this, &Retail::itemStockSearch);
    m_form->searchString->addAction(stock, QLineEdit::LeadingPosition);
}

void Retail::on_searchString_returnPressed()
{
    searchItem(m_form->searchString->text().trimmed());
}

void Retail::on_searchString_textChanged(const QString &text)
{
    // A code can be complete without the Return key: when it ends with the pay suffix, or when a
    // scanner closes it with a carriage return or a line feed that lands in the text. Each of
    // these starts the same search as the key.
    if (m_parser.endsWithPaySuffix(text))
        on_searchString_returnPressed();
    if (text.endsWith(QLatin1Char('\r')))
        on_searchString_returnPressed();
    if (text.endsWith(QLatin1Char('\n')))
        on_searchString_returnPressed();
}

// Takes a code from the search line or from elsewhere through to a new line. The pay suffix is cut
// off first, so the parser does not see it as part of the code. The parser then decides between an
// item with a quantity, a stop and a code not found, and only the first adds a line.
void Retail::searchItem(QString search)
{
    if (!m_parser.hasSearchKind()) {
        setLastError(QStringLiteral("Potrebno je odabrati makar jednu vrstu pretrage"));
        return;
    }
    const bool payAndClose = m_parser.takePaySuffix(search);
    // The typed code is thrown away on a refusal, so that the next scan does not continue it.
    if (refuseClosed(QStringLiteral("searchItem"))) {
        m_form->searchString->clear();
        return;
    }
    // A code that comes from another sender is appended to what the cashier has already typed.
    // With "3*" in the line and "3871" from outside the search is "3*3871", which keeps the
    // quantity. A search started by the line itself already holds the whole text.
    if (sender() != m_form->searchString) {
        const QString line = m_form->searchString->text().trimmed();
        qDebug() << "Eksterna pretraga " << sender() << " dopunjavam " << line << " sa " << search;
        search = line + search;
    }
    defaultFocus();
    const SearchLineParser::Outcome outcome = m_parser.resolve(search, m_form->searchString->text());
    if (!outcome.notice.isEmpty())
        setLastError(outcome.notice);
    // The line is emptied only after the parser has been given its text, and before any outcome,
    // so a failed search leaves no remains in front of the next code either.
    m_form->searchString->clear();
    if (outcome.kind == SearchLineParser::Outcome::Stop) {
        setLastError(outcome.message);
        return;
    }
    if (outcome.kind == SearchLineParser::Outcome::NotFound) {
        // An unknown code is the only outcome here that sounds: a cashier who scans without
        // looking at the screen has to hear it. If barcodes may be added on the spot, the code
        // goes on to that step.
        setLastError(outcome.message, true);
        if (m_autoAddBarcode)
            addItemBarcode(outcome.search);
        return;
    }
    if (!outcome.message.isEmpty()) {
        setLastError(outcome.message);
        return;
    }
    addItem(outcome.item, outcome.quantity);
    if (payAndClose) {
        payCash();
        on_printDocument_clicked();
    }
}

void Retail::searchItem()
{
    if (refuseClosed(QStringLiteral("searchItemForm")))
        return;
    // The core's store is preferred; without a core the id comes from this screen's own m_store.
    const int home = pos() ? pos()->storeId() : m_store.value(QStringLiteral("id")).toInt();
    qDebug() << "Ukljucena napredna pretraga artikala, magacin: " << home;
    auto *dialog = new ItemSearchForm;
    dialog->setHomeId(home);
    dialog->setStyleSheet(styleSheet());
    dialog->setModal(true);
    dialog->setPriceEditable(m_priceEditable);
    double quantity = 1;
    const QString line = m_form->searchString->text();
    // A quantity typed before the dialog is opened is kept: "3*" adds three of the item chosen. If
    // the part before the asterisk cannot be read, the message appears and one piece is taken. The
    // text is cleared only once an item was added, so a cancelled dialog leaves it in place.
    if (line.endsWith(QLatin1Char('*'))) {
        if (!SearchLineParser::readQuantity(line.section(QLatin1Char('*'), 0, 0), &quantity)) {
            setLastError(QStringLiteral("Neispravna kolicina ") + line);
            quantity = 1;
        } else {
            qDebug() << "Kolicina uzeta iz polja za pretragu " << quantity;
        }
    }
    if (dialog->exec() == QDialog::Accepted && dialog->item) {
        addItem(dialog->item, quantity);
        m_form->searchString->clear();
    }
    // The dialog is freed last, because the chosen item is read from it above.
    delete dialog;
}

// Switches the third digit of the search type and leaves the others alone. A shorter value is
// first filled up with zeros: "1" becomes "100" and then "101", and the next call gives "100"
// again.
void Retail::togglePartNumberSearch()
{
    QString type = searchType();
    while (type.size() < 3)
        type += QLatin1Char('0');
    type[2] = type.at(2) == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    setSearchType(type);
}

void Retail::itemBarcodeSearch()
{
    ItemBarcodeSearchForm dialog;
    dialog.exec();
}

void Retail::itemStockSearch()
{
    ItemStockSearchForm dialog;
    dialog.exec();
}

void Retail::showRemoteStock()
{
    PosCore *core = pos();
    if (!core) {
        setLastError(QStringLiteral("Nije podešen objekat pos()"));
        return;
    }
    ItemStockModel *model = core->remoteStockModel();
    if (!model) {
        setLastError(QStringLiteral("Stock model 0"));
        return;
    }
    const QList<int> rows = m_lines->selectedRows();
    // The model belongs to the core and is used again for each look-up, so the rows and the item
    // id of the last one have to go first. An id of 0 then means that no item is chosen.
    model->clear();
    model->setItemId(0);
    auto *form = new ItemStockForm;
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (rows.size() == 1 && m_document) {
        DocumentItem *line = m_document->documentItemModel()->at(rows.first());
        // A line whose item the model does not know counts as no selection.
        if (line && line->item())
            model->setItemId(line->itemId());
    }
    // The dialog opens all the same: the cashier picks the item there.
    if (model->itemId() == 0) {
        const char *why = rows.isEmpty() ? "Nije odabrana stavka za pregled zaliha"
                          : rows.size() > 1 ? "Za pregled zaliha odabrano je više stavki"
                                            : "Artikal odabrane stavke nije poznat";
        setLastError(QString::fromUtf8(why) + QStringLiteral(": artikal odaberite u pregledu zaliha"));
    }
    // The form gets its core before it is shown and refreshed, and the item id was put into the
    // model earlier still, so the refresh at the end already asks for the right item.
    form->setPos(core);
    ScreenFit::fit(form);
    form->show();
    form->refresh();
}

// ------------------------------------------------------------ adding items

void Retail::addItem(Item *item)
{
    addItemAt(item, 1, nullptr, 0);
}

void Retail::addItem(Item *item, double quantity)
{
    addItemAt(item, quantity, nullptr, 0);
}

void Retail::addItem(Item *item, double quantity, Discount *discount)
{
    addItemAt(item, quantity, discount, 0);
}

// The common end of the addItem() calls. A plain item becomes a line; a bundle becomes no line of
// its own but calls this method again for each component. Outside callers start with depth 0 and
// each level adds 1. A null discount means that the item's own discount applies. All refusals come
// before a line is created, so none has to be freed.
void Retail::addItemAt(Item *item, double quantity, Discount *discount, int depth)
{
    if (refuseClosed(QStringLiteral("addItem")) || refuseUntyped())
        return;
    m_form->documentTab->setCurrentIndex(0);
    // While the screen is busy, for instance during a closing, a picker in another window could
    // still send an item; it is refused here.
    if (!isEnabled()) {
        setLastError(QStringLiteral("Forma zauzeta, artikal nije dodat") + (item ? item->name() : QString()));
        return;
    }
    // This also catches a bundle component that the item model does not know, since its lookup
    // gives null. The other components are still added.
    if (!item) {
        setLastError(QStringLiteral("Pozvana funkcija dodaj NULL artikal"));
        return;
    }
    // Without a limit a bundle that contains itself would never come to an end. Each level adds 1,
    // so such a chain stops here at the latest, with a message that names the item.
    if (depth > maxBundleDepth) {
        setLastError(QStringLiteral("Paket artikala je ugniježden preduboko ili sadrži sam sebe: ") + item->name());
        return;
    }
    const QMap<int, ItemGraph *> bundle = ItemGraphModel::instance()->bundle(item->id());
    const double price = item->price();
    // The margin treats rounding remains as zero: -0.00005 is not refused as negative, but goes on
    // to the test for a free item below.
    if (price <= -0.0001) {
        setLastError(QStringLiteral("Nije dozvoljena negativna cijena ") + QString::number(price, 'g', 6) + item->name());
        return;
    }
    // A bundle may cost nothing itself, because only its components become lines and each of them
    // is tested here in its turn. A plain item without a price needs the switch for free items.
    if (price < 0.0001 && !m_printFreeItem && bundle.isEmpty()) {
        setLastError(QStringLiteral("Nije dozvoljena bespatan artikal - ") + item->name());
        return;
    }
    if (bundle.isEmpty()) {
        auto *line = new DocumentItem;
        line->setItemId(item->id());
        // A discount handed in takes the place of the item's own, so the two do not add up on one
        // line.
        if (discount)
            line->addDiscount(discount);
        else
            line->applyItemDiscount();
        line->setQuantity(quantity);
        line->setPrice(price);
        addDocumentItem(line);
        // A sale closed elsewhere, or one the database did not take, keeps
        // its reason on the screen.
        if (!m_document || !(m_document->isClosedElsewhere() || m_document->isLockedOut()))
            setLastError(QString());
        return;
    }
    // Without a default discount the components are still sold, only without the bundle's
    // reductions: each one then gets its own item discount instead.
    Discount *standard = DiscountModel::instance()->defaultDiscount();
    if (!standard)
        qWarning() << "Nije pronadjen podrazumjevani popust, automatska primjena nece biti moguca";
    for (auto it = bundle.constBegin(); it != bundle.constEnd(); ++it) {
        Item *component = static_cast<Item *>(ItemModel::instance()->rowsById.value(it.key()));
        // The weight is the component's share in one bundle: two bundles with a weight of 3 give 6
        // pieces.
        const double componentQuantity = it.value()->weight() * quantity;
        QString value = it.value()->nameValue(QStringLiteral("discount"));
        qDebug() << "Primjena popusta " << value;
        if (!standard) {
            addItemAt(component, componentQuantity, nullptr, depth + 1);
            continue;
        }
        const bool percent = value.endsWith(QLatin1Char('%'));
        if (percent)
            value.chop(1);
        // A text that is empty or not a number reads as 0, and the component then goes without a
        // bundle discount. Only a decimal point is understood here, whatever the locale.
        const double amount = value.toDouble();
        if (std::abs(amount) <= 1e-12) {
            addItemAt(component, componentQuantity, nullptr, depth + 1);
            continue;
        }
        // The bundle's value is dressed as the default discount, with its id, name and reference,
        // and exactly one of percent and amount is set. "10%" gives 10 percent and amount 0; "1.5"
        // gives 0 percent and amount 1.5.
        Discount given;
        given.setId(standard->id());
        given.setName(standard->name());
        given.setPercent(percent ? amount : 0);
        given.setAmount(percent ? 0 : amount);
        given.setEdit(standard->edit());
        given.setApply(0);
        given.setReference(standard->reference());
        addItemAt(component, componentQuantity, &given, depth + 1);
    }
}

void Retail::addDocumentItem(DocumentItem *item)
{
    // The number of stock rows decides: a single one is taken without asking, none leaves the line
    // without stock, and several open the choice of size and colour. The model made for this
    // question is released before the line goes to the core.
    QScopedPointer<ItemStockModel> stock(ItemStockModel::instance()->forItem(item->itemId()));
    const int rows = stock ? stock->rowCount() : 0;
    if (rows == 1) {
        qDebug() << "Pronadjen 1 zapis zaliha za artikal id:" << item->itemId()
                 << ", postavljam vrijednosti u stavku prodaje";
        item->setItemStock(stock->at(0));
    } else if (rows == 0) {
        // Worth a warning only where stock is kept; elsewhere every scan
        // would log one.
        if (pos() && pos()->requireStock())
            qWarning() << "Nisu pronadjene zalihe za artikal id:" << item->itemId();
        else
            qDebug() << "Nisu pronadjene zalihe za artikal id:" << item->itemId();
    } else {
        qDebug() << "Pronadjeno vise zapisa zaliha za artikal id: " << item->itemId()
                 << ", korisniku prikazana forma za izbor boje/velicine";
        // The choice reports nothing back, so the line is added afterwards whether the cashier
        // picked a row or cancelled.
        selectSizeColor(item);
    }
    stock.reset();
    if (PosCore *core = pos())
        core->mergeDocumentItem(item);
    saveDocument();
    selectLastItem();
}

void Retail::selectSizeColor(DocumentItem *di, bool forceShow)
{
    qDebug() << "Izbor boje i veličine";
    SizeColorForm form;
    DocumentType *type = m_document ? m_document->documentType() : nullptr;
    // For a type whose stock() is -1, rows marked as withheld are left out of the choice; other
    // types, or a missing one, see all rows.
    form.setExcludeFlag(type && type->stock() == -1 ? ItemStock::Options(ItemStock::Withheld) : ItemStock::Options());
    form.setDocumentItem(di);
    // If only one row fits, it is confirmed without showing the form. forceShow skips this
    // shortcut, so a choice made earlier can be looked at and changed even when there is a single
    // row.
    if (!forceShow) {
        form.selectSingleRow();
        if (form.check()) {
            form.confirm();
            qDebug() << "Automatski izabrane zalihe";
            return;
        }
    }
    form.setModal(true);
    if (form.exec() == QDialog::Accepted)
        qDebug() << "Izabrane zalihe";
    else
        qDebug() << "Otkazan izbor boje/velicine";
}

void Retail::selectLastItem()
{
    // An empty model gives row -1, which selectRow() ignores.
    if (QAbstractItemModel *model = m_form->itemsTable->model())
        m_form->itemsTable->selectRow(model->rowCount() - 1);
}

// ----------------------------------------------------- payments and close



void Retail::createPaymentActions()
{
    m_payments->create();
}

void Retail::payCash()
{
    m_payments->payCash();
}

void Retail::setCash()
{
    m_payments->setCash();
}

void Retail::setVirman()
{
    m_payments->setVirman();
}

void Retail::setDebit()
{
    m_payments->setDebit();
}

// Asks with two buttons of our own wording. Since these are not standard buttons, the answer is
// found by comparing the clicked one; closing the box in any other way counts as a no. The box
// stays on top so that it cannot be lost behind another window while it blocks the screen.
bool Retail::confirm(const QString &text, const QString &button)
{
    QMessageBox box;
    box.setObjectName(objectName());
    box.setWindowTitle(objectName());
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setText(text);
    box.addButton(QStringLiteral("Odustani"), QMessageBox::RejectRole);
    QPushButton *yes = box.addButton(button, QMessageBox::AcceptRole);
    box.exec();
    return box.clickedButton() == yes;
}

// The user the closing document is booked to; false abandons the close.
bool Retail::bookUser()
{
    // Two facts decide: whether the shift asks for a login and whether it has users. With neither,
    // the user set before the call stays. With a login only, whoever logs in is booked. With
    // users, one of them must be picked.
    Shift *shift = Shift::instance();
    const bool login = shift && shift->confirmLogin();
    const bool hasUsers = shift && shift->shiftUsers() && shift->shiftUsers()->rowCount() > 0;
    if (!hasUsers && !login)
        return true;
    if (!hasUsers) {
        Prijava dialog;
        dialog.exec();
        if (dialog.userId == 0) {
            qWarning() << "Korisnik se nije uspjesno prijavio";
            setLastError(QStringLiteral("Dokument nije zaključen: korisnik se nije prijavio"));
            return false;
        }
        // A successful login continues the close, booked to that user.
        m_document->setUserId(dialog.userId);
        return true;
    }
    qDebug() << "Potrebno je odabrati korisnika u smjeni";
    SelectShiftUser select;
    select.exec();
    User *chosen = select.selectedUser();
    if (!chosen) {
        setLastError(QStringLiteral("Dokument nije zaključen: korisnik nije odabran"));
        return false;
    }
    // When both apply, picking a name is not enough: the login is tied to the chosen user, and the
    // close is abandoned if it fails.
    if (login) {
        Prijava dialog;
        dialog.setForcedUser(chosen);
        dialog.exec();
        if (dialog.userId == 0) {
            qWarning() << "Korisnik se nije uspjesno prijavio";
            setLastError(QStringLiteral("Dokument nije zaključen: korisnik se nije prijavio"));
            return false;
        }
    }
    qDebug() << "Uspjesan izbor korisnika " << chosen->username();
    m_document->setUserId(chosen->id());
    return true;
}

// Closes the sale: question, lock, save, user, completion. The result comes through
// completionEnded() and not as a return value. Once the lock is taken, every way out has to pass
// endPress(), or the screen stays disabled and no further document can be closed.
void Retail::on_printDocument_clicked()
{
    if (m_userConfirm && !confirm(QStringLiteral("Da li zelite da zakljucite dokument?"), QStringLiteral("Zaključi")))
        return;
    PosCore *core = pos();
    if (core && core->receipt() && core->receipt()->property("queued").toBool()) {
        qDebug() << "Sprijeceno paralelno kreiranje dokumenta (queued)";
        return;
    }
    // tryLock(0) does not wait. The dialogs and the wait for the device run their own event loops,
    // so a second press can arrive on the same thread while the first is still at work; it is
    // turned away here, where a waiting lock would block for good.
    if (!m_completion.tryLock(0)) {
        qDebug() << "Sprijeceno paralelno kreiranje dokumenta (mutex)";
        return;
    }
    setDisabled(true);
    Document *document = m_document;
    if (!document || !core) {
        endPress(false);
        return;
    }
    qInfo() << "Zaključi i odštampaj " << document->id();
    // A sale that waits for its fiscal device takes no save and no
    // booking: F10 asks the device what became of its receipt.
    const bool waiting = document->isFiscalPending();
    if (!waiting && !saveDocument()) {
        // The save answers false for a document that is not ready too;
        // one closed elsewhere has said why already.
        const QString reason = document->isLockedOut() ? document->lastError() : document->notReadyReason();
        if (!document->isClosedElsewhere())
            setLastError(reason.isEmpty() ? QStringLiteral("Dokument nije sačuvan, provjerite poruke") : reason);
        endPress(false);
        return;
    }
    // The logged-in user is the default, and bookUser() replaces it if the shift asks for somebody
    // else.
    if (!waiting)
        document->setUserId(User::current()->id());
    if (!waiting && !bookUser()) {
        endPress(true);
        return;
    }
    // The core's reason for a refusal is the cashier's to read.
    core->setLastError(QString());
    // The completion's end reaches the screen from the device's answer,
    // which another window's event loop may handle before completeDocument
    // returns here.
    m_closing->complete(core, document, [this](Document *closed, bool ok) { completionEnded(closed, ok); });
}

// The end of the closing, for success and failure alike. A closed sale makes room for a new
// document. A sale that waits for the device is set aside, also for a new one. Any other failure
// keeps the sale on the screen with the reason. Without a document or a core only the lock and the
// screen are released.
void Retail::completionEnded(Document *document, bool ok)
{
    PosCore *core = pos();
    if (document && core) {
        OpenDocumentModel *open = core->openDocumentModel();
        if (ok) {
            // A refusal of an earlier try no longer holds; what the
            // completion has to tell (a sale closed without the device's
            // receipt) does, also on the next sale.
            setMovingOnError(core->lastError(), false);
            // The id is read while the document is certainly there. Its row is removed last, after
            // the screen has moved to the new document, so no view or connection here still points
            // to the closed sale when it goes.
            const int id = document->id();
            open->newDocument();
            setDocument(core->currentDocument());
            open->removeRow(id);
            defaultFocus();
        } else {
            QString reason = core->lastError();
            if (reason.isEmpty())
                reason = QStringLiteral("Dokument nije zaključen, provjerite poruke");
            // The sale is the device's until it answers; it stays among the
            // open documents, and the cashier goes on with the next one,
            // reading why.
            const bool pending = document->isFiscalPending();
            // The screen moves on only if the waiting sale is still the current one. If the
            // cashier is on another document by now, that one stays and only the message appears.
            if (pending && core->currentDocument() == document) {
                setMovingOnError(reason, true);
                open->newDocument();
                setDocument(core->currentDocument());
            } else {
                setLastError(reason, pending);
            }
        }
    }
    endPress(false);
}

// The counterpart of the lock taken in on_printDocument_clicked(), to be called exactly once for
// each lock. An abandoned closing, where no user was chosen, leaves the keyboard focus and the
// open tab as they were; any other end returns to the basket.
void Retail::endPress(bool abandoned)
{
    m_completion.unlock();
    if (!abandoned)
        qDebug() << "Zakljuci i odstampaj... mutex unlocked";
    repaintDocument();
    // The screen is enabled before the focus is set, because a disabled widget does not take it.
    setDisabled(false);
    if (!abandoned)
        defaultFocus();
}

void Retail::on_checkout_clicked()
{
    if (PosCore *core = pos())
        core->checkoutDocumentJob(core->currentDocument());
}

void Retail::fitLineMarks()
{
    // Another type may mark the lines otherwise (a sale out of stock marks
    // lines without a stock row); the document's check tells the lines of
    // its type, and the columns make room for the marks.
    DocumentItemModel *lines = m_document ? m_document->documentItemModel() : nullptr;
    // The table must already show these lines: while setDocument() runs its check it still holds
    // the lines of the previous document, and fitting those would be wasted. Without a change of
    // the stock switch nothing is done, which keeps repaints cheap.
    if (lines && lines->stock() != m_fittedStock && m_form->itemsTable->model() == lines) {
        m_fittedStock = lines->stock();
        m_form->itemsTable->refit();
    }
}

void Retail::onDocumentValidated()
{
    if (!m_document)
        return;
    fitLineMarks();
    // Each check of the document brings the lamps up to date, so they follow the edits without
    // being set by each handler.
    m_icons->showStates(m_document);
    // The customer's payment term goes to the payments form; a value that is missing reads as 0
    // days. Without a customer the days already shown are left alone.
    if (Subject *customer = m_document->customer())
        m_form->paymentsForm->setDueDays(customer->value(QStringLiteral("due_days")).toInt());
}

// ------------------------------------------------------------ editing lines





void Retail::createItemActions()
{
    m_lines->create();
}

void Retail::selectSizeColorStock()
{
    m_lines->selectSizeColorStock();
}

void Retail::editBarcode()
{
    m_lines->editBarcode();
}

void Retail::addItemBarcode(QString barcode, int itemId)
{
    m_lines->addItemBarcode(barcode, itemId);
}

void Retail::editQuantity()
{
    m_lines->editQuantity();
}

void Retail::editItemQuantity(int row)
{
    m_lines->editItemQuantity(row);
}

void Retail::editItemPrice(int row)
{
    m_lines->editItemPrice(row);
}

void Retail::editItemTotal(int row)
{
    m_lines->editItemTotal(row);
}

void Retail::editItemDiscountPercent(int row)
{
    m_lines->editItemDiscountPercent(row);
}

void Retail::selectDiscount()
{
    m_lines->selectDiscount();
}

void Retail::editItemSeller()
{
    m_lines->editItemSeller();
}


void Retail::editItemTaxExempt()
{
    m_lines->editItemTaxExempt();
}

void Retail::deleteItem()
{
    m_lines->deleteItem();
}

void Retail::on_clear_clicked()
{
    // The table is asked last, once the cheaper tests have passed, and before the question to the
    // cashier, who is then not asked about a sale that is already closed.
    if (refuseClosed(QStringLiteral("on_clear_clicked")) || !m_document || refuseClosedElsewhere(true))
        return;
    if (m_userConfirm && !confirm(QStringLiteral("Da li zelite da poništite dokument?"), QStringLiteral("Poništi")))
        return;
    qDebug() << "Korisnik poništio dokument";
    m_form->searchString->clear();
    m_form->paymentsForm->reset();
    // Kept in a variable because saveDocument() may move the screen to another document, while the
    // test at the end is about the one that was cleared.
    Document *cleared = m_document;
    cleared->clear();
    cleared->init();
    // The rows go with this save, which writes nothing of a sale closed
    // elsewhere meanwhile; the screen then says so.
    saveDocument();
    defaultFocus();
    // A cleared document has nothing left to complain about, but if it turned out to be closed
    // elsewhere, the message from the save has to stay.
    if (!cleared->isClosedElsewhere())
        setLastError(QString());
}

void Retail::selectAllItems()
{
    m_lines->selectAllItems();
}

void Retail::on_itemsTable_clicked(const QModelIndex &index)
{
    m_lines->clicked(index);
}

void Retail::itemsTableMenu(QPoint position)
{
    m_lines->showMenu(position);
}

void Retail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The main window places the screen after it was built, which takes the
    // focus away from the search line; whenever the screen is shown again
    // (the window after the login, a return from another page of the
    // window) the keyboard goes back to where the cashier works, so codes
    // typed at once are not lost. A window restored by the window manager
    // keeps the focus it had.
    if (event->spontaneous())
        return;
    // The tab has not changed, so the tab widget sends no signal; the slot is called by hand to
    // place the message line and to focus the page that is open.
    if (m_form->stackedWidget->currentIndex() == 2)
        m_form->documentTable->setFocus(Qt::OtherFocusReason);
    else
        on_documentTab_currentChanged(m_form->documentTab->currentIndex());
}

// Only watches and never holds an event back: each one goes on to the base class. Whoever installs
// this filter on a line edit gets its text selected when it receives the focus.
bool Retail::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *line = qobject_cast<QLineEdit *>(watched)) {
            line->selectAll();
            qDebug() << objectName() << "Focus in";
        }
    } else if (watched == m_form->itemsTable && event->type() == QEvent::Gesture) {
        auto *gestureEvent = static_cast<QGestureEvent *>(event);
        const QList<QGesture *> gestures = gestureEvent->activeGestures();
        // Only the start of a gesture counts. The updates and the end that follow while the finger
        // stays down would otherwise open the menu again.
        if (!gestures.isEmpty() && gestures.first()->state() == Qt::GestureStarted) {
            QGesture *gesture = gestures.first();
            QPointF at = gesture->hotSpot();
            if (gesture->gestureType() == Qt::TapAndHoldGesture)
                at = static_cast<QTapAndHoldGesture *>(gesture)->position();
            emit tapAndHoldItemEvent(at.toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------ lines from the pickers

void Retail::addReceiptItem(ReceiptItem line)
{
    if (refuseClosed(QStringLiteral("addItem")))
        return;
    // The picker's line carries only an id, so the item itself is looked up; an id the model does
    // not know gives null and is reported.
    auto *item = static_cast<Item *>(ItemModel::instance()->rowsById.value(int(line.itemId())));
    if (!item) {
        setLastError(QStringLiteral("Artikal nije pronadjen ") + QString::number(line.itemId()));
        return;
    }
    const bool discounted = line.hasDiscountModel() && !line.discountModel()->rows.isEmpty();
    // A line at the item's normal price and without discounts takes the usual way, with bundles
    // and the item's own discount. The margin makes prices that agree to four decimals equal: for
    // an item at 2.50, 2.50004 goes this way, while 2.45 becomes a line of its own with exactly
    // that price.
    if (!discounted && std::abs(line.price() - item->price()) < 0.00005) {
        addItemAt(item, line.quantity(), nullptr, 0);
        return;
    }
    m_form->documentTab->setCurrentIndex(0);
    // The way through addItemAt() has these checks of its own; a line with its own price or
    // discounts does not pass there, so they are made here before the line is created.
    if (!isEnabled()) {
        setLastError(QStringLiteral("Forma zauzeta, artikal nije dodat") + item->name());
        return;
    }
    if (line.price() <= -0.0001) {
        setLastError(QStringLiteral("Nije dozvoljena negativna cijena ") + QString::number(line.price(), 'g', 6)
                     + item->name());
        return;
    }
    if (line.price() < 0.0001 && !m_printFreeItem) {
        setLastError(QStringLiteral("Nije dozvoljena bespatan artikal - ") + item->name());
        return;
    }
    auto *documentLine = new DocumentItem;
    documentLine->setItemId(item->id());
    if (discounted) {
        // Each discount row is turned back into a discount. A row with 10 percent gives percent 10
        // and amount 0; a fixed row holding -1.50 gives amount 1.50.
        for (Record *record : qAsConst(line.discountModel()->rows)) {
            const auto *row = static_cast<DocumentItemDiscount *>(record);
            // The line keeps a fixed row's reduction as its negative amount.
            Discount given;
            given.setId(row->discountId());
            given.setName(row->name());
            given.setPercent(row->percent());
            given.setAmount(row->hasPercent() ? 0 : -row->amount());
            given.setApply(row->apply());
            given.setReference(row->value(QStringLiteral("reference")).toString());
            documentLine->addDiscount(&given);
        }
    }
    documentLine->setQuantity(line.quantity());
    documentLine->setPrice(line.price());
    addDocumentItem(documentLine);
    setLastError(QString());
}

// Takes ownership of the line: it is freed on return whatever happens to it, so the caller must
// not use it again. A null pointer is ignored.
void Retail::addReceiptItem(ReceiptItem *line)
{
    QScopedPointer<ReceiptItem> owned(line);
    if (line)
        addReceiptItem(*line);
}
