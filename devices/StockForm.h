#pragma once

#include <QPointer>
#include <QWidget>

namespace Ui {
class StockForm;
}
class Stock;

// A capacity counter as a gauge: a progress bar of the occupied places out
// of the capacity, and a spin box through which an operator corrects the
// occupancy. Bound by "setViewee(/path)" to one counter at a time.
class StockForm : public QWidget
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit StockForm(QWidget *parent = nullptr);
    ~StockForm() override;

    Stock *stock() const { return m_stock; }

public slots:
    void setViewee(QString viewee);
    void onCapacityChanged(int capacity);
    void onOccupiedChanged(int occupied);

private:
    Ui::StockForm *ui;
    QPointer<Stock> m_stock;
};
