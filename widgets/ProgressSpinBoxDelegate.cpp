/*
 * Paints a number as its share of a maximum and edits it in a spin box that ends at the same
 * maximum. Both sides ask maximum(), so the bar and the editor agree on the limit. The bar lives
 * only for one paint() call.
 */
#include "ProgressSpinBoxDelegate.h"

#include <QDoubleSpinBox>
#include <QPainter>
#include <QProgressBar>

#include <cmath>
#include <limits>

ProgressSpinBoxDelegate::ProgressSpinBoxDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// A maximum cell without a number reads as 0: the division in createBar() then gives no finite
// share and the bar stays empty, while the spin box admits nothing but 0.
double ProgressSpinBoxDelegate::maximum(const QModelIndex &index) const
{
    if (maximumColumn == -1 || !index.model())
        return 100;
    return index.model()->index(index.row(), maximumColumn).data(Qt::EditRole).toDouble();
}

QProgressBar *ProgressSpinBoxDelegate::createBar(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const double value = index.data(Qt::EditRole).toDouble();
    const double percent = std::trunc(value * 100 / maximum(index));
    auto *bar = new QProgressBar;
    bar->resize(option.rect.size());
    bar->setRange(0, 100);
    // A negative or undefined share leaves the bar empty and unlabelled.
    if (std::isfinite(percent) && percent >= 0) {
        // The cap comes before the conversion, so a huge share cannot overflow int. The fraction
        // is already cut: 2 of 3 shows 66.
        bar->setValue(percent > 100 ? 100 : int(percent));
        // The label is the number itself, not its share: 150 of 100 fills the bar and reads 150.
        bar->setFormat(QString::number(value, 'g', 6));
    }
    return bar;
}

void ProgressSpinBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QProgressBar *bar = createBar(option, index);
    painter->save();
    painter->translate(option.rect.topLeft());
    bar->render(painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter->restore();
    delete bar;
}

QWidget *ProgressSpinBoxDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setFrame(false);
    spin->setMinimum(0);
    // The range must be set before the value, because the spin box clamps to it: its default
    // maximum of 99.99 would cut 150.
    spin->setMaximum(maximum(index));
    spin->setValue(index.data(Qt::DisplayRole).toDouble());
    return spin;
}

void ProgressSpinBoxDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *spin = qobject_cast<QDoubleSpinBox *>(editor);
    if (!spin)
        return;
    // Whole part toward zero, without going through a 32-bit integer.
    spin->setValue(std::trunc(index.data(Qt::EditRole).toDouble()));
}

void ProgressSpinBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *spin = qobject_cast<QDoubleSpinBox *>(editor);
    if (!spin)
        return;
    // Text still being typed is parsed first, so value() returns what the field shows.
    spin->interpretText();
    model->setData(index, spin->value(), Qt::EditRole);
}

void ProgressSpinBoxDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
