/*
 * Paints numeric cells by adjusting a copy of the view's style option and handing it to Qt's
 * styled delegate, which comes back to displayText() for the string.
 */
#include "DecimalNumberDelegate.h"

#include <QFont>
#include <QPalette>

#include <cmath>

DecimalNumberDelegate::DecimalNumberDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void DecimalNumberDelegate::setDecimalPlaces(int decimalPlaces)
{
    if (m_decimalPlaces == decimalPlaces)
        return;
    m_decimalPlaces = decimalPlaces;
    emit decimalPlacesChanged(decimalPlaces);
}

void DecimalNumberDelegate::setBold(bool bold)
{
    if (m_bold == bold)
        return;
    m_bold = bold;
    emit boldChanged(bold);
}

void DecimalNumberDelegate::setValueColor(double value, QColor color)
{
    m_valueColors.insert(value, color);
}

QString DecimalNumberDelegate::displayText(const QVariant &value, const QLocale &) const
{
    // The locale is ignored, so the separator is a dot: 3.14159 with two places gives "3.14", and
    // a value that is not a number gives "0.00".
    return QString::number(value.toDouble(), 'f', m_decimalPlaces);
}

QStyleOptionViewItem DecimalNumberDelegate::paintOption(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    // Only the left flag is cleared, so the vertical alignment survives.
    opt.displayAlignment = (opt.displayAlignment & ~Qt::AlignLeft) | Qt::AlignRight;
    const double number = index.data(Qt::DisplayRole).toDouble();
    // NaN compares false with each key, so without this test the loop would never break and would
    // colour it.
    if (!std::isnan(number)) {
        for (auto it = m_valueColors.constBegin(); it != m_valueColors.constEnd(); ++it) {
            if (it.key() < number)
                break;
            opt.palette.setBrush(QPalette::All, QPalette::Text, QBrush(it.value(), Qt::SolidPattern));
        }
    }
    opt.font.setWeight(m_bold ? QFont::Bold : QFont::Normal);
    return opt;
}

void DecimalNumberDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base class applies the model's own font, alignment and foreground roles afterwards, so
    // those win where the model supplies them.
    QStyledItemDelegate::paint(painter, paintOption(option, index), index);
}
