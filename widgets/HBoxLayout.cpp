/*
 * Keeps the icon's file name and announces a changed one as text and as QIcon.
 */
#include "HBoxLayout.h"

HBoxLayout::HBoxLayout(QWidget *parent)
    : QHBoxLayout(parent)
{
}

void HBoxLayout::setIcon(QString icon)
{
    if (m_icon == icon)
        return;
    m_icon = icon;
    emit iconChanged(icon);
    emit windowIconChanged(QIcon(icon));
}
