/*
 * Builds the stock dialog in code and ties it to the core and its remote-stock model. setPos has
 * to come before a refresh: without a core a refresh only reports an error. The model holds the
 * chosen item's id; a pick writes it there, then the labels and the fetch read it back. The fetch
 * answers through the model's signals, which lock and unlock the buttons and change the refresh
 * icon, while a model reset lays the table out anew.
 */
#include "ItemStockForm.h"

#include "ActiveIcon.h"
#include "KeyToolButton.h"
#include "Item.h"
#include "ItemModel.h"
#include "ItemPicker.h"
#include "ItemStockModel.h"
#include "MessageLine.h"
#include "PaymentsResources.h"
#include "PosStockInterface.h"
#include "TableView.h"

#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Starts empty, since paintSelectedItems fills it in. Word wrap lets a long item name grow in
// height instead of widening the dialog.
QLabel *valueLabel(QWidget *parent, const char *name, bool bold)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setWeight(75);
        label->setFont(font);
    }
    return label;
}

} // namespace

ItemStockForm::ItemStockForm(QWidget *parent)
    : QDialog(parent)
{
    // Has to run before the first ":/RES/" path is used, or the icons from the static libraries
    // would not be found.
    PaymentsResources::ensure();
    setObjectName(QStringLiteral("ItemStockForm"));
    setWindowTitle(QStringLiteral("Pregled zaliha"));
    setWindowIcon(QIcon(QStringLiteral(":/RES/pallet.png")));
    resize(851, 546);

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

    m_cancel = new KeyToolButton(this, QStringLiteral("cancel"), QStringLiteral("[Esc]\nOdustani"),
                                 QStringLiteral("Esc"), QStringLiteral(":/RES/Back.png"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    m_id = valueLabel(this, "id", false);
    m_code = valueLabel(this, "code", true);
    m_name = valueLabel(this, "name", true);
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    form->setWidget(0, QFormLayout::LabelRole, label("idLabel", QStringLiteral("ID")));
    form->setWidget(0, QFormLayout::FieldRole, m_id);
    // Row 1 is left out, so code and name sit in rows 2 and 3.
    form->setWidget(2, QFormLayout::LabelRole, label("codeLabel", QStringLiteral("Šifra")));
    form->setWidget(2, QFormLayout::FieldRole, m_code);
    form->setWidget(3, QFormLayout::LabelRole, label("nameLabel", QStringLiteral("Artikal")));
    form->setWidget(3, QFormLayout::FieldRole, m_name);
    m_select = new KeyToolButton(this, QStringLiteral("select"), QStringLiteral("[F3]\nOdaberi artikal"),
                                 QStringLiteral("F3"), QStringLiteral(":/RES/Search.png"));
    m_refresh = new KeyToolButton(this, QStringLiteral("refresh"), QStringLiteral("[F5]\nOsvježi"),
                                  QStringLiteral("F5"), QStringLiteral(":/RES/revert.png"));
    horizontalLayout->addWidget(m_cancel);
    horizontalLayout->addLayout(form);
    horizontalLayout->addWidget(m_select);
    horizontalLayout->addWidget(m_refresh);

    m_table = new TableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setMinimumSectionSize(0);
    verticalLayout->addLayout(horizontalLayout);
    // Why F5 fetched nothing, where the cashier looks.
    m_message = new MessageLine(this);
    verticalLayout->addWidget(m_message);
    verticalLayout->addWidget(m_table, 100);

    connect(m_cancel, &QToolButton::clicked, this, &QDialog::close);
    // Connected before the first setIcon, so that an iconChanged sent by that call already reaches
    // the refresh button.
    m_icon = new ActiveIcon(this);
    connect(m_icon, &ActiveIcon::iconChanged, m_refresh, &QToolButton::setIcon);
    m_icon->setIcon(QIcon(QStringLiteral(":/RES/revert.png")));
    setWindowFlags(Qt::WindowStaysOnTopHint);
    // Its openers keep no reference to it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Wires on_select_clicked and on_refresh_clicked to child objects named "select" and
    // "refresh". It therefore follows the creation of the buttons, and a changed object name would
    // leave its button without effect.
    QMetaObject::connectSlotsByName(this);
}

ItemStockForm::~ItemStockForm() = default;

void ItemStockForm::responsive()
{
}

// The table reads the core's model through a proxy, so sorting by a header click leaves the order
// in the core's model alone. With a null core, or one without a model, nothing is connected and
// the table stays empty.
void ItemStockForm::setPos(PosStockInterface *core)
{
    m_core = core;
    m_model = core ? core->remoteStockModel() : nullptr;
    m_proxy = new QSortFilterProxyModel(this);
    if (!m_model)
        return;
    m_proxy->setSourceModel(m_model);
    connect(m_model, &ItemStockModel::loading, this, &ItemStockForm::stockLoading);
    connect(m_model, &ItemStockModel::error, this, &ItemStockForm::stockError);
    connect(m_model, &ItemStockModel::success, this, &ItemStockForm::stockSuccess);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ItemStockForm::stockReset);
    m_table->setModel(m_proxy);
    // A header has sections only once the table has a model with columns, so this must stay after
    // setModel.
    for (int section : {1, 2, 3})
        m_table->horizontalHeader()->setSectionResizeMode(section, QHeaderView::Stretch);
    m_table->setSortingEnabled(true);
}

// The item is looked up by the id kept in the model. Id 0 means no item; that and an id unknown to
// ItemModel both clear the three labels, so they don't go on showing an earlier item.
void ItemStockForm::paintSelectedItems()
{
    if (!m_model)
        return;
    const int itemId = m_model->itemId();
    const auto *item
        = itemId != 0 ? static_cast<Item *>(ItemModel::instance()->rowsById.value(itemId, nullptr)) : nullptr;
    if (!item) {
        m_id->clear();
        m_code->clear();
        m_name->clear();
        return;
    }
    m_id->setText(item->value(QStringLiteral("id")).toString());
    m_code->setText(item->value(QStringLiteral("code")).toString());
    m_name->setText(item->name());
}

void ItemStockForm::refresh()
{
    paintSelectedItems();
    on_refresh_clicked();
}

// Only starts the fetch. Its end arrives in stockSuccess or stockError, and the rows in
// stockReset.
void ItemStockForm::on_refresh_clicked()
{
    if (!m_core) {
        qCritical() << objectName() << "Nije podesen model podataka";
        m_message->tell(QStringLiteral("Nije podesen model podataka"));
        return;
    }
    // The core fetches nothing without an item and only logs it.
    m_message->tell(m_model && m_model->itemId() == 0
                        ? QStringLiteral("Nije odabran artikal za provjeru zaliha, odaberite ga sa [F3]")
                        : QString());
    m_core->refreshStock();
}

// A cancelled dialog, or none installed, gives a null item: the model then keeps its earlier id,
// and that item is painted and fetched again.
void ItemStockForm::on_select_clicked()
{
    const ItemPicker::Choice choice = ItemPicker::choose(styleSheet());
    if (choice.item) {
        // The id must be set before the two calls below, as both read it from the model.
        if (m_model)
            m_model->setItemId(choice.item->id());
    } else {
        qWarning() << objectName() << "Artikal nije odabran";
    }
    paintSelectedItems();
    on_refresh_clicked();
}

// Cancel is left enabled, so the cashier can close the dialog during a fetch. Each stockLoading
// needs a later stockSuccess or stockError, or select and refresh stay locked.
void ItemStockForm::setBusy(bool busy)
{
    m_select->setEnabled(!busy);
    m_refresh->setEnabled(!busy);
}

void ItemStockForm::stockLoading()
{
    m_icon->clock();
    setBusy(true);
}

void ItemStockForm::stockSuccess()
{
    m_icon->success();
    setBusy(false);
}

void ItemStockForm::stockError()
{
    m_icon->error();
    setBusy(false);
}

// Runs after every reset of the core's model, when the old column widths and row heights no longer
// fit the rows.
void ItemStockForm::stockReset()
{
    m_table->hideEmptyColumns();
    if (ResponsiveWidget::responsiveMode())
        responsive();
    m_table->resizeColumnsToContents();
    // Column 2 takes the width that is left after the others were fitted to their contents.
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->resizeRowsToContents();
    // The sort goes back to column 5 on each reset, but keeps the direction last shown in the
    // header.
    m_table->sortByColumn(5, m_table->horizontalHeader()->sortIndicatorOrder());
}
