/*
 * Builds a payment wizard as three stacked pages over one row of buttons. The constructor makes
 * every widget, and giving each its object name before connectSlotsByName runs is what ties the
 * two buttons to their slots. Those slots only move the stack's index by one, and Return in the
 * reference field presses the next button, so keyboard and mouse take the same path. An event
 * filter on that field hands Up and Down to the terminal list, which itself takes no focus.
 */
#include "PaymentWizardForm.h"

#include "PaymentTerminalModel.h"
#include "PaymentTypeModel.h"
#include "ToolButtons.h"

#include <QApplication>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLabel *wizardLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit *field(QWidget *parent, const char *name, bool readOnly)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    // A read-only field takes no focus, so Tab and clicks pass it by and the cursor stays in the
    // fields that can be filled in.
    if (readOnly)
        edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QToolButton *wizardButton(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    return ToolButtons::make(parent, name, text, icon, 48, Qt::ToolButtonTextUnderIcon);
}
} // namespace

PaymentWizardForm::PaymentWizardForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PaymentWizardForm"));
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    layout->addWidget(m_stack);

    // The pages are made without a parent; addWidget on the stack takes ownership of each. The
    // order of those calls fixes the page indexes the two button slots step through: type 0,
    // terminal 1, amounts 2.
    auto *setType = new QWidget;
    setType->setObjectName(QStringLiteral("setType"));
    auto *typeLayout = new QVBoxLayout(setType);
    typeLayout->addWidget(wizardLabel(setType, "label_2", tr("Odaberite način plaćanja")));
    auto *type = new QListView(setType);
    type->setObjectName(QStringLiteral("type"));
    type->setTabKeyNavigation(true);
    type->setSelectionBehavior(QAbstractItemView::SelectRows);
    type->setIconSize(QSize(48, 48));
    type->setModel(PaymentTypeModel::instance());
    type->setModelColumn(1);
    typeLayout->addWidget(type);
    m_stack->addWidget(setType);

    auto *setTerminal = new QWidget;
    setTerminal->setObjectName(QStringLiteral("setTerminal"));
    auto *terminalLayout = new QVBoxLayout(setTerminal);
    terminalLayout->addWidget(
        wizardLabel(setTerminal, "label_3", tr("Odaberite banku/terminal (za plaćanja karticom)")));
    m_terminal = new QListView(setTerminal);
    m_terminal->setObjectName(QStringLiteral("terminal"));
    // Without focus the list cannot take the cursor out of the reference field, not even by a
    // click. Its row is moved by the keys that eventFilter passes on.
    m_terminal->setFocusPolicy(Qt::NoFocus);
    m_terminal->setTabKeyNavigation(true);
    m_terminal->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_terminal->setIconSize(QSize(16, 16));
    m_terminal->setModel(PaymentTerminalModel::instance());
    m_terminal->setModelColumn(1);
    terminalLayout->addWidget(m_terminal);
    auto *referenceRow = new QHBoxLayout;
    referenceRow->setObjectName(QStringLiteral("referencaHL"));
    referenceRow->addWidget(wizardLabel(setTerminal, "label", tr("referenca")));
    m_reference = field(setTerminal, "reference", false);
    m_reference->setPlaceholderText(tr("Poslednje 4 cifre sa kartice"));
    referenceRow->addWidget(m_reference);
    terminalLayout->addLayout(referenceRow);
    m_stack->addWidget(setTerminal);

    auto *setAmount = new QWidget;
    setAmount->setObjectName(QStringLiteral("setAmount"));
    auto *amountLayout = new QVBoxLayout(setAmount);
    amountLayout->addStretch();
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(wizardLabel(setAmount, "label_4", tr("Vrsta plaćanja")), 1, 0);
    grid->addWidget(wizardLabel(setAmount, "label_6", tr("Potreban iznos")), 2, 0);
    grid->addWidget(field(setAmount, "lineEdit_3", true), 2, 1);
    grid->addWidget(wizardLabel(setAmount, "label_7", tr("Uplaćeno")), 3, 0);
    grid->addWidget(field(setAmount, "lineEdit_2", false), 3, 1);
    grid->addWidget(wizardLabel(setAmount, "label_8", tr("Kusur")), 4, 0);
    grid->addWidget(field(setAmount, "lineEdit_4", true), 4, 1);
    amountLayout->addLayout(grid);
    m_stack->addWidget(setAmount);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addWidget(wizardButton(this, "back", tr("Nazad"), ":/RES/Back.png"));
    buttons->addStretch();
    // Kept in a local because the reference field's Return is connected to this same button below.
    auto *next = wizardButton(this, "next", tr("Potvrdi"), ":/RES/Apply.png");
    buttons->addWidget(next);
    layout->addLayout(buttons);

    // Finds children called "back" and "next" and binds on_back_clicked and on_next_clicked to
    // them, so it has to come after both buttons exist under those names.
    QMetaObject::connectSlotsByName(this);
    connect(m_reference, &QLineEdit::returnPressed, next, &QToolButton::click);
    m_reference->installEventFilter(this);
    m_stack->setCurrentIndex(0);
}

PaymentWizardForm::~PaymentWizardForm() = default;

// On the first page this asks for index -1. The stack has no such page and stays where it is.
void PaymentWizardForm::on_back_clicked()
{
    m_stack->setCurrentIndex(m_stack->currentIndex() - 1);
}

// On the last page this asks for index 3, which the stack likewise ignores, so neither slot needs
// a range check.
void PaymentWizardForm::on_next_clicked()
{
    m_stack->setCurrentIndex(m_stack->currentIndex() + 1);
}

bool PaymentWizardForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_reference)
        return QWidget::eventFilter(watched, event);
    // Returning false lets the event go on to the line edit: typing, key releases and focus
    // changes work as usual.
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
        return false;
    // The list gets a copy, since the original event belongs to its delivery to the line edit.
    // sendEvent returns only after the list has handled it, so a local object lives long enough.
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
    QApplication::sendEvent(m_terminal, &copy);
    qDebug() << (key->key() == Qt::Key_Up ? "lineEdit -> Qt::Key_Up" : "lineEdit -> Qt::Key_Down");
    // True ends the key press here; the line edit does not see an arrow the list has already used.
    return true;
}
