/*
 * Builds a payment for one document and hands it to that document's payment model. preparePayment
 * gathers the kind, the terminal and the reference into m_payment, and paymentReady tells
 * listeners about it. addPayment then joins m_payment with the typed amount and the guarantor in a
 * DocumentPayment, caps its price at the unpaid remainder and merges it. repaintData proposes the
 * new remainder afterwards. setDocument has to come first, because without a document the amount
 * is not proposed and nothing is booked.
 */
#include "SelectPaymentTypeForm.h"

#include "Document.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "NumpadForm.h"
#include "NumpadLineEdit.h"
#include "PaymentTerminal.h"
#include "PaymentTerminalModel.h"
#include "PaymentType.h"
#include "PaymentTypeModel.h"
#include "PaymentsResources.h"
#include "Subject.h"
#include "SubjectPicker.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QToolButton>

#include <cmath>

namespace {

QLabel *panelLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

SelectPaymentTypeForm::SelectPaymentTypeForm(QWidget *parent)
    : QWidget(parent)
{
    PaymentsResources::ensure();
    // The widgets must exist under their object names before connectSlotsByName can match them to
    // the on_ slots. The index changes made inside buildForm happen before a slot is connected, so
    // they prepare no payment.
    buildForm();
    QMetaObject::connectSlotsByName(this);
    // The terminal box is named "bank", which does not match on_bankaComboBox_currentIndexChanged,
    // so the connection by name passes this slot over and it is made by hand.
    connect(m_bank, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SelectPaymentTypeForm::on_bankaComboBox_currentIndexChanged);
    // Slots run in the order of their connection: on_placanjeComboBox_currentIndexChanged sets its
    // focus first, then this moves it to the terminal box. If the kind takes no terminal, the box
    // is disabled, setFocus has no effect there and the focus stays where the slot put it.
    connect(m_kindBox, QOverload<int>::of(&QComboBox::currentIndexChanged), m_bank,
            [this] { m_bank->setFocus(); });
    connect(m_bank, QOverload<int>::of(&QComboBox::currentIndexChanged), m_reference,
            [this] { m_reference->setFocus(); });
    connect(m_reference, &QLineEdit::returnPressed, this, &SelectPaymentTypeForm::preparePayment);
    connect(PaymentTerminalModel::instance(), &QAbstractItemModel::modelReset, this,
            &SelectPaymentTypeForm::bankReset);
    connect(PaymentTypeModel::instance(), &QAbstractItemModel::modelReset, this,
            &SelectPaymentTypeForm::paymentReset);

    auto *nextKind = new QAction(this);
    nextKind->setShortcut(QKeySequence(Qt::Key_F3));
    connect(nextKind, &QAction::triggered, this, &SelectPaymentTypeForm::nextPayment);
    addAction(nextKind);
    auto *nextBank = new QAction(this);
    nextBank->setShortcut(QKeySequence(Qt::Key_F4));
    connect(nextBank, &QAction::triggered, this, &SelectPaymentTypeForm::nextTerminal);
    addAction(nextBank);
    if (ResponsiveWidget::responsiveMode())
        responsive();
}

// Widgets, actions and the terminal proxy are QObject children and go with the form. The document,
// its payment model, the kind, the terminal and the guarantor are merely pointed to.
SelectPaymentTypeForm::~SelectPaymentTypeForm() = default;

void SelectPaymentTypeForm::buildForm()
{
    setObjectName(QStringLiteral("SelectPaymentTypeForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(368, 415);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *form = new QFormLayout(this);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setSizeConstraint(QLayout::SetFixedSize);

    m_kindLabel = panelLabel(this, "placanjeLabel", QStringLiteral("[F3] Način\nplaćanja"));
    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(QStringLiteral("placanjeComboBox"));
    m_kindBox->setMinimumWidth(150);
    m_kindBox->setIconSize(QSize(48, 48));
    // The box shows the model without a proxy, so a box row is also a row of PaymentTypeModel. The
    // slot for a changed kind relies on that.
    m_kindBox->setModel(PaymentTypeModel::instance());
    m_kindBox->setModelColumn(1);

    // Withdrawn terminals are never offered.
    m_terminals = new QSortFilterProxyModel(this);
    m_terminals->setSourceModel(PaymentTerminalModel::instance());
    // Keeps the rows whose column 3 reads exactly 0; the anchors stop a value such as 10 from
    // matching. Since rows drop out, a box row is not a model row and has to go through
    // terminalAt.
    m_terminals->setFilterKeyColumn(3);
    m_terminals->setFilterRegularExpression(QRegularExpression(QStringLiteral("^0$")));
    m_bankLabel = panelLabel(this, "bankLabel", QStringLiteral("[F4]\nTerminal"));
    m_bank = new QComboBox(this);
    m_bank->setObjectName(QStringLiteral("bank"));
    m_bank->setModel(m_terminals);
    m_bank->setModelColumn(1);
    // Nothing chosen until the cashier or a slot chooses: a kind or terminal
    // the combo boxes pick by themselves would never reach the payment.
    m_kindBox->setCurrentIndex(-1);
    m_bank->setCurrentIndex(-1);

    m_referenceLabel = panelLabel(this, "referenceLabel", QStringLiteral("referenca"));
    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("reference"));
    m_reference->setInputMethodHints(Qt::ImhDigitsOnly);
    m_reference->setClearButtonEnabled(true);

    m_guarantorEdit = new QLineEdit(this);
    m_guarantorEdit->setObjectName(QStringLiteral("guarantor"));
    m_guarantorEdit->setFocusPolicy(Qt::NoFocus);
    m_guarantorEdit->setStyleSheet(QStringLiteral("min-height: 4em;"));
    m_guarantorEdit->setMinimumHeight(40);
    m_guarantorEdit->setInputMethodHints(Qt::ImhDigitsOnly);
    m_guarantorEdit->setClearButtonEnabled(true);
    QAction *choose = m_guarantorEdit->addAction(QIcon(QStringLiteral(":/RES/shield.png")), QLineEdit::LeadingPosition);
    connect(choose, &QAction::triggered, this, &SelectPaymentTypeForm::selectGuarantor);

    m_received = new NumpadLineEdit(this);
    m_received->setObjectName(QStringLiteral("received"));
    m_received->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // This is a hint for on-screen keyboards and checks nothing, so addPayment still has to cope
    // with text that is not a number.
    m_received->setInputMethodHints(Qt::ImhDigitsOnly);
    m_received->setClearButtonEnabled(true);
    m_received->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addPayment"));
    m_add->setText(QStringLiteral("Dodaj\nplaćanje"));
    m_add->setIcon(QIcon(QStringLiteral(":/RES/Add.png")));
    m_add->setIconSize(QSize(32, 32));
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setFocusPolicy(Qt::NoFocus);

    form->addRow(m_kindLabel, m_kindBox);
    form->addRow(m_bankLabel, m_bank);
    form->addRow(m_referenceLabel, m_reference);
    form->addRow(panelLabel(this, "referenceLabel_2", QStringLiteral("garant")), m_guarantorEdit);
    form->addRow(panelLabel(this, "karticaLabel_2", QStringLiteral("iznos")), m_received);
    form->setWidget(5, QFormLayout::FieldRole, m_add);
}

void SelectPaymentTypeForm::responsive()
{
    m_kindLabel->hide();
    m_bankLabel->hide();
    m_referenceLabel->hide();
}

// m_document is a QPointer and turns null when the document is destroyed, while m_payments is a
// plain pointer and does not. Test m_document before using m_payments, as addPayment does.
void SelectPaymentTypeForm::setDocument(Document *doc)
{
    m_document = doc;
    m_payments = doc ? doc->documentPaymentModel() : nullptr;
    repaintData();
}

void SelectPaymentTypeForm::repaintData()
{
    if (!m_document)
        return;
    // Rounded to the cent first, so that a paid document shows 0.00, never -0.00.
    const double due = std::round((m_document->total() - m_document->paymentAcceptedTotal()) * 100.0) / 100.0;
    // With 10.00 to pay and 10.001 paid, round(-0.1) gives -0.0, which compares equal to 0.0 and
    // is replaced by a plain zero. An overpaid document shows a negative amount, such as -2.00.
    m_received->setText(QString::number(due == 0.0 ? 0.0 : due, 'f', 2));
}

void SelectPaymentTypeForm::clear()
{
    m_kindBox->setCurrentIndex(0);
    m_reference->clear();
    setGuarantor(nullptr);
    repaintData();
}

// Looks the kind up by fiscal type 0, wherever it stands in the list. Without such a kind the box
// is left with no selection, and m_kind keeps its former value because the slot ignores -1.
void SelectPaymentTypeForm::reset()
{
    const PaymentTypeModel *types = PaymentTypeModel::instance();
    const PaymentType *cash = types->findByFiscalType(0);
    m_kindBox->setCurrentIndex(cash ? types->rows.indexOf(static_cast<Record *>(const_cast<PaymentType *>(cash))) : -1);
}

// Steps round the list: of three kinds, row 2 is followed by row 0. With nothing chosen, -1 + 1
// gives the first row.
void SelectPaymentTypeForm::nextPayment()
{
    const int count = m_kindBox->count();
    if (count > 0)
        m_kindBox->setCurrentIndex((m_kindBox->currentIndex() + 1) % count);
}

void SelectPaymentTypeForm::nextTerminal()
{
    const int count = m_bank->count();
    if (count > 0)
        m_bank->setCurrentIndex((m_bank->currentIndex() + 1) % count);
}

// This and the next two methods, like clear, choose by position, so they depend on the row order
// of PaymentTypeModel.
void SelectPaymentTypeForm::selectFirstCash()
{
    m_kindBox->setCurrentIndex(0);
}

void SelectPaymentTypeForm::selectFirstVirman()
{
    m_kindBox->setCurrentIndex(1);
}

void SelectPaymentTypeForm::selectFirstDebit()
{
    m_kindBox->setCurrentIndex(2);
}

// Passing -1 drops m_terminal, so currentTerminal() does not hand out a pointer from before the
// reset. preparePayment then reads the payment's terminal afresh from the box.
void SelectPaymentTypeForm::bankReset()
{
    on_bankaComboBox_currentIndexChanged(-1);
}

void SelectPaymentTypeForm::paymentReset()
{
}

// Translates a box row into a model row. If the middle one of three terminals is filtered out, box
// row 1 maps to model row 2. An index of -1 yields an invalid proxy index and so null.
PaymentTerminal *SelectPaymentTypeForm::terminalAt(int index) const
{
    const QModelIndex shown = m_terminals->index(index, 0);
    const int row = shown.isValid() ? m_terminals->mapToSource(shown).row() : -1;
    PaymentTerminalModel *model = PaymentTerminalModel::instance();
    if (row < 0 || row >= model->rowCount()) {
        qDebug() << "invalid list index " << index;
        return nullptr;
    }
    return model->at(row);
}

void SelectPaymentTypeForm::on_placanjeComboBox_currentIndexChanged(int index)
{
    if (index == -1)
        return;
    PaymentTypeModel *types = PaymentTypeModel::instance();
    m_kind = index >= 0 && index < types->rowCount() ? types->at(index) : nullptr;
    if (!m_kind) {
        qDebug() << "invalid list index " << index;
        qWarning() << objectName() << "Nije pronadjeno placanje sa indeksom " << index;
    } else {
        const bool terminal = m_kind->flag(QStringLiteral("terminal"));
        m_bankLabel->setEnabled(terminal);
        m_bank->setEnabled(terminal);
        if (m_kind->flag(QStringLiteral("reference"))) {
            m_reference->setEnabled(true);
            m_referenceLabel->setEnabled(true);
            m_reference->setPlaceholderText(m_kind->fiscalType() == 3 ? QStringLiteral("Poslednje 4 cifre sa kartice")
                                                                      : QStringLiteral("ID Broj kupca"));
        } else {
            m_reference->setEnabled(false);
            m_referenceLabel->setEnabled(false);
            // Clearing fires textChanged, so on_reference_textChanged empties m_payment.reference
            // too and a number typed for the former kind is not carried over.
            m_reference->clear();
        }
    }
    if (!m_reference->isHidden())
        m_reference->setFocus();
    else if (m_bank->isEnabled())
        m_bank->setFocus();
    preparePayment();
}

// m_terminal serves currentTerminal(); the terminal that gets booked is set by preparePayment,
// which reads the box itself.
void SelectPaymentTypeForm::on_bankaComboBox_currentIndexChanged(int index)
{
    if (index < 0) {
        qDebug() << "Payment terminal deselected";
        m_terminal = nullptr;
    } else {
        m_terminal = terminalAt(index);
        qDebug() << "Payment terminal changed " << m_terminal;
        if (!m_reference->isHidden())
            m_reference->setFocus();
    }
    preparePayment();
}

// Refills m_payment from the kind and the fields its flags ask for, and empties the others so that
// nothing remains from an earlier kind. A missing terminal is logged but does not hold back
// paymentReady, so a listener must be ready for a null terminal.
void SelectPaymentTypeForm::preparePayment()
{
    if (!m_kind)
        return;
    m_payment.paymentType = m_kind;
    if (m_kind->flag(QStringLiteral("terminal"))) {
        if (PaymentTerminalModel::instance()->rowCount() == 0) {
            m_payment.terminal = nullptr;
            qWarning() << objectName() << "Platni terminali nisu definisani";
        } else {
            m_payment.terminal = terminalAt(m_bank->currentIndex());
            if (m_payment.terminal)
                qDebug() << "Terminal " << m_payment.terminal->id() << m_payment.terminal->name();
        }
    } else {
        m_payment.terminal = nullptr;
    }
    if (m_kind->flag(QStringLiteral("reference"))) {
        m_payment.reference = m_reference->text();
        // m_payment is already updated here; just the signal waits until a reference has been
        // typed and Return pressed.
        if (m_payment.reference.isEmpty())
            return;
    } else {
        m_payment.reference.clear();
    }
    emit paymentReady();
}

// Follows the field with each change, so addPayment books the typed reference even if Return was
// not pressed.
void SelectPaymentTypeForm::on_reference_textChanged(const QString &text)
{
    m_payment.reference = text;
}

void SelectPaymentTypeForm::on_reference_returnPressed()
{
    m_reference->selectAll();
    if (!m_reference->text().isEmpty())
        emit paymentReady();
}

void SelectPaymentTypeForm::on_placanjeComboBox_activated(const QString &text)
{
    qDebug() << objectName() << "Aktivirano placanje " << text;
}

// Cancelling the picker keeps the present guarantor, while accepting it with no subject removes
// the guarantor. A subject whose status contains B is refused, and the present guarantor stays.
void SelectPaymentTypeForm::selectGuarantor()
{
    const SubjectPicker::Choice choice = SubjectPicker::choose();
    if (!choice.accepted)
        return;
    Subject *subject = choice.subject;
    if (!subject) {
        qDebug() << objectName() << "Poništen klijent";
        setGuarantor(nullptr);
        return;
    }
    if (subject->status().contains(QLatin1Char('B'))) {
        qCritical() << subject->name() << " nema odobrenu prodaju, klijent nije izmijenjen";
        return;
    }
    qDebug() << objectName() << "Odabran klijent " << subject->id() << subject->name();
    setGuarantor(subject);
}

// The pointer is kept and addPayment reads its id later, so the subject must stay alive for as
// long as it is set here.
void SelectPaymentTypeForm::setGuarantor(Subject *s)
{
    m_guarantor = s;
    m_guarantorEdit->setText(s ? s->name() : QString());
}

void SelectPaymentTypeForm::editPaymentAmount()
{
    if (!m_document)
        return;
    NumpadForm numpad;
    numpad.setWindowTitle(QStringLiteral("Unesite iznos"));
    numpad.exec();
    if (numpad.value.isEmpty())
        return;
    m_received->setText(numpad.value);
    addPayment();
}

// With 50 to pay and 30 accepted, 20 is due: receiving 25 books 20, receiving 15 books 15. If
// nothing is due or the document is overpaid, the received amount is booked unchanged. The caller
// must have checked m_document.
double SelectPaymentTypeForm::bookedPrice(double received) const
{
    const double due = m_document->total() - m_document->paymentAcceptedTotal();
    return due > 0 && received > due ? std::round(due * 100.0) / 100.0 : received;
}

// Returns true once the payment has been merged. On both refusals the new payment is deleted here;
// after merge this method does not touch it again.
bool SelectPaymentTypeForm::addPayment()
{
    if (!m_document || !m_payments)
        return false;
    auto *payment = new DocumentPayment;
    payment->setValue(QStringLiteral("document_id"), m_payments->documentId());
    bool number = false;
    const double received = m_received->text().toDouble(&number);
    payment->setReceived(number && std::isfinite(received) ? received : 0.0);
    payment->setPaymentType(m_payment.paymentType);
    payment->setReference(m_payment.reference);
    payment->setTerminalId(m_payment.terminal ? m_payment.terminal->id() : 0);
    payment->setGuarantorId(m_guarantor ? m_guarantor->id() : 0);
    if (!(payment->received() > 0)) {
        delete payment;
        qWarning() << objectName() << "Uplaćen iznos mora biti veći od 0";
        return false;
    }
    if (!payment->isValid()) {
        delete payment;
        qCritical() << objectName() << "Niste popunili sva polja";
        return false;
    }
    // A payment that is stored needs its price: what of the received
    // amount pays the document.
    payment->setPrice(bookedPrice(payment->received()));
    m_payments->merge(payment);
    emit paymentsChanged();
    repaintData();
    m_received->selectAll();
    return true;
}

void SelectPaymentTypeForm::on_addPayment_clicked()
{
    if (!m_document)
        return;
    // The test comes before addPayment, so a closed document is refused before a payment is built.
    if (m_document->isReadOnly()) {
        qCritical() << objectName() << "on_addPayment_clicked Dokument je zaključen i ne može se mijenjati"
                    << m_document->id();
        return;
    }
    if (addPayment()) {
        emit paymentsChanged();
        m_received->selectAll();
    }
}

void SelectPaymentTypeForm::setMinimal(bool minimal)
{
    if (m_minimal == minimal)
        return;
    m_minimal = minimal;
    emit minimalChanged(minimal);
}
