/*
 * Lists item barcodes from the shared ItemBarcodeModel in a sortable table and narrows the rows as
 * the search text changes. The proxy between model and table does the sorting and filtering, so
 * the model itself is left alone.
 */
#include "ItemBarcodeSearchForm.h"

#include "DecimalNumberDelegate.h"
#include "ItemBarcodeModel.h"
#include "LookupDialogShape.h"
#include "SortFilterProxyModel.h"

#include <QDebug>
#include <QHeaderView>
#include <QTableView>

ItemBarcodeSearchForm::ItemBarcodeSearchForm(QWidget *parent)
    : QDialog(parent)
    , m_proxy(nullptr)
    , m_table(new QTableView(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ItemBarcodeSearchForm"));
    resize(683, 799);
    setWindowTitle(QStringLiteral("Pretraga artikala po barkodu"));
    LookupDialogShape shape;
    shape.build(this, m_table);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSortingEnabled(true);
    // Connects on_lineEdit_textChanged only to a child named lineEdit that already exists, so it
    // follows shape.build.
    QMetaObject::connectSlotsByName(this);

    m_proxy = new SortFilterProxyModel(this);
    m_proxy->setSourceModel(ItemBarcodeModel::instance());
    m_proxy->columnMap = {{1}, {2}, {3}};
    m_proxy->filterColumns = {1};
    m_table->setModel(m_proxy);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto *price = new DecimalNumberDelegate(this);
    price->setDecimalPlaces(2);
    m_table->setItemDelegateForColumn(2, price);
}

void ItemBarcodeSearchForm::on_lineEdit_textChanged(const QString &text)
{
    qDebug() << "Filter " << text;
    m_proxy->setFilterKeyColumn(0);
    // The text is matched literally, so a dot or an asterisk is no wildcard.
    m_proxy->setFilterFixedString(text);
}
