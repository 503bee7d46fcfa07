#include "StockForm.h"

#include "FormViewee.h"
#include "Stock.h"
#include "ui_StockForm.h"

#include <QSignalBlocker>

StockForm::StockForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::StockForm)
{
    ui->setupUi(this);
}

StockForm::~StockForm()
{
    delete ui;
}

void StockForm::setViewee(QString viewee)
{
    auto *stock = qobject_cast<Stock *>(findViewee(this, viewee, QStringLiteral("Stock")));
    if (!stock)
        return;
    // One counter at a time: the spin box must not write to an earlier one.
    if (m_stock) {
        disconnect(m_stock, nullptr, this, nullptr);
        disconnect(ui->occupied, nullptr, m_stock, nullptr);
    }
    m_stock = stock;
    connect(stock, SIGNAL(occupiedChanged(int)), this, SLOT(onOccupiedChanged(int)));
    connect(stock, SIGNAL(capacityChanged(int)), this, SLOT(onCapacityChanged(int)));
    connect(ui->occupied, SIGNAL(valueChanged(int)), stock, SLOT(setOccupied(int)));
    ui->group->setTitle(stock->objectName());
    onCapacityChanged(stock->capacity());
    onOccupiedChanged(stock->occupied());
}

// The spin box reports only what the operator typed: a value the form sets,
// or one the box clamps to its range, never goes back to the counter.
void StockForm::onCapacityChanged(int capacity)
{
    {
        const QSignalBlocker blocker(ui->occupied);
        ui->stock->setMaximum(capacity);
        ui->occupied->setMaximum(capacity);
    }
    // A value clamped by a smaller capacity shows in full again when it grows.
    if (m_stock)
        onOccupiedChanged(m_stock->occupied());
}

void StockForm::onOccupiedChanged(int occupied)
{
    const QSignalBlocker blocker(ui->occupied);
    // The bar ignores a value outside its range; it shows the nearest end.
    ui->stock->setValue(qBound(ui->stock->minimum(), occupied, ui->stock->maximum()));
    ui->occupied->setValue(occupied);
}
