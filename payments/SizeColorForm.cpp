/*
 * Lets the user settle which stock variant of an item a document line refers to, by picking a row
 * from the stock list or by typing the details. Both ways write into m_variant, a working copy
 * that setDocumentItem fills from the line. showVariant paints that copy into the fields and check
 * marks what the item still requires. The line itself changes when the choice is confirmed, so
 * cancelling leaves it as it was. setDocumentItem has to run first: without a line, painting,
 * checking and confirming return at once.
 */
#include "SizeColorForm.h"

#include "DocumentItem.h"
#include "Item.h"
#include "ItemStockModel.h"
#include "KeyToolButton.h"
#include "PaymentsResources.h"
#include "PosCoreInterface.h"
#include "TableView.h"
#include "TimeSource.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Starts empty; check fills it with a message when its field is missing. The messages are whole
// sentences, hence the word wrap.
QLabel *makeMarker(QWidget *parent, const char *name)
{
    auto *marker = makeLabel(parent, name, QString());
    marker->setWordWrap(true);
    return marker;
}

// The object name is what connectSlotsByName matches to the textEdited slots, so renaming a field
// cuts it off from its slot. The field starts disabled, and showVariant enables it if the item's
// flags call for it.
QLineEdit *makeEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEnabled(false);
    return edit;
}

QDateTimeEdit *makeDateEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setEnabled(false);
    return edit;
}

} // namespace

SizeColorForm::SizeColorForm(QWidget *parent)
    : QDialog(parent)
    , m_variant(new ItemStock)
    , m_model(new ItemStockModel)
{
    qRegisterMetaType<ItemStock::Options>("ItemStock::Options");
    PaymentsResources::ensure();
    setObjectName(QStringLiteral("SizeColorForm"));
    m_model->setObjectName(QStringLiteral("SizeColorStock"));
    buildForm();

    // Set before connectSlotsByName at the end of the constructor, so the dateTimeChanged slots do
    // not take these starting dates for manual input.
    const QDateTime today(TimeSource::now().date(), QTime(0, 0));
    m_produced->setDateTime(today);
    m_expires->setDateTime(today);
    connect(m_producedCB, &QCheckBox::toggled, m_produced, &QWidget::setEnabled);
    connect(m_expiresCB, &QCheckBox::toggled, m_expires, &QWidget::setEnabled);
    m_tabs->setCurrentIndex(0);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SizeColorForm::onModelReset);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    QMetaObject::connectSlotsByName(this);
}

// The model and the variant have no QObject parent to free them, so they are deleted here. The
// table is a child widget and outlives this body, so it lets go of the model first.
SizeColorForm::~SizeColorForm()
{
    m_table->setModel(nullptr);
    delete m_model;
    delete m_variant;
}

void SizeColorForm::buildForm()
{
    setWindowTitle(QStringLiteral("Izbor zaliha artikla"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_listTab = new QWidget;
    m_listTab->setObjectName(QStringLiteral("tab"));
    auto *listLayout = new QVBoxLayout(m_listTab);
    m_table = new TableView(m_listTab);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setTextElideMode(Qt::ElideNone);
    QHeaderView *rowsHeader = m_table->verticalHeader();
    rowsHeader->setMinimumSectionSize(rowsHeader->minimumSectionSize() * 2);
    rowsHeader->setDefaultSectionSize(rowsHeader->defaultSectionSize() * 2);
    listLayout->addWidget(m_table);
    m_tabs->addTab(m_listTab, QStringLiteral("Lista zaliha"));

    m_manualTab = new QWidget;
    m_manualTab->setObjectName(QStringLiteral("tab_2"));
    auto *grid = new QGridLayout(m_manualTab);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_stockIdL = makeLabel(m_manualTab, "stockIdL", QStringLiteral("id"));
    m_sizeL = makeLabel(m_manualTab, "sizeL", QStringLiteral("veličina"));
    m_colorL = makeLabel(m_manualTab, "colorL", QStringLiteral("boja"));
    m_serialL = makeLabel(m_manualTab, "serialL", QStringLiteral("serijski broj"));
    m_batchL = makeLabel(m_manualTab, "batchL", QStringLiteral("serija/šarža"));
    m_dotL = makeLabel(m_manualTab, "dotL", QStringLiteral("dot"));
    m_producedCB = new QCheckBox(QStringLiteral("Datum proizvodnje"), m_manualTab);
    m_producedCB->setObjectName(QStringLiteral("producedCB"));
    m_expiresCB = new QCheckBox(QStringLiteral("Rok upotrebe"), m_manualTab);
    m_expiresCB->setObjectName(QStringLiteral("expiresCB"));

    m_stockId = makeEdit(m_manualTab, "stockId");
    m_size = makeEdit(m_manualTab, "size");
    m_color = makeEdit(m_manualTab, "color");
    m_serial = makeEdit(m_manualTab, "serial");
    m_batch = makeEdit(m_manualTab, "batch");
    m_dot = makeEdit(m_manualTab, "dot");
    m_produced = makeDateEdit(m_manualTab, "produced");
    m_expires = makeDateEdit(m_manualTab, "expires");

    m_stockIdM = makeMarker(m_manualTab, "stockIdM");
    m_sizeM = makeMarker(m_manualTab, "sizeM");
    m_colorM = makeMarker(m_manualTab, "colorM");
    m_serialM = makeMarker(m_manualTab, "serialM");
    m_batchM = makeMarker(m_manualTab, "batchM");
    m_dotM = makeMarker(m_manualTab, "dotM");
    m_producedM = makeMarker(m_manualTab, "producedM");
    m_expiresM = makeMarker(m_manualTab, "expiresM");

    // The first column is held as QWidget because the two dates have a check box there in place of
    // a label; the cast below gives labels alone a buddy. The null entry adds no widgets but still
    // counts: batch is in grid row 4, row 5 stays empty, dot is in row 6 and the spacer ends up in
    // row 9.
    const struct {
        QWidget *label;
        QWidget *edit;
        QLabel *marker;
    } rows[] = {{m_stockIdL, m_stockId, m_stockIdM}, {m_sizeL, m_size, m_sizeM},
                {m_colorL, m_color, m_colorM},       {m_serialL, m_serial, m_serialM},
                {m_batchL, m_batch, m_batchM},       {nullptr, nullptr, nullptr},
                {m_dotL, m_dot, m_dotM},             {m_producedCB, m_produced, m_producedM},
                {m_expiresCB, m_expires, m_expiresM}};
    int gridRow = 0;
    for (const auto &row : rows) {
        if (row.label) {
            grid->addWidget(row.label, gridRow, 0);
            grid->addWidget(row.edit, gridRow, 1);
            grid->addWidget(row.marker, gridRow, 2);
            if (auto *label = qobject_cast<QLabel *>(row.label))
                label->setBuddy(row.edit);
        }
        ++gridRow;
    }
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), gridRow, 1);
    m_tabs->addTab(m_manualTab, QStringLiteral("Ručni unos"));
    // Each call continues from the field where the previous one ended, so the order of the calls
    // matters. The stock id is left out because it stays disabled.
    QWidget::setTabOrder(m_size, m_color);
    QWidget::setTabOrder(m_color, m_serial);
    QWidget::setTabOrder(m_serial, m_batch);
    QWidget::setTabOrder(m_batch, m_dot);
    QWidget::setTabOrder(m_dot, m_produced);
    QWidget::setTabOrder(m_produced, m_expires);
    layout->addWidget(m_tabs);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    m_cancel = new KeyToolButton(this, QStringLiteral("cancel"), QStringLiteral("[Esc]\nOdustani"),
                                 QStringLiteral("Esc"), QStringLiteral(":/RES/Back.png"));
    m_itemName = new QLabel(this);
    m_itemName->setObjectName(QStringLiteral("itemName"));
    m_itemName->setWordWrap(true);
    m_confirm = new KeyToolButton(this, QStringLiteral("confirm"), QStringLiteral("[Enter]\nOdaberi"),
                                  QStringLiteral("Enter"), QStringLiteral(":/RES/Apply.png"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_itemName, 1);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
}

ItemStock::Options SizeColorForm::excludeFlag() const
{
    return m_model->exclude;
}

// The flag is stored in the model, not in the dialog. Setting it here loads no rows by itself.
void SizeColorForm::setExcludeFlag(ItemStock::Options excludeFlag)
{
    if (m_model->exclude == excludeFlag)
        return;
    m_model->exclude = excludeFlag;
    emit excludeFlagChanged(excludeFlag);
}

void SizeColorForm::setRowCount(int rowCount)
{
    if (m_rowCount == rowCount)
        return;
    m_rowCount = rowCount;
    emit rowCountChanged(rowCount);
}

// Copies the line into m_variant, shows it, then loads the stock rows of its item. A null line is
// stored and makes the other methods return early, while the fields keep their contents. If the
// item is unknown, the list and the item name stay as they were.
void SizeColorForm::setDocumentItem(DocumentItem *line)
{
    m_line = line;
    if (!line)
        return;
    m_variant->setId(line->itemStockId());
    m_variant->setSize(line->size());
    m_variant->setColor(line->color());
    m_variant->setBatch(line->batch());
    m_variant->setSerial(line->serial());
    m_variant->setDot(line->dot());
    m_variant->setExpires(line->expires());
    m_variant->setProduced(line->produced());
    showVariant();

    const Item *item = line->item();
    if (!item) {
        qCritical() << objectName() << "Nije pronadjen artikal id: " << line->itemId();
        return;
    }
    m_itemName->setText(item->value(QStringLiteral("code")).toString() + QStringLiteral(" (id: ")
                        + QString::number(item->id()) + QStringLiteral(")\n") + item->name());

    m_model->setItemId(item->id());
    m_model->load(0);
    // The view gets the model once, after the first load. setModel gives the view a new selection
    // model, so currentRowChanged has to be connected after it, and just once, or a change of row
    // would be handled twice.
    if (m_table->model() != m_model) {
        m_table->setModel(m_model);
        connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &SizeColorForm::rowChanged);
    }
    m_table->hideEmptyColumns();
    hideColumns(false);
    m_table->resizeColumnsToContents();
    // The header has sections once the model is set, so this cannot move above setModel. Columns 1
    // to 3 then share the width that is left.
    for (int section : {1, 2, 3})
        m_table->horizontalHeader()->setSectionResizeMode(section, QHeaderView::Stretch);

    setRowCount(m_model->rowCount());
    m_tabs->setCurrentWidget(m_model->rowCount() == 0 ? m_manualTab : m_listTab);
}

// Hides columns but does not show them again: with withStore false, the Store column stays as it
// stands.
void SizeColorForm::hideColumns(bool withStore)
{
    m_table->setColumnHidden(ItemStockModel::Price, true);
    m_table->setColumnHidden(ItemStockModel::ItemName, true);
    if (withStore)
        m_table->setColumnHidden(ItemStockModel::Store, true);
}

void SizeColorForm::onModelReset()
{
    // A reset during the first load arrives before the table has its model. There are no columns
    // to hide yet, and setDocumentItem sees to them afterwards.
    if (m_table->model() != m_model)
        return;
    m_table->hideEmptyColumns();
    hideColumns(true);
}

void SizeColorForm::showVariant()
{
    if (!m_line)
        return;
    const Item *item = m_line->item();
    if (!item) {
        qCritical() << objectName() << "Nije pronadjen artikal id: " << m_line->itemId();
        return;
    }
    const int flags = item->flags();
    // Tests a single bit: with flags of binary 0110, the flag 0100 is set and 0001 is not.
    auto has = [flags](int flag) { return (flags & flag) != 0; };

    // setDateTime fires dateTimeChanged, whose slots would treat the painting as manual input and
    // set the stock id to 0. The line edits need no such guard, as setText does not fire
    // textEdited.
    m_painting = true;
    m_stockId->setEnabled(false);
    m_stockIdL->setEnabled(has(Item::Stock));
    m_sizeL->setEnabled(has(Item::Size));
    m_size->setEnabled(has(Item::Size));
    m_colorL->setEnabled(has(Item::Color));
    m_color->setEnabled(has(Item::Color));
    m_serialL->setEnabled(has(Item::Serial));
    m_serial->setEnabled(has(Item::Serial));
    m_batchL->setEnabled(has(Item::Batch));
    m_batch->setEnabled(has(Item::Batch));
    m_dotL->setEnabled(has(Item::DOT));
    m_dot->setEnabled(has(Item::DOT));
    m_producedCB->setEnabled(has(Item::Produced));
    m_produced->setEnabled(has(Item::Produced));
    m_expiresCB->setEnabled(has(Item::Expires));
    m_expires->setEnabled(has(Item::Expires));

    m_size->setText(m_variant->size());
    m_color->setText(m_variant->color());
    m_serial->setText(m_variant->serial());
    m_batch->setText(m_variant->batch());
    m_dot->setText(m_variant->dot());
    m_produced->setDateTime(m_variant->produced());
    m_expires->setDateTime(m_variant->expires());
    m_stockId->setText(QString::number(m_variant->id()));
    m_painting = false;
}

void SizeColorForm::rowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    qDebug() << "currentRowChanged slot" << previous.row() << current.row();
    selectRow(current.row());
}

// Copies the row's values into m_variant, so later typing does not alter the row in the model.
// Without a row, for instance with -1 when the table has no current row, the variant starts afresh
// as an empty ItemStock.
void SizeColorForm::selectRow(int row)
{
    ItemStock *stock = row >= 0 ? m_model->at(row) : nullptr;
    if (!stock) {
        qDebug() << objectName() << "error row " << row;
        delete m_variant;
        m_variant = new ItemStock;
    } else {
        m_variant->setSize(stock->size());
        m_variant->setColor(stock->color());
        m_variant->setBatch(stock->batch());
        m_variant->setSerial(stock->serial());
        m_variant->setExpires(stock->expires());
        m_variant->setProduced(stock->produced());
        m_variant->setDot(stock->dot());
        m_variant->setId(stock->id());
    }
    showVariant();
    check();
}

// A single row is taken straight away. With several, a row is looked up if the variant names none
// yet (id 0) and check finds its details complete. With no rows the variant is just repainted.
void SizeColorForm::selectSingleRow()
{
    if (m_model->rowCount() == 1)
        selectRow(0);
    else if (m_model->rowCount() > 1 && m_variant->id() == 0 && check())
        selectRowOfVariant();
    showVariant();
}

void SizeColorForm::selectRowOfVariant()
{
    // The row that the sale of a line naming none moves, named on the line
    // at once: a till that requires stock then takes the sale, and the
    // line's stock check reads that row. Only where the till holds its
    // stock rows in memory.
    ItemStockModel *all = ItemStockModel::existing();
    if (!m_line || !all)
        return;
    const ItemStock *held =
        all->rowOfVariant(m_line->itemId(), all->saleStoreId(PosCoreInterface::homeStoreId()), *m_variant);
    // The row was found in the shared model, but selectRow needs a position in the dialog's own
    // list, so it is looked up there by id. If the id is not listed, the selection stays
    // unchanged.
    Record *listed = held ? m_model->rowsById.value(held->id()) : nullptr;
    const int row = listed ? m_model->rows.indexOf(listed) : -1;
    if (row >= 0)
        selectRow(row);
}

// Writes a message beside each missing detail and empties the other markers, so a message goes
// away once its field is filled. If size and stock row are both missing, two messages appear and
// the result is false; if just the stock row is missing, its message appears and the result is
// true.
bool SizeColorForm::check()
{
    if (!m_line)
        return false;
    // A line whose item is unknown has no flags to check against: nothing
    // can be said to be missing, but neither can the variant be trusted.
    if (!m_line->item())
        return false;
    const int missing = m_line->missingFlags(m_variant);
    const struct {
        int flag;
        QLabel *marker;
        const char *message;
    } markers[] = {
        {Item::Stock, m_stockIdM, "Zalihe nisu odabrane već ručno unijete"},
        {Item::Size, m_sizeM, "Potrebno je unijeti/odabrati veličinu"},
        {Item::Color, m_colorM, "Potrebno je unijeti/odabrati boju"},
        {Item::Serial, m_serialM, "Potrebno je unijeti/odabrati serijski broj"},
        {Item::Expires, m_expiresM, "Potrebno je unijeti/odabrati rok trajanja"},
        {Item::Produced, m_producedM, "Potrebno je unijeti/odabrati datum proizvodnje"},
        {Item::Batch, m_batchM, "Potrebno je unijeti/odabrati seriju"},
        {Item::DOT, m_dotM, "Potrebno je unijeti/odabrati DOT"},
    };
    for (const auto &entry : markers)
        entry.marker->setText((missing & entry.flag) ? QString::fromUtf8(entry.message) : QString());
    // A missing stock row is shown but does not fail the variant itself.
    return (missing & ~int(Item::Stock)) == 0;
}

void SizeColorForm::confirm()
{
    on_confirm_clicked();
}

void SizeColorForm::on_search_clicked()
{
}

void SizeColorForm::on_confirm_clicked()
{
    if (!m_line)
        return;
    const bool variantComplete = check();
    // Stricter than check: a missing stock row also counts here. In that case check returns true,
    // but missingFlags is not 0, so the dialog stays open on the manual tab, where the markers
    // are.
    if (!variantComplete || !m_line->item() || m_line->missingFlags(m_variant) != 0) {
        m_tabs->setCurrentWidget(m_manualTab);
        return;
    }
    m_line->setItemStock(m_variant);
    accept();
}

void SizeColorForm::on_cancel_clicked()
{
    reject();
}

void SizeColorForm::on_tableView_doubleClicked(const QModelIndex &index)
{
    // Chosen again before confirming, so values typed since the row became current are replaced by
    // those of the row.
    selectRow(index.row());
    confirm();
}

// Clicking the row that is already current does not fire currentRowChanged. This slot lets such a
// click bring the row's values back after manual typing.
void SizeColorForm::on_tableView_clicked(const QModelIndex &index)
{
    selectRow(index.row());
}

// Typed details no longer describe the stock row chosen before, so its id is dropped. If row id 12
// had size 42 and 43 is typed, the variant keeps its other values but has id 0.
void SizeColorForm::manualEdit()
{
    m_variant->setId(0);
}

// The slots for color, serial, batch and dot take the same steps. The id is dropped and the value
// stored before check, so the markers judge the new state. showVariant then shows the id as 0, and
// its setText does not call this slot again.
void SizeColorForm::on_size_textEdited(const QString &text)
{
    manualEdit();
    m_variant->setSize(text);
    check();
    showVariant();
}

void SizeColorForm::on_color_textEdited(const QString &text)
{
    manualEdit();
    m_variant->setColor(text);
    check();
    showVariant();
}

void SizeColorForm::on_stockId_textEdited(const QString &)
{
}

void SizeColorForm::on_serial_textEdited(const QString &text)
{
    manualEdit();
    m_variant->setSerial(text);
    check();
    showVariant();
}

void SizeColorForm::on_batch_textEdited(const QString &text)
{
    manualEdit();
    m_variant->setBatch(text);
    check();
    showVariant();
}

void SizeColorForm::on_dot_textEdited(const QString &text)
{
    manualEdit();
    m_variant->setDot(text);
    check();
    showVariant();
}

void SizeColorForm::on_produced_dateTimeChanged(const QDateTime &value)
{
    // showVariant is filling the editor, so this is not a change by the user and the stock id must
    // survive it.
    if (m_painting)
        return;
    manualEdit();
    if (m_produced->isEnabled())
        m_variant->setProduced(value);
    check();
    showVariant();
}

void SizeColorForm::on_expires_dateTimeChanged(const QDateTime &value)
{
    if (m_painting)
        return;
    manualEdit();
    // While the editor is disabled, the variant keeps the expiry it had.
    if (m_expires->isEnabled())
        m_variant->setExpires(value);
    check();
    showVariant();
}
