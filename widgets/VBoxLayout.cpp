/*
 * Setters store the value and emit change signals only when it differs, so repeating an assignment
 * stays silent.
 */
#include "VBoxLayout.h"

VBoxLayout::VBoxLayout(QWidget *parent)
    : QVBoxLayout(parent)
{
}

void VBoxLayout::setSeparator(int arg)
{
    if (m_separator == arg)
        return;
    m_separator = arg;
    emit separatorChanged(arg);
}

void VBoxLayout::setIcon(QString icon)
{
    if (m_icon == icon)
        return;
    m_icon = icon;
    emit iconChanged(icon);
    emit windowIconChanged(QIcon(icon));
}
