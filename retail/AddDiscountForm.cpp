/*
 * Lets the cashier pick a discount from a filtered list, adjust it and hand it back through
 * selectedDiscount. A new row in the list runs through selectionChanged to
 * on_discount_currentIndexChanged, which points selectedDiscount at the model's own discount and
 * fills the fields. on_add_clicked then builds a copy with the typed values in m_result and points
 * selectedDiscount there before it accepts. List rows and model rows are numbered differently, so
 * a row passes through sourceRow before the model is asked for it.
 */
#include "AddDiscountForm.h"

#include "Discount.h"
#include "DiscountModel.h"
#include "LineEdit.h"
#include "MessageLine.h"
#include "NumpadLineEdit.h"

#include <QAction>
#include <QButtonGroup>
#include <QDebug>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The object name does more than label the button: connectSlotsByName ties the button named "add"
// to on_add_clicked, so a new name here needs a renamed slot too.
QToolButton *makeButton(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(48, 48));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return button;
}

} // namespace

AddDiscountForm::AddDiscountForm(QWidget *parent)
    : QDialog(parent)
    , m_result(new Discount)
    , m_model(DiscountModel::instance())
    , m_filtered(m_model->filterModel())
    , m_applyGroup(new QButtonGroup(this))
{
    // The widget pointers are null until this call, and the lines below use them.
    buildForm();
    m_list->setModel(m_filtered);
    m_list->setModelColumn(1);
    m_list->setObjectName(QStringLiteral("Lista popusta"));

    // on_add_clicked stores these ids through checkedId: 0 replaces the existing discounts, 1 adds
    // on the base price, 2 adds on the already discounted price.
    m_applyGroup->addButton(m_applyReplace, 0);
    m_applyGroup->addButton(m_applyBase, 1);
    m_applyGroup->addButton(m_applyDiscount, 2);

    m_list->installEventFilter(this);
    m_amount->installEventFilter(this);
    m_percent->installEventFilter(this);
    m_apply->installEventFilter(this);

    auto *applyAction = new QAction(this);
    applyAction->setShortcut(Qt::Key_F8);
    connect(applyAction, &QAction::triggered, this, &AddDiscountForm::nextApplyType);
    // A shortcut fires only when some widget holds its action, so the action is added to the
    // dialog although no menu shows it.
    addAction(applyAction);
    auto *discountAction = new QAction(this);
    discountAction->setShortcut(Qt::Key_F7);
    connect(discountAction, &QAction::triggered, this, &AddDiscountForm::nextDiscount);
    addAction(discountAction);

    // setModel gave the list a new selection model, so this comes after it. It also comes before
    // the first row is chosen, so that choice already fills the fields.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AddDiscountForm::selectionChanged);
    if (m_filtered->rowCount() > 0)
        m_list->setCurrentIndex(m_filtered->index(0, 1));
    setWindowFlags(Qt::WindowStaysOnTopHint);
    // New flags make the dialog a new window, which forgets the field the
    // first discount gave the focus: the dialog opens with it again.
    focusDiscountField();
}

// The field that holds the highlighted discount's value, its text chosen:
// a value the cashier types replaces it, Enter adds, the arrows walk the
// list.
void AddDiscountForm::focusDiscountField()
{
    // Uses the same test as on_discount_currentIndexChanged, so the focus lands on the field
    // filled there: percent 0 with amount 2.50 gives the amount field. With no discount selected
    // it is the percent field.
    const bool byAmount = selectedDiscount && !(selectedDiscount->percent() > 0);
    NumpadLineEdit *field = byAmount ? m_amount : m_percent;
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

AddDiscountForm::~AddDiscountForm()
{
    // After an accepted Add selectedDiscount points at this object, so the caller has to finish
    // with it before the dialog is destroyed.
    delete m_result;
}

void AddDiscountForm::buildForm()
{
    setWindowTitle(QStringLiteral("Popusti"));
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *listLabel = new QLabel(QStringLiteral("[F7 ↑ ↓] Izbor popusta"), this);
    listLabel->setObjectName(QStringLiteral("label_5"));
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("discountList"));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list shows column 1, while moveTo sets the current index in column 0; with whole rows
    // selected, an index in either column selects the row.
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionRectVisible(true);
    listLabel->setBuddy(m_list);
    left->addWidget(listLabel);
    left->addWidget(m_list);
    top->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *fields = new QFormLayout;
    auto *percentLabel = new QLabel(QStringLiteral("procenat"), this);
    percentLabel->setObjectName(QStringLiteral("label_3"));
    m_percent = new NumpadLineEdit(this);
    m_percent->setObjectName(QStringLiteral("percent"));
    percentLabel->setBuddy(m_percent);
    fields->addRow(percentLabel, m_percent);
    auto *amountLabel = new QLabel(QStringLiteral("iznos"), this);
    amountLabel->setObjectName(QStringLiteral("label_6"));
    m_amount = new NumpadLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amount"));
    amountLabel->setBuddy(m_amount);
    fields->addRow(amountLabel, m_amount);
    auto *referenceLabel = new QLabel(QStringLiteral("referenca"), this);
    referenceLabel->setObjectName(QStringLiteral("label_7"));
    m_reference = new LineEdit(this);
    m_reference->setObjectName(QStringLiteral("reference"));
    referenceLabel->setBuddy(m_reference);
    fields->addRow(referenceLabel, m_reference);
    right->addLayout(fields);

    m_apply = new QGroupBox(QStringLiteral("[F8] Način primjene"), this);
    m_apply->setObjectName(QStringLiteral("apply"));
    auto *applyLayout = new QVBoxLayout(m_apply);
    m_applyReplace = new QRadioButton(QStringLiteral("Zamijeni postojeće popuste"), m_apply);
    m_applyReplace->setObjectName(QStringLiteral("applyReplace"));
    // One choice has to be checked from the start: nextApplyType steps on from the checked one,
    // and checkedId returns -1 when there is none.
    m_applyReplace->setChecked(true);
    m_applyBase = new QRadioButton(QStringLiteral("Dodaj na osnovnu cijenu"), m_apply);
    m_applyBase->setObjectName(QStringLiteral("applyBase"));
    m_applyDiscount = new QRadioButton(QStringLiteral("Dodaj na cijenu sa popustima"), m_apply);
    m_applyDiscount->setObjectName(QStringLiteral("applyDiscount"));
    applyLayout->addWidget(m_applyReplace);
    applyLayout->addWidget(m_applyBase);
    applyLayout->addWidget(m_applyDiscount);
    right->addWidget(m_apply);
    top->addLayout(right);
    setTabOrder(m_applyReplace, m_applyBase);

    auto *buttons = new QHBoxLayout;
    QToolButton *back = makeButton(this, "back", QStringLiteral("[Esc]\nOdustani"), ":/RES/Back.png");
    back->setShortcut(Qt::Key_Escape);
    QToolButton *remove = makeButton(this, "remove", QStringLiteral("[Ctrl+R]\nPoništi\npopuste"), ":/RES/broom.png");
    remove->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    QToolButton *add = makeButton(this, "add", QStringLiteral("[Enter]\nDodaj"), ":/RES/Add.png");
    buttons->addWidget(back);
    buttons->addWidget(remove);
    buttons->addWidget(add);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 10);
    // Why Add did not take the discount, where the cashier looks.
    m_message = new MessageLine(this);
    layout->addWidget(m_message);
    layout->addLayout(buttons, 1);

    // QDialog takes only push buttons as its default button and these are tool buttons, so Enter
    // is wired to Add by hand. The casts give the list one element type.
    for (QLineEdit *field : {static_cast<QLineEdit *>(m_percent), static_cast<QLineEdit *>(m_amount),
                             static_cast<QLineEdit *>(m_reference)})
        connect(field, &QLineEdit::returnPressed, add, &QToolButton::click);
    // Matches slots named on_<name>_<signal> with children that exist at this moment, so it has to
    // follow the creation and naming of the buttons.
    QMetaObject::connectSlotsByName(this);
}

// Turns a row of the filtered list into a row of the model. If the filter hides model rows 0 and 2
// and keeps the order, filtered row 1 gives model row 3. A negative row, as from an invalid
// current index, gives -1.
int AddDiscountForm::sourceRow(int filteredRow) const
{
    if (filteredRow < 0)
        return -1;
    return m_filtered->mapToSource(m_filtered->index(filteredRow, 0)).row();
}

// The selection passed in holds only newly selected indexes. When a row is merely deselected it is
// empty, and the last discount and its fields stay as they are.
void AddDiscountForm::selectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    if (selected.indexes().isEmpty())
        return;
    const int row = selected.indexes().first().row();
    qDebug() << "List index activated " << row;
    on_discount_currentIndexChanged(row);
}

// Takes a filtered row. A percent above 0 makes it a percentage discount, anything else an amount;
// the other field is cleared and locked, so on_add_clicked reads 0 from it.
void AddDiscountForm::on_discount_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    Discount *discount = m_model->at(sourceRow(index));
    if (!discount)
        return;
    selectedDiscount = discount;
    const bool editable = discount->edit();
    if (!editable)
        qDebug() << objectName() << "discount not editable";
    if (discount->percent() > 0) {
        m_amount->clear();
        m_amount->setReadOnly(true);
        m_percent->setText(QString::number(discount->percent(), 'f', 2));
        m_percent->setReadOnly(!editable);
        if (editable)
            m_percent->setFocus();
    } else {
        m_amount->setText(QString::number(discount->amount(), 'f', 2));
        m_amount->setReadOnly(!editable);
        m_percent->clear();
        m_percent->setReadOnly(true);
        if (editable)
            m_amount->setFocus();
    }
    // A discount with a non-empty "reference" value requires one from the cashier, and that value
    // becomes the hint. Otherwise the field is read-only, which on_add_clicked takes as "none
    // required".
    const QString reference = discount->value(QStringLiteral("reference")).toString();
    m_reference->setPlaceholderText(reference);
    m_reference->setReadOnly(reference.isEmpty());
}

// Making a row current also selects it, so selectionChanged refills the fields and an amount or
// percent typed for the previous row is replaced.
void AddDiscountForm::moveTo(int row)
{
    m_list->setCurrentIndex(m_filtered->index(row, 0));
}

// Wraps at the end: with 3 rows, row 2 leads to row 0. With no current row, current is -1 and the
// first row is chosen.
void AddDiscountForm::nextDiscount()
{
    const int rows = m_filtered->rowCount();
    if (rows == 0)
        return;
    const int current = m_list->currentIndex().row();
    moveTo(current + 1 >= rows ? 0 : current + 1);
}

// Wraps at the start: with 3 rows, row 0 leads to row 2, and so does having no current row.
void AddDiscountForm::prevDiscount()
{
    const int rows = m_filtered->rowCount();
    if (rows == 0)
        return;
    const int current = m_list->currentIndex().row();
    moveTo(current <= 0 ? rows - 1 : current - 1);
}

// Cycles replace, base, discount and back to replace. The tests form one else-if chain because
// each click changes what is checked; separate tests could move several steps on one key press.
void AddDiscountForm::nextApplyType()
{
    if (m_applyBase->isChecked())
        m_applyDiscount->click();
    else if (m_applyDiscount->isChecked())
        m_applyReplace->click();
    else if (m_applyReplace->isChecked())
        m_applyBase->click();
}

// Accepts only when a row is current, a required reference is filled in and the percent or the
// amount is not 0. Each refusal leaves the dialog open with its reason shown.
void AddDiscountForm::on_add_clicked()
{
    const int row = sourceRow(m_list->currentIndex().row());
    Discount *base = row < 0 ? nullptr : m_model->at(row);
    if (!base) {
        refuse(m_filtered->rowCount() == 0 ? tr("Za odabrane stavke nema popusta, popust nije dodat")
                                           : tr("Nije odabran popust iz liste, popust nije dodat"));
    } else {
        if (!m_reference->isReadOnly() && m_reference->text().isEmpty()) {
            m_reference->setProperty("requiredField", true);
            refuse(tr("Za primijenu popusta `%1` obavezno je unijeti polje referenca: `%2`")
                       .arg(base->name(), m_reference->placeholderText()));
            m_reference->setFocus();
            m_reference->selectAll();
        } else {
            m_reference->setProperty("requiredField", false);
            // The copy keeps the cashier's changes out of the model: a 10% discount typed over as
            // 15 gives a result of 15 while the list's discount stays at 10. Text that is no
            // number converts to 0 and so can end in the zero refusal below.
            m_result->setId(base->id());
            m_result->setName(base->name());
            m_result->setEdit(base->edit());
            m_result->setPercent(m_percent->text().toDouble());
            m_result->setAmount(m_amount->text().toDouble());
            m_result->setApply(m_applyGroup->checkedId());
            m_result->setReference(m_reference->text());
            m_result->setItemId(base->itemId());
            m_result->setCollectionId(base->collectionId());
            if (m_result->value(QStringLiteral("percent")).toDouble() == 0
                && m_result->value(QStringLiteral("amount")).toDouble() == 0) {
                refuse(QStringLiteral("Nije dozvoljen popust 0%, popust možete ukloniti na 'Poništi popuste'"), false);
            } else {
                selectedDiscount = m_result;
                accept();
            }
        }
    }
    // The style sheet draws the red border from the property.
    m_reference->style()->unpolish(m_reference);
    // Qt does not evaluate style sheet property selectors again when a property changes; polishing
    // anew does it, both for setting the mark and for removing it.
    m_reference->style()->polish(m_reference);
}

void AddDiscountForm::refuse(const QString &reason, bool withName)
{
    if (withName)
        qCritical().noquote() << objectName() << reason;
    else
        qCritical().noquote() << reason;
    m_message->tell(reason);
}

void AddDiscountForm::on_remove_clicked()
{
    // Null together with accept means "remove the discounts". Going back rejects and leaves the
    // highlighted discount in selectedDiscount, so the caller has to check the dialog's result
    // before the pointer.
    selectedDiscount = nullptr;
    accept();
}

void AddDiscountForm::on_back_clicked()
{
    reject();
}

// Sees the keys of the watched widgets before they do, and returning true keeps a key from them.
// Up and Down therefore change the discount even while a value is being typed, and F4 does nothing
// there. Modifiers are not checked, so Shift+Down counts as Down.
bool AddDiscountForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down) {
            qDebug() << watched->objectName();
            nextDiscount();
            return true;
        }
        if (key == Qt::Key_Up) {
            prevDiscount();
            return true;
        }
        if (key == Qt::Key_F4)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
