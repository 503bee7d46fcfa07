/*
 * Reports a touch on the press; both handlers accept their event, so no parent widget sees it.
 */
#include "PickerButton.h"

#include <QMouseEvent>

PickerButton::PickerButton(QWidget *parent)
    : QLabel(parent)
{
}

void PickerButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit clicked();
}

void PickerButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    setStyleSheet(QStringLiteral("QLabel { color : blue; }"));
}
