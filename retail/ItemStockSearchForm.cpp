/*
 * Shows stock rows in a dialog and narrows them as the cashier types. The table reads the shared
 * stock model through a proxy, and each text change resets the proxy's filter.
 */
#include "ItemStockSearchForm.h"

#include "ItemStockModel.h"
#include "LookupDialogShape.h"
#include "SortFilterProxyModel.h"
#include "TableView.h"

#include <QDebug>
#include <QHeaderView>

ItemStockSearchForm::ItemStockSearchForm(QWidget *parent)
    : QDialog(parent)
    , m_proxy(nullptr)
    , m_table(new TableView(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ItemStockSearchForm"));
    resize(755, 656);
    setWindowTitle(QStringLiteral("Pretraga zaliha"));
    LookupDialogShape shape;
    shape.build(this, m_table);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Finds on_lineEdit_textChanged by its name, so the child widgets must exist by now.
    QMetaObject::connectSlotsByName(this);

    m_proxy = new SortFilterProxyModel(this);
    m_proxy->setSourceModel(ItemStockModel::instance());
    m_proxy->columnMap = {{0}, {1}, {2, 3}, {4, 5, 6, 7, 8}, {9}, {10}};
    m_proxy->filterColumns = {1};
    m_table->setModel(m_proxy);
    // Addresses a single section, which exists only once the model is set.
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void ItemStockSearchForm::on_lineEdit_textChanged(const QString &text)
{
    qDebug() << "Filter " << text;
    m_proxy->setFilterKeyColumn(1);
    m_proxy->setFilterFixedString(text);
}
