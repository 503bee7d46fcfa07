/*
 * Adds a barcode, with the quantity it stands for, to a chosen item. setItemId looks the item up
 * in ItemModel, shows its name and lists its stored barcodes from the database; the search button
 * reaches it through ItemPicker. The barcode field and m_barcode are kept equal by setBarcode.
 * on_insert_clicked checks the item, barcode and quantity in that order, then passes a new
 * ItemBarcode record to the current PosStockInterface, which does the storing. Success closes the
 * form, while a failure keeps it open with the reason shown.
 */
#include "ItemBarcodeForm.h"

#include "ActiveIcon.h"
#include "KeyToolButton.h"
#include "MessageLine.h"
#include "Baza.h"
#include "Item.h"
#include "ItemBarcode.h"
#include "ItemModel.h"
#include "ItemPicker.h"
#include "NumpadLineEdit.h"
#include "PaymentsResources.h"
#include "PosStockInterface.h"
#include "WholeResult.h"

#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QToolButton>

namespace {

QString itemText(const Item *item)
{
    return item->code() + QStringLiteral(" (id: ") + QString::number(item->id()) + QStringLiteral(")\n") + item->name();
}

} // namespace

ItemBarcodeForm::ItemBarcodeForm(QWidget *parent)
    : QWidget(parent)
{
    PaymentsResources::ensure();
    setObjectName(QStringLiteral("ItemBarcodeForm"));
    setWindowTitle(QStringLiteral("Dodavanje/Izmjena barkoda"));

    auto *grid = new QGridLayout(this);
    m_itemName = new QLabel(this);
    m_itemName->setObjectName(QStringLiteral("itemName"));
    m_itemName->setWordWrap(true);
    grid->addWidget(m_itemName, 0, 0, 1, 2);
    QToolButton *search
        = new KeyToolButton(this, QStringLiteral("search"), QString(), QString(), QStringLiteral(":/RES/Search.png"));
    search->setToolButtonStyle(Qt::ToolButtonIconOnly);
    grid->addWidget(search, 0, 2);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_table, 1, 0, 1, 3);

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto *inner = new QGridLayout(group);
    QToolButton *cancel = new KeyToolButton(group, QStringLiteral("cancel"), QStringLiteral("[Esc]\nOdustani"),
                                            QStringLiteral("Esc"), QStringLiteral(":/RES/Back.png"));
    inner->addWidget(cancel, 0, 0, 2, 1);
    auto *barcodeLabel = new QLabel(QStringLiteral("barkod"), group);
    barcodeLabel->setObjectName(QStringLiteral("label_3"));
    auto *quantityLabel = new QLabel(QStringLiteral("kolicina"), group);
    quantityLabel->setObjectName(QStringLiteral("label_4"));
    m_barcodeEdit = new QLineEdit(group);
    m_barcodeEdit->setObjectName(QStringLiteral("barcode"));
    m_quantity = new NumpadLineEdit(group);
    m_quantity->setObjectName(QStringLiteral("quantity"));
    // Starts above zero, because on_insert_clicked refuses a quantity of 0 or less.
    m_quantity->setText(QStringLiteral("1.00"));
    inner->addWidget(barcodeLabel, 0, 1);
    inner->addWidget(m_barcodeEdit, 0, 2);
    inner->addWidget(quantityLabel, 1, 1);
    inner->addWidget(m_quantity, 1, 2);
    m_insert = new KeyToolButton(group, QStringLiteral("insert"), QStringLiteral("[Enter]\nOdaberi"),
                                 QStringLiteral("Enter"), QString());
    inner->addWidget(m_insert, 0, 3, 2, 1);
    grid->addWidget(group, 2, 0, 1, 3);
    // The shortcut answers the keypad's Enter; the main keyboard's Enter
    // (a scanner's too) ends the barcode field.
    connect(m_barcodeEdit, &QLineEdit::returnPressed, this, &ItemBarcodeForm::on_insert_clicked);
    m_message = new MessageLine(this);
    grid->addWidget(m_message, 3, 0, 1, 3);

    m_barcodes = new WholeResult<QSqlQueryModel>(this);
    m_icon = new ActiveIcon(this);
    // Connected before the first setIcon below, so that the button also receives the initial icon.
    connect(m_icon, &ActiveIcon::iconChanged, m_insert, &QToolButton::setIcon);
    m_icon->setIcon(QIcon(QStringLiteral(":/RES/Add.png")));
    // Set while the form is still hidden: Qt hides a visible widget when its window flags change,
    // and it would have to be shown again.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    // Its openers keep no reference to it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Comes after the widgets are built, because it searches the existing children by object name:
    // on_barcode_textChanged is tied to the field named "barcode".
    QMetaObject::connectSlotsByName(this);
}

ItemBarcodeForm::~ItemBarcodeForm() = default;

void ItemBarcodeForm::setBarcode(QString barcode)
{
    if (m_barcode == barcode)
        return;
    // Typed text arrives here already in the field. Setting it again would move the cursor to the
    // end and clear the undo history.
    if (m_barcodeEdit->text() != barcode)
        m_barcodeEdit->setText(barcode);
    m_barcode = barcode;
    emit barcodeChanged(m_barcode);
}

void ItemBarcodeForm::on_barcode_textChanged(const QString &text)
{
    setBarcode(text);
}

void ItemBarcodeForm::setItemId(int itemId)
{
    if (m_itemId == itemId)
        return;
    // Looked up before anything changes: for an unknown id the form keeps its former item, list
    // and m_itemId, where 0 means that no item is chosen.
    const auto *item = static_cast<Item *>(ItemModel::instance()->rowsById.value(itemId, nullptr));
    if (!item) {
        qCritical() << objectName() << "Nije pronadjen artikal id: " << itemId;
        return;
    }
    m_itemName->setText(itemText(item));
    m_itemId = itemId;
    emit itemIdChanged(itemId);

    // The id is a number the program holds, not outside text.
    QSqlQuery query(Baza::instance()->database());
    if (!query.exec(QStringLiteral("select id, quantity as kolicina, barcode from item_barcode where item_id = ")
                    + QString::number(itemId))) {
        // Without columns there is nothing to lay out.
        qCritical() << objectName() << "Greska ucitavanja barkodova artikla" << itemId << query.lastError().text();
        // Only the list is emptied: the item was set above and stays chosen, so a barcode can
        // still be added to it.
        m_barcodes->clear();
        return;
    }
    m_barcodes->setQuery(query);
    // The layout below addresses columns by number (0 id, 1 kolicina, 2 barcode), so it must
    // follow a successful query and setModel, and the select must keep that order.
    m_table->setModel(m_barcodes);
    m_table->hideColumn(0);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

void ItemBarcodeForm::on_cancel_clicked()
{
    close();
}

void ItemBarcodeForm::on_search_clicked()
{
    const ItemPicker::Choice choice = ItemPicker::choose(styleSheet());
    if (!choice.accepted)
        return;
    if (choice.item)
        setItemId(choice.item->id());
    else
        m_itemName->setText(QStringLiteral("Odaberite artikal..."));
}

void ItemBarcodeForm::refuse(const QString &reason)
{
    // Passed as a plain C string because QDebug would put a QString in quotes and escape its line
    // breaks.
    qCritical() << objectName() << reason.toUtf8().constData();
    m_message->tell(reason);
}

void ItemBarcodeForm::on_insert_clicked()
{
    if (m_itemId == 0) {
        refuse(QStringLiteral("Morate odabrati artikal"));
        return;
    }
    if (m_barcode.isEmpty()) {
        refuse(QStringLiteral("Morate unijeti barkod"));
        return;
    }
    const double quantity = m_quantity->doubleValue();
    if (quantity <= 0) {
        refuse(QStringLiteral("Morate unijeti faktor konverzije"));
        return;
    }
    m_message->tell(QString());
    m_icon->clock();
    auto *record = new ItemBarcode;
    record->setValue(QStringLiteral("item_id"), m_itemId);
    record->setValue(QStringLiteral("barcode"), m_barcode);
    record->setValue(QStringLiteral("quantity"), quantity);
    // The form holds the record while the core works; a model the core
    // adds it to holds it further.
    record->addObserver(this);
    PosStockInterface *core = PosStockInterface::current();
    const bool stored = core && core->insertItemBarcode(record);
    // A core that hands the barcode to the central server stores nothing
    // here while the server does not answer: the cashier reads why.
    QString reason;
    // The core's own error comes first; the record's is used only when the core gives none. Both
    // are read while the record surely exists.
    if (!core)
        reason = QStringLiteral("Kasa nije podesena");
    else if (!stored)
        reason = core->lastError().isEmpty() ? record->lastError() : core->lastError();
    // The form gives up its hold before counting. If an observer remains, such as a model that
    // took the record in, the record must live on; with none left nobody else would free it, so it
    // is deleted here.
    record->removeObserver(this);
    if (record->observerCount() == 0)
        delete record;
    // Closing also deletes the form, because of WA_DeleteOnClose, so it comes last on success.
    // After a failure the entered barcode and quantity stay in place for another attempt.
    if (stored) {
        m_icon->success();
        close();
    } else {
        m_icon->error();
        refuse(QStringLiteral("Barkod nije sačuvan") + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    }
}
