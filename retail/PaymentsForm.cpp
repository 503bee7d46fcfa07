/*
 * Takes payments for a document: the cashier chooses a kind, fills in what that kind asks for and
 * types an amount. Choosing a kind or a bank runs preparePayment(), which gathers the choice in
 * m_payment and emits paymentReady() when nothing it checks is lacking. addPayment() checks the
 * amount, prepares once more and hands a new DocumentPayment to the document's payment model.
 * Additions and deletions are announced with paymentsChanged(), which also puts the kind back to
 * cash through reset(). Refusals are told to the screen through refused(), and setDocument() has
 * to come before any payment.
 */
#include "PaymentsForm.h"

#include "ActionLineEdit.h"
#include "ActiveIcon.h"
#include "Document.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "LogOnly.h"
#include "NumpadForm.h"
#include "NumpadLineEdit.h"
#include "PaymentTerminal.h"
#include "PaymentTerminalModel.h"
#include "PaymentType.h"
#include "PaymentTypeModel.h"
#include "ReviewWindow.h"
#include "Subject.h"
#include "SubjectSearchForm.h"
#include "TimeSource.h"
#include "TypedNumber.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QFrame>
#include <QGestureEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTapAndHoldGesture>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

namespace {

// The parent owns the label, so a caller that never touches it again need not keep the pointer.
QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The reference a payment kind asks for, by the kind's fiscal type: the
// pattern it must hold, the field's placeholder, and what the cashier is
// told to type while it is missing or does not fit.
struct ReferenceFormat
{
    int fiscalType;
    const char *pattern;
    const char *placeholder;
    const char *hint;
};

// A new reference format needs only a row here: the pattern, placeholder and hint are picked up
// when its kind is chosen. Placeholders and hints are UTF-8, while the patterns are read as
// Latin-1 and stay plain ASCII.
const ReferenceFormat referenceFormats[] = {
    {3, "[0-9]{4}", "Poslednje 4 cifre sa kartice", "Unesite posljednje 4 cifre kartice"},
    {4, "[0-9]{1,10}", "ID Odobrenja/Kupca (PIO)", "Unesite ID odobrenja/kupca (PIO), broj do 10 cifara"},
    {5, "[1-9][0-9]{0,7}-[0-9]{4}-[0-9]{8}", "Broj vaučera x-xxxx-xxxxxxxx",
     "Unesite broj vaučera u obliku x-xxxx-xxxxxxxx: do 8 cifara (prva nije 0), crtica, 4 cifre, crtica, "
     "8 cifara"},
};
// The empty pattern matches any text, so for these kinds preparePayment() refuses only an empty
// reference.
const ReferenceFormat anyReference{-1, "", "Referenca", "Unesite referencu plaćanja"};

// Type 4 gives the second row of the table, type 0 is not listed and gives anyReference. The
// result refers to static data, so it stays valid for the whole run.
const ReferenceFormat &referenceFormat(int fiscalType)
{
    for (const ReferenceFormat &format : referenceFormats) {
        if (format.fiscalType == fiscalType)
            return format;
    }
    return anyReference;
}

} // namespace

PaymentsForm::PaymentsForm(QWidget *parent)
    : QWidget(parent)
{
    // Comes first, because everything below uses the widgets it creates.
    buildForm();
    m_payments->installEventFilter(this);
    m_payments->grabGesture(Qt::TapAndHoldGesture);
    // Each successful preparePayment() therefore moves the focus to the amount field.
    connect(this, &PaymentsForm::paymentReady, m_received, qOverload<>(&QWidget::setFocus));
    // After any change of the payments the kind goes back to cash, so a payment must be completely
    // filled in before paymentsChanged() is emitted.
    connect(this, &PaymentsForm::paymentsChanged, this, &PaymentsForm::reset);
    m_received->installEventFilter(this);
    m_reference->installEventFilter(this);
    m_guarantorField->installEventFilter(this);

    auto *deleteAllAction = new QAction(QIcon(QStringLiteral(":/RES/broom.png")), QStringLiteral("Obriši sva plaćanja"), this);
    deleteAllAction->setObjectName(QStringLiteral("actionDeleteAll"));
    deleteAllAction->setToolTip(QStringLiteral("Obriši sva plaćanja"));
    auto *deleteAction = new QAction(QIcon(QStringLiteral(":/RES/Erase.png")), QStringLiteral("Obriši"), this);
    deleteAction->setObjectName(QStringLiteral("actionDelete"));
    deleteAction->setToolTip(QStringLiteral("Obriši"));
    deleteAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    // Adding the actions to the table makes them the entries of paymentsTableMenu() and brings the
    // Ctrl+D shortcut to life.
    m_payments->addAction(deleteAllAction);
    m_payments->addAction(deleteAction);
    connect(deleteAllAction, &QAction::triggered, this, &PaymentsForm::deleteAll);
    connect(deleteAction, &QAction::triggered, this, &PaymentsForm::deleteSelected);

    PaymentTerminalModel *terminals = PaymentTerminalModel::instance();
    // The bank list shows only the terminals that pass this filter on column 3, so its row numbers
    // are not those of PaymentTerminalModel. If the first terminal is filtered out, row 0 of the
    // list is row 1 of the source; preparePayment() maps it back. The proxy is set up before the
    // kinds, as choosing a kind already runs that mapping.
    m_terminals = new QSortFilterProxyModel(this);
    m_terminals->setSourceModel(terminals);
    m_terminals->setFilterKeyColumn(3);
    m_terminals->setFilterFixedString(QStringLiteral("0"));
    m_bank->setModel(m_terminals);
    m_bank->setModelColumn(1);
    PaymentTypeModel *kinds = PaymentTypeModel::instance();
    m_kinds->setModel(kinds);
    m_kinds->setModelColumn(1);
    connect(terminals, &QAbstractItemModel::modelReset, this, &PaymentsForm::bankReset);
    connect(kinds, &QAbstractItemModel::modelReset, this, &PaymentsForm::paymentReset);
    connect(m_reference, &QLineEdit::returnPressed, this, &PaymentsForm::preparePayment);
    connect(this, &PaymentsForm::tapAndHoldItemEvent, this, &PaymentsForm::paymentsTableMenu);

    // These two actions have no button or text; they exist for their keys and must be added to the
    // form for the shortcuts to work.
    auto *nextKind = new QAction(this);
    nextKind->setShortcut(Qt::Key_F3);
    connect(nextKind, &QAction::triggered, this, &PaymentsForm::nextPayment);
    addAction(nextKind);
    auto *nextBank = new QAction(this);
    nextBank->setShortcut(Qt::Key_F4);
    connect(nextBank, &QAction::triggered, this, &PaymentsForm::nextTerminal);
    addAction(nextBank);
    // Choosing a kind shows and hides rows, and this keeps the form from being squeezed below what
    // the visible ones need.
    layout()->setSizeConstraint(QLayout::SetMinimumSize);

    m_guarantorIcon = new ActiveIcon(this);
    m_guarantorIcon->setIcon(QIcon(QStringLiteral(":/RES/shield.png")));
    auto *guarantorState = new QAction(m_guarantorIcon->icon(), QStringLiteral("Garant za plaćanje"), this);
    guarantorState->setToolTip(QStringLiteral("Garant za plaćanje"));
    // preparePayment() marks the guarantor as missing or found on m_guarantorIcon, and the action
    // in the field follows through this signal.
    connect(m_guarantorIcon, &ActiveIcon::iconChanged, guarantorState, &QAction::setIcon);
    m_guarantorField->addAction(guarantorState, QLineEdit::LeadingPosition);
    auto *guarantorSearch = new QAction(QIcon(QStringLiteral(":/RES/Search.png")), QString(), this);
    guarantorSearch->setToolTip(QStringLiteral("Napredna pretraga subjekata"));
    connect(guarantorSearch, &QAction::triggered, this, &PaymentsForm::selectGuarantor);
    m_guarantorField->addAction(guarantorSearch, QLineEdit::TrailingPosition);
    auto *euro = new QAction(QIcon(QStringLiteral(":/RES/euro.png")), QString(), this);
    euro->setToolTip(QStringLiteral("Iznos za uplatu"));
    m_received->addAction(euro, QLineEdit::LeadingPosition);
}

PaymentsForm::~PaymentsForm() = default;

// Creates the widgets and gives them their object names. The names are part of the wiring, since
// the slots called on_..._... are found by them at the end.
void PaymentsForm::buildForm()
{
    setWindowTitle(QStringLiteral("Placanje"));
    setWindowIcon(QIcon(QStringLiteral(":/RES/Wallet.png")));
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 100);

    m_typeLabel = caption(this, "typeLabel", QStringLiteral("Plaćanje"));
    m_kinds = new QComboBox(this);
    m_kinds->setObjectName(QStringLiteral("placanjeComboBox"));
    m_kinds->setToolTip(QStringLiteral("Vrsta plaćanja"));
    m_kinds->setMinimumWidth(150);
    m_kinds->setIconSize(QSize(48, 48));
    grid->addWidget(m_typeLabel, 0, 0);
    grid->addWidget(m_kinds, 0, 1);

    m_bankLabel = caption(this, "bankLabel", QStringLiteral("Banka/terminal"));
    m_bank = new QComboBox(this);
    m_bank->setObjectName(QStringLiteral("bank"));
    m_bank->setToolTip(QStringLiteral("Platni terminal/banka\n(za kartična plaćanja)"));
    m_bank->setIconSize(QSize(48, 48));
    grid->addWidget(m_bankLabel, 2, 0);
    grid->addWidget(m_bank, 2, 1);

    m_referenceLabel = caption(this, "referenceLabel", QStringLiteral("Referenca"));
    m_reference = new ActionLineEdit(this);
    m_reference->setObjectName(QStringLiteral("reference"));
    m_reference->setToolTip(QStringLiteral("Referenca za plaćanje"));
    m_reference->setClearButtonEnabled(true);
    m_reference->setInputMethodHints(Qt::ImhDigitsOnly);
    grid->addWidget(m_referenceLabel, 3, 0);
    grid->addWidget(m_reference, 3, 1);

    m_guarantorLabel = caption(this, "guarantorLabel", QStringLiteral("Garant "));
    m_guarantorField = new ActionLineEdit(this);
    m_guarantorField->setObjectName(QStringLiteral("guarantor"));
    m_guarantorField->setToolTip(QStringLiteral("Garant"));
    m_guarantorField->setPlaceholderText(QStringLiteral("Garant"));
    // The guarantor is picked with selectGuarantor(), not typed, so neither a click nor Tab puts
    // the focus here.
    m_guarantorField->setFocusPolicy(Qt::NoFocus);
    m_guarantorField->setInputMethodHints(Qt::ImhDigitsOnly);
    grid->addWidget(m_guarantorLabel, 4, 0);
    grid->addWidget(m_guarantorField, 4, 1);

    m_dueLabel = caption(this, "dueLabel", QStringLiteral("Valuta"));
    m_dueDate = new QDateEdit(this);
    m_dueDate->setObjectName(QStringLiteral("dueDate"));
    m_dueDate->setToolTip(QStringLiteral("Datum valute"));
    m_dueDate->setCalendarPopup(true);
    m_dueDate->setCurrentSectionIndex(0);
    m_dueDays = new QSpinBox(this);
    m_dueDays->setObjectName(QStringLiteral("dueDays"));
    m_dueDays->setToolTip(QStringLiteral("Broj dana valute"));
    // The spin box clamps to this range: a date chosen 400 days ahead gives 366 here, and one in
    // the past gives 0.
    m_dueDays->setRange(0, 366);
    auto *due = new QHBoxLayout;
    due->addWidget(m_dueDate, 60);
    due->addWidget(m_dueDays, 40);
    grid->addWidget(m_dueLabel, 5, 0);
    grid->addLayout(due, 5, 1);

    m_received = new NumpadLineEdit(this);
    m_received->setObjectName(QStringLiteral("received"));
    m_received->setToolTip(QStringLiteral("Iznos"));
    m_received->setPlaceholderText(QStringLiteral("Iznos"));
    m_received->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_received->setInputMethodHints(Qt::ImhDigitsOnly);
    m_received->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addPayment"));
    m_add->setText(QStringLiteral("Dodaj"));
    m_add->setToolTip(QStringLiteral("Dodaj plaćanje"));
    m_add->setIcon(QIcon(QStringLiteral(":/RES/Add.png")));
    m_add->setIconSize(QSize(32, 32));
    m_add->setFont(QFont(QStringLiteral("Ubuntu")));
    // A press on the button leaves the focus where it was, so the cashier can go on typing.
    m_add->setFocusPolicy(Qt::NoFocus);
    auto *amount = new QHBoxLayout;
    amount->addWidget(m_received, 60);
    amount->addWidget(m_add, 1);
    grid->addWidget(caption(this, "label_6", QStringLiteral("Iznos")), 6, 0);
    grid->addLayout(amount, 6, 1);
    outer->addLayout(grid);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    outer->addWidget(caption(this, "label_2", QStringLiteral("Izvršena plaćanja")));
    m_payments = new QTableView(this);
    m_payments->setObjectName(QStringLiteral("payments"));
    m_payments->setToolTip(QStringLiteral("Potvrđena plaćanja"));
    m_payments->setMinimumHeight(200);
    // A click on a row gives it the keyboard, so Delete reaches it.
    m_payments->setFocusPolicy(Qt::ClickFocus);
    m_payments->setContextMenuPolicy(Qt::CustomContextMenu);
    m_payments->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_payments->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_payments->setIconSize(QSize(32, 32));
    m_payments->verticalHeader()->setDefaultSectionSize(50);
    outer->addWidget(m_payments);

    // Enter in the amount field takes the button's path and so passes the same check for a closed
    // document.
    connect(m_received, &QLineEdit::returnPressed, m_add, &QToolButton::click);
    // Connects slots named on_<object>_<signal> to the children with those names. It must run
    // after the widgets are created and named; renaming a widget or such a slot silently breaks
    // the link.
    QMetaObject::connectSlotsByName(this);
}

int PaymentsForm::dueDays() const
{
    return m_dueDays->value();
}

// The date field follows through on_dueDays_valueChanged(). An equal value ends here, so a
// listener that sets the same number back starts no loop.
void PaymentsForm::setDueDays(int dueDays)
{
    if (m_dueDays->value() == dueDays)
        return;
    m_dueDays->setValue(dueDays);
    emit dueDaysChanged(dueDays);
}

// Null detaches the form: the table is left without a model and the amount field keeps its text.
void PaymentsForm::setDocument(Document *receipt)
{
    m_document = receipt;
    m_paymentModel = receipt ? receipt->documentPaymentModel() : nullptr;
    loadDocument();
    repaintData();
}

void PaymentsForm::loadDocument()
{
    // The screen repaints after every scan. Setting the same model again
    // would disconnect and connect the view each time, and Qt's connection
    // lists grow with that over a day at the till: the view follows its
    // model's signals, a repaint is all the same model needs.
    if (m_payments->model() != m_paymentModel)
        m_payments->setModel(m_paymentModel);
    else
        m_payments->viewport()->update();
}

void PaymentsForm::repaintData()
{
    if (m_paymentModel && m_paymentModel->rowCount() > 0) {
        // Column 0 takes the width the others leave; the count check below keeps a header without
        // sections from being addressed.
        m_payments->resizeColumnsToContents();
        if (m_payments->horizontalHeader()->count() > 0)
            m_payments->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    m_payments->resizeRowsToContents();
    if (m_document) {
        // To the cent, so a remainder below half a cent shows as 0.00, not -0.00.
        double rest = qRound64((m_document->total() - m_document->paymentAcceptedTotal()) * 100) / 100.0;
        if (rest == 0)
            rest = 0;
        // This is the amount paid if the cashier types nothing: with a total of 10.00 and 7.50
        // accepted the field reads 2.50. An overpaid sale shows a negative remainder.
        m_received->setText(QString::number(rest, 'f', 2));
    }
}

// Looks cash up by its fiscal type, so its place in the list does not matter. If cash is chosen
// already the index does not change and the kind handler is not run; without a cash kind the list
// is left with nothing chosen.
void PaymentsForm::reset()
{
    PaymentType *cash = PaymentTypeModel::instance()->findByFiscalType(0);
    int row = -1;
    if (cash)
        row = PaymentTypeModel::instance()->rows.indexOf(cash);
    m_kinds->setCurrentIndex(row);
}

// Goes by position, as do the two methods below: rows 0, 1 and 2 of the kinds must be the ones
// these names mean. A changed index runs the kind handler, which also prepares the payment.
void PaymentsForm::setFirstCash()
{
    m_kinds->setCurrentIndex(0);
}

void PaymentsForm::setFirstVirman()
{
    m_kinds->setCurrentIndex(1);
}

void PaymentsForm::setFirstDebit()
{
    m_kinds->setCurrentIndex(2);
}

// Pays what the amount field holds, which is the unpaid remainder after repaintData() unless the
// cashier typed over it. The kind must be set first, because addPayment() reads it.
void PaymentsForm::payDefaultCash()
{
    reset();
    addPayment();
}

// Steps round the list: with three kinds row 2 goes back to row 0, and no choice (-1) goes to row
// 0 as well.
void PaymentsForm::nextPayment()
{
    const int rows = m_kinds->count();
    if (rows > 0)
        m_kinds->setCurrentIndex(m_kinds->currentIndex() + 1 >= rows ? 0 : m_kinds->currentIndex() + 1);
}

// Counts the rows of the filtered list, so terminals that are not offered are skipped.
void PaymentsForm::nextTerminal()
{
    const int rows = m_bank->count();
    if (rows > 0)
        m_bank->setCurrentIndex(m_bank->currentIndex() + 1 >= rows ? 0 : m_bank->currentIndex() + 1);
}

// With -1 the kind handler stops after moving the earliest due date up to now.
void PaymentsForm::paymentReset()
{
    on_placanjeComboBox_currentIndexChanged(-1);
}

// With -1 the bank handler only logs and prepares the payment again, which reads the terminal
// afresh from the list.
void PaymentsForm::bankReset()
{
    on_bank_currentIndexChanged(-1);
}

// An empty model gives row -1, which the table ignores.
void PaymentsForm::selectLastRow()
{
    if (m_paymentModel)
        m_payments->selectRow(m_paymentModel->rowCount() - 1);
}

void PaymentsForm::selectAll()
{
    m_payments->selectAll();
}

// Works through the selection, so the checks and the refusal messages of deleteSelected() hold for
// it too.
void PaymentsForm::deleteAll()
{
    selectAll();
    deleteSelected();
}

void PaymentsForm::paymentWizzard()
{
    // The wizard belongs to the review screens, built above this library.
    if (!ReviewWindow::open("PaymentWizardForm")) {
        qWarning() << objectName() << "PaymentWizardForm nije dostupan";
        emit refused(QStringLiteral("Čarobnjak plaćanja nije dostupan"));
    }
}

void PaymentsForm::on_reference_textChanged(const QString &text)
{
    m_payment.reference = text;
}

// Selects the text so that typing again replaces it. Whether the reference fits is judged by
// preparePayment(), which Enter also runs.
void PaymentsForm::on_reference_returnPressed()
{
    m_reference->selectAll();
    if (!m_reference->text().isEmpty())
        emit paymentReady();
}

// The two due fields follow each other: 10 days set the date ten days ahead, the date's handler
// counts 10 again, and setting an equal value emits nothing, which ends the round.
void PaymentsForm::on_dueDays_valueChanged(int days)
{
    m_dueDate->setDateTime(TimeSource::now().addDays(days));
}

void PaymentsForm::on_dueDate_dateTimeChanged(const QDateTime &dateTime)
{
    // daysTo() counts midnights passed, not spans of 24 hours, so tomorrow is 1 at any time of
    // day.
    m_dueDays->setValue(int(TimeSource::now().daysTo(dateTime)));
}

// Goes to the reference if the kind needs one and the text is empty or does not fit, otherwise to
// the amount. The amount is selected so that the first digit typed replaces the proposed
// remainder.
void PaymentsForm::focusEntry()
{
    const QString reference = m_reference->text();
    const bool referenceMissing = m_currentType && m_currentType->value(QStringLiteral("reference")).toBool()
                                  && (reference.isEmpty() || !m_referencePattern.match(reference).hasMatch());
    if (referenceMissing) {
        m_reference->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_received->setFocus(Qt::OtherFocusReason);
    m_received->selectAll();
}

void PaymentsForm::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_received->setFocus();
}

// Shows the fields the chosen kind asks for, hides the rest, and then prepares the payment. It
// runs on every change of the index, whether made by the cashier, a shortcut or reset().
void PaymentsForm::on_placanjeComboBox_currentIndexChanged(int index)
{
    // Stands before the test for -1, so a reset of the kinds refreshes the limit too.
    m_dueDate->setMinimumDateTime(TimeSource::now());
    if (index == -1)
        return;
    m_currentType = PaymentTypeModel::instance()->at(index);
    if (m_currentType) {
        const bool guarantor = m_currentType->value(QStringLiteral("guarantor")).toBool();
        m_guarantorField->setVisible(guarantor);
        m_guarantorLabel->setVisible(guarantor);
        // A guarantor chosen for an earlier kind must not be written on a payment that takes none.
        if (!guarantor)
            m_guarantor = nullptr;
        const bool terminal = m_currentType->value(QStringLiteral("terminal")).toBool();
        m_bank->setVisible(terminal);
        m_bankLabel->setVisible(terminal);
        if (m_currentType->value(QStringLiteral("reference")).toBool()) {
            m_reference->setVisible(true);
            m_referenceLabel->setVisible(true);
            const ReferenceFormat &format = referenceFormat(m_currentType->fiscalType());
            // Text typed for an earlier kind with a reference stays in the field and is judged by
            // the new pattern in preparePayment() below.
            m_referencePattern.setPattern(QLatin1String(format.pattern));
            m_reference->setPlaceholderText(QString::fromUtf8(format.placeholder));
            m_referenceHint = QString::fromUtf8(format.hint);
        } else {
            m_referenceLabel->setVisible(false);
            m_reference->setVisible(false);
            m_reference->clear();
        }
        const bool due = m_currentType->dueDate();
        m_dueDate->setVisible(due);
        m_dueDays->setVisible(due);
        m_dueLabel->setVisible(due);
    } else {
        qWarning() << objectName() << "Nije pronadjeno placanje sa indeksom " << index;
    }
    // isHidden() tells whether the field itself was hidden above; isVisible() would also be false
    // while the form is not on screen yet.
    if (m_reference->isHidden()) {
        if (m_bank->isEnabled())
            m_bank->setFocus();
    } else {
        m_reference->setFocus();
    }
    // Comes after the focus is set: if the payment is ready, paymentReady() moves the focus on to
    // the amount, otherwise it stays on the field chosen above.
    preparePayment();
}

void PaymentsForm::on_bank_currentIndexChanged(int index)
{
    if (index < 0) {
        qDebug() << "Payment terminal deselected";
    } else {
        qDebug() << "Payment terminal changed index " << index;
        if (!m_reference->isHidden())
            m_reference->setFocus();
    }
    preparePayment();
}

// Fills m_payment from the fields and returns whether the payment can be made, leaving the reason
// in m_notReady if not. Nothing is added to the document here, so it can run as often as the
// choice changes. Success emits paymentReady(), which moves the focus.
bool PaymentsForm::preparePayment()
{
    if (!m_currentType)
        return false;
    m_payment.paymentType = m_currentType;

    // Cleared first, so a terminal from an earlier kind does not stay. Having no terminal is not
    // refused here: the pointer stays null and addPayment() passes it on as id 0.
    m_payment.terminal = nullptr;
    if (m_currentType->value(QStringLiteral("terminal")).toBool()) {
        if (PaymentTerminalModel::instance()->rowCount() == 0) {
            qWarning() << objectName() << "Platni terminali nisu definisani";
        } else if (m_bank->currentIndex() >= 0) {
            // The bank list is filtered, so its row has to be turned into the source model's row
            // before at() is asked.
            const int row = m_terminals->mapToSource(m_terminals->index(m_bank->currentIndex(), 0)).row();
            m_payment.terminal = PaymentTerminalModel::instance()->at(row);
            if (m_payment.terminal)
                qDebug() << "Terminal " << m_payment.terminal->id() << m_payment.terminal->name();
        }
    }

    bool referenceValid = true;
    m_notReady.clear();
    if (m_currentType->value(QStringLiteral("reference")).toBool()) {
        m_payment.reference = m_reference->text();
        const bool fits = m_referencePattern.match(m_payment.reference).hasMatch();
        // Emptiness is tested apart from the pattern, because the empty pattern of anyReference
        // matches empty text as well.
        referenceValid = fits && !m_payment.reference.isEmpty();
        // The pattern is for the log; the cashier reads what to type, so
        // the line keeps off the screen.
        if (!fits)
            qCCritical(logOnly).noquote() << objectName() << "Nije zadovoljen format reference"
                                          << m_referencePattern.pattern();
        if (!referenceValid)
            m_notReady = m_referenceHint;
    } else {
        m_payment.reference.clear();
    }

    if (m_currentType->value(QStringLiteral("guarantor")).toBool()) {
        if (!m_guarantor) {
            m_guarantorField->clear();
            m_guarantorIcon->error();
            // Takes the place of a hint about the reference, so the cashier is told of the
            // guarantor first.
            m_notReady = QStringLiteral("Nije odabran garant");
            return false;
        }
        m_guarantorField->setText(m_guarantor->name());
        m_guarantorIcon->success();
    }

    // Tested only after the guarantor, so that the guarantor's name and icon are up to date even
    // when the reference does not fit.
    if (!referenceValid)
        return false;
    emit paymentReady();
    return true;
}

// Blocks until the cashier answers. Any way out other than the confirm button counts as no.
bool PaymentsForm::confirmLargeAmount(const QString &amountText) const
{
    QMessageBox box;
    box.setObjectName(QStringLiteral("Potvrda iznosa"));
    box.setWindowTitle(QStringLiteral("Potvrda iznosa"));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setText(QStringLiteral("Unijeli ste prevelik iznos za plaćanje\nDa li je iznos ") + amountText
                + QStringLiteral(" ispravan?"));
    auto *cancel = new QToolButton(&box);
    cancel->setText(QStringLiteral("Odustani"));
    cancel->setIcon(QIcon(QStringLiteral("://RES/Cancel.png")));
    cancel->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto *confirm = new QToolButton(&box);
    confirm->setText(QStringLiteral("Potvrdi plaćanje"));
    confirm->setIcon(QIcon(QStringLiteral("://RES/Apply.png")));
    confirm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    box.addButton(cancel, QMessageBox::RejectRole);
    box.addButton(confirm, QMessageBox::AcceptRole);
    box.raise();
    box.exec();
    // With buttons of its own the box returns no meaningful code from exec(), so the clicked
    // button is compared instead.
    return box.clickedButton() == confirm;
}

// Turns the amount field and the chosen kind into a payment and returns true only if the model got
// it. The checks run before anything is created, so a refusal leaves the payments as they were.
// Except when the document is lacking or the cashier declines a large amount, a refusal is also
// told through refused().
bool PaymentsForm::addPayment()
{
    if (!m_document || !m_paymentModel)
        return false;
    const QString amountText = m_received->text().trimmed();
    bool numeric = false;
    const double amount = TypedNumber::read(amountText, &numeric);
    // Text that is no number is a typing slip, not a payment of 0.
    if (!numeric) {
        refuse(QStringLiteral("Neispravan iznos plaćanja ") + amountText);
        return false;
    }
    // The small tolerance treats a rounding remnant as 0. With items on the document an amount of
    // 0 passes this check.
    if (m_document->documentItemModel()->rowCount() == 0 && std::abs(amount) <= 1e-12) {
        refuse(QStringLiteral("Ne može se dodati plaćanje u iznosu 0 ako je dokument bez stavki"));
        return false;
    }
    if (m_paymentModel->rowCount() > 0) {
        // The first row is enough: a sole kind stands alone on a document, so if there is one it
        // is in row 0. The second test covers the other direction, a sole kind joining payments
        // already there.
        const PaymentType *first = m_paymentModel->at(0)->paymentType();
        if (first && first->sole()) {
            refuse(QStringLiteral("Na dokumentu već postoji plaćanje koje se ne može kombinovati"));
            return false;
        }
        if (m_currentType && m_currentType->sole()) {
            refuse(QStringLiteral("Odabrano plaćanje se ne može kombinovati"));
            return false;
        }
    }
    // Cash goes back to a customer only on a refund: on a sale a negative
    // amount is a slip (or the remainder of an overpayment).
    const PaymentType *kind = m_payment.paymentType ? m_payment.paymentType : m_currentType;
    // On a total of 10.00 a cash amount of -2.00 is refused; on a refund of -10.00 it passes. A
    // total of 0 counts as no refund.
    if (amount < -1e-12 && kind && kind->fiscalType() == PaymentType::Cash && !(m_document->total() < -1e-12)) {
        refuse(QStringLiteral("Negativno plaćanje gotovinom je dozvoljeno samo na refundaciji: ") + amountText);
        return false;
    }
    // On a total of 5.00 an amount of 500.00 passes and 500.01 asks first. With a total of 0 any
    // amount but 0 asks.
    if (std::abs(amount) > 100 * std::abs(m_document->total())) {
        if (!confirmLargeAmount(amountText))
            return false;
        qDebug() << objectName() << "Korisnik potvrdio iznos " << amountText;
    }
    // Cash typed again on a sale that is paid already is the amount the
    // customer handed over, typed anew (F8 paid it exactly, then the note
    // came): it takes the cash row's place instead of adding to it.
    DocumentPayment *replaced = nullptr;
    // Paid means within half a cent. If the payments hold no cash, cashRow() is expected to give
    // null, and the new payment is merged as usual.
    if (kind && kind->fiscalType() == PaymentType::Cash && amount > 1e-12 && m_document->total() > 1e-12
        && std::abs(m_document->unpaid()) < 0.005)
        replaced = m_paymentModel->cashRow();
    // What is handed over beyond the debt is change: 10.00 on 7.30 unpaid gives 2.70, while 5.00
    // gives -2.30, which becomes 0. If 7.30 was already paid in cash, unpaid is 0 and the replaced
    // row's 7.30 is taken off instead, so the change is 2.70 again.
    double change = amount - m_document->unpaid() - (replaced ? replaced->price() : 0.0);
    if (change < 0)
        change = 0;
    // A difference of up to a cent is let through as rounding, even for kinds that give no change.
    if (change > 0.01 && m_payment.paymentType && !m_payment.paymentType->change()) {
        refuse(QStringLiteral("Za ovu vrstu plaćanja nije dozvoljen kusur"), false);
        return false;
    }
    // Prepared again at the last moment, because the reference may have been edited since the kind
    // was chosen.
    if (!preparePayment()) {
        qWarning() << objectName() << "Plaćanje nije spremno";
        emit refused(m_notReady.isEmpty() ? QStringLiteral("Plaćanje nije spremno")
                                          : QStringLiteral("Plaćanje nije spremno: ") + m_notReady);
        return false;
    }
    auto *payment = new DocumentPayment;
    payment->setValue(QStringLiteral("document_id"), m_paymentModel->documentId());
    // Received is what the customer handed over, price is what counts towards the total: 10.00 and
    // 7.30 in the example above.
    payment->setReceived(amount);
    payment->setPrice(amount - change);
    payment->setPaymentType(m_payment.paymentType);
    payment->setReference(m_payment.reference);
    payment->setDueDate(dueDateOfNewPayment());
    payment->setGuarantorId(m_guarantor ? m_guarantor->id() : 0);
    payment->setTerminalId(m_payment.terminal ? m_payment.terminal->id() : 0);
    // Until the model has it the payment belongs to this method, so a refused one is deleted here.
    if (!payment->isValid()) {
        refuse(QStringLiteral("Niste popunili sva polja"));
        delete payment;
        return false;
    }
    if (replaced)
        m_paymentModel->replaceCash(payment);
    else
        m_paymentModel->merge(payment);
    // Emitted once the model holds the payment. reset() runs on it, so m_payment may describe
    // another kind afterwards; repaintData() then proposes the new remainder.
    emit paymentsChanged();
    repaintData();
    selectLastRow();
    m_received->selectAll();
    return true;
}

QDateTime PaymentsForm::dueDateOfNewPayment() const
{
    // The field holds a date; its time of day is whenever its minimum was
    // last moved. A payment falls due on the chosen day at the moment it
    // is made, and never before that moment.
    const QDateTime now = TimeSource::now();
    // Made at 14:30 with a day three days ahead, the payment falls due on that day at 14:30. If
    // midnight has passed since the field was set, its date is yesterday and now is used.
    const QDateTime due(m_dueDate->date(), now.time());
    return due < now ? now : due;
}

// Writes the reason to the log and sends it to the screen. withName puts the form's object name
// before the logged line only.
void PaymentsForm::refuse(const QString &reason, bool withName)
{
    if (withName)
        qCritical().noquote() << objectName() << reason;
    else
        qCritical().noquote() << reason;
    emit refused(reason);
}

// Returns true if the operation must stop, and has then told the cashier why. Without a document
// it returns false, so callers that need one test for it themselves.
bool PaymentsForm::refuseClosed(const char *operation)
{
    if (!m_document || !m_document->isReadOnly())
        return false;
    // The log names the operation refused; the cashier reads why, so the
    // line keeps off the screen.
    qCCritical(logOnly).noquote() << objectName() << QLatin1String(operation) << m_document->readOnlyReason();
    emit refused(m_document->readOnlyReason());
    return true;
}

// addPayment() does not ask whether the document is closed, so that is settled first. Enter in the
// amount field comes this way too.
void PaymentsForm::on_addPayment_clicked()
{
    if (refuseClosed("on_addPayment_clicked"))
        return;
    if (!addPayment())
        return;
    emit paymentsChanged();
    selectLastRow();
    m_received->selectAll();
}

void PaymentsForm::editPaymentAmount()
{
    auto *numpad = new NumpadForm;
    numpad->setWindowTitle(QStringLiteral("Unesite iznos"));
    numpad->setModal(true);
    numpad->exec();
    // An empty value means nothing was entered, and the amount field is then left as it was.
    if (!numpad->value.isEmpty()) {
        m_received->setText(numpad->value);
        addPayment();
    }
    delete numpad;
}

// Marks the selected payments for deletion and lets the document's save carry it out, then reports
// if the save refused.
void PaymentsForm::deleteSelected()
{
    if (refuseClosed("deleteSelected") || !m_document || !m_paymentModel)
        return;
    QList<int> rows;
    // The selection lists every cell, so a row of four columns comes four times and is collected
    // once. The table has no selection model until it has a model.
    for (const QModelIndex &index : m_payments->selectionModel() ? m_payments->selectionModel()->selectedIndexes()
                                                                  : QModelIndexList()) {
        if (!rows.contains(index.row()))
            rows << index.row();
    }
    if (rows.isEmpty()) {
        qWarning() << objectName() << "Nije odabrano placanje za brisanje";
        emit refused(QStringLiteral("Nije odabrano plaćanje za brisanje"));
        return;
    }
    for (int remaining = rows.size(); remaining > 0; --remaining)
        qDebug() << objectName() << "brisem placanje" << remaining;
    // Kept so that the question after paymentsChanged() goes to the sale the rows were deleted
    // from, even if a listener sets another document.
    Document *sale = m_document;
    // The payments leave the table with the document's save that
    // paymentsChanged() runs, and only while the sale is still open there:
    // one closed or deleted meanwhile keeps them, and the save says so.
    sale->deletePaymentsOnSave(rows);
    // Cash that paid a share next to a deleted payment pays more now.
    m_paymentModel->settle(sale->total());
    emit paymentsChanged();
    repaintData();
    selectLastRow();
    m_received->selectAll();
    // Asked only after paymentsChanged(), since the save it runs is what decides. A sale closed
    // elsewhere gets no message from here.
    if (!sale->isClosedElsewhere() && !sale->deletesRefused().isEmpty())
        refuse((rows.size() == 1 ? QStringLiteral("Plaćanje nije obrisano: ")
                                 : QStringLiteral("Plaćanja nisu obrisana: "))
               + sale->deletesRefused());
}

// Unlike refuseClosed(), which goes by the document's read-only state, this asks whether the sale
// is still open in the table. It returns true if the caller must stop, after emitting
// closedElsewhere().
bool PaymentsForm::refuseClosedElsewhere()
{
    if (!m_document || m_document->stillOpenInTable())
        return false;
    emit closedElsewhere();
    return true;
}

void PaymentsForm::clear()
{
    if (m_paymentModel && m_paymentModel->rowCount() > 0) {
        // Checked before any row is marked, so a sale closed elsewhere keeps both its payments and
        // the entry fields.
        if (refuseClosedElsewhere())
            return;
        // Deleted by the document's save that paymentsChanged() runs, which
        // writes nothing of a sale closed elsewhere meanwhile.
        m_paymentModel->deleteAllOnSave();
    }
    m_kinds->setCurrentIndex(0);
    m_reference->clear();
    emit paymentsChanged();
    repaintData();
}

void PaymentsForm::selectGuarantor()
{
    if (refuseClosed("selectGuarantor"))
        return;
    SubjectSearchForm picker;
    picker.setModal(true);
    if (picker.exec() == QDialog::Accepted) {
        // Accepting without a subject clears the guarantor, while cancelling keeps the one chosen
        // before.
        m_guarantor = picker.currentSubject;
        if (m_guarantor)
            qDebug() << objectName() << "Odabran garant " << m_guarantor->id() << m_guarantor->name();
        else
            qDebug() << objectName() << "Korisnik poništio garanta kroz formu za izbor";
    }
    // Runs after a cancel as well; it puts the name and icon in the guarantor field in line with
    // m_guarantor.
    preparePayment();
}

void PaymentsForm::clearGuarantor()
{
    m_guarantor = nullptr;
    qDebug() << objectName() << "Korisnik poništio garanta";
    preparePayment();
}

// Expects a position on the screen, not in the table. The menu offers whatever actions the table
// carries, so a new action added to the table appears here by itself.
void PaymentsForm::paymentsTableMenu(QPoint position)
{
    QMenu menu;
    for (QAction *action : m_payments->actions()) {
        auto *button = new QToolButton(&menu);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // A button inside a widget action does not close the menu by itself when clicked.
        connect(button, &QToolButton::clicked, &menu, &QMenu::close);
        auto *item = new QWidgetAction(&menu);
        item->setDefaultWidget(button);
        menu.addAction(item);
    }
    menu.exec(position);
}

// Serves the payments table and the three entry fields it is installed on: holding a row opens the
// menu, Delete removes payments, and Up and Down work on the table from any of the fields.
bool PaymentsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gestureEvent = static_cast<QGestureEvent *>(event);
        const QList<QGesture *> gestures = gestureEvent->activeGestures();
        // A gesture sends further events while the finger stays down; acting only on its start
        // opens the menu once.
        if (!gestures.isEmpty() && gestures.first()->state() == Qt::GestureStarted)
            emit tapAndHoldItemEvent(gestures.first()->hotSpot().toPoint());
        return QWidget::eventFilter(watched, event);
    }
    // Delete on a chosen payment row removes it, as the table's own action.
    if (event->type() == QEvent::KeyPress && watched == m_payments
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        deleteSelected();
        return true;
    }
    // The arrows are passed to the table while the focus stays in the field. The passed event
    // comes through this filter again with the table as watched, and the test against m_payments
    // keeps it from being sent on without end.
    if (event->type() == QEvent::KeyPress && watched != m_payments) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            return QCoreApplication::sendEvent(m_payments, event);
    }
    return QWidget::eventFilter(watched, event);
}
