#pragma once

#include <QTableView>

// The lines with their quantities for delivery, edited in place. A line of
// a sale that takes no change (closed, or waiting for its fiscal device)
// opens no editor; the cashier who asked for one, by a double click, a key
// or a click on the chosen cell, is told why instead of seeing nothing.
class DeliveryTableView : public QTableView
{
    Q_OBJECT

public:
    explicit DeliveryTableView(QWidget *parent = nullptr);

signals:
    // The cashier asked to edit a cell the model keeps read-only.
    void editRefused(const QModelIndex &index);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
};
