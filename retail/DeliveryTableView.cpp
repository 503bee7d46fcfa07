#include "DeliveryTableView.h"

DeliveryTableView::DeliveryTableView(QWidget *parent)
    : QTableView(parent)
{
}

bool DeliveryTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (QTableView::edit(index, trigger, event))
        return true;
    // Moving the current cell asks for an editor too, without the cashier
    // asking for one; only an asked edit is answered.
    const EditTriggers asked = DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed;
    if (index.isValid() && (trigger & asked) && (editTriggers() & trigger) && model()
        && !(model()->flags(index) & Qt::ItemIsEditable))
        emit editRefused(index);
    return false;
}
