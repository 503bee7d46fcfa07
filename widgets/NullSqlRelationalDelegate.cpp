#include "NullSqlRelationalDelegate.h"

#include "DateTimeText.h"

#include <QComboBox>
#include <QMetaProperty>
#include <QPainter>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace {

QMetaProperty userProperty(QWidget *editor)
{
    return editor->metaObject()->userProperty();
}

} // namespace

NullSqlRelationalDelegate::NullSqlRelationalDelegate(QObject *parent)
    : QSqlRelationalDelegate(parent)
{
}

void NullSqlRelationalDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (!index.isValid() || !editor)
        return;
    const QVariant value = index.data(Qt::DisplayRole);
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (value.isNull()) {
        if (combo) {
            combo->setCurrentIndex(-1);
        } else {
            const QMetaProperty property = userProperty(editor);
            if (property.isValid())
                property.write(editor, QString());
        }
        return;
    }
    if (combo) {
        // The shown text selects the entry, not the stored id.
        const QMetaProperty property = userProperty(editor);
        if (property.isValid())
            property.write(editor, value);
        return;
    }
    QItemDelegate::setEditorData(editor, index);
}

void NullSqlRelationalDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (!index.isValid() || !editor || !model)
        return;
    const QMetaProperty property = userProperty(editor);
    const QString text = property.isValid() ? property.read(editor).toString() : QString();
    if (text.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const int row = combo->currentIndex();
        auto *relation = qobject_cast<QSqlQueryModel *>(combo->model());
        if (row >= 0 && relation) {
            model->setData(index, combo->currentText(), Qt::DisplayRole);
            model->setData(index, relation->record(row).value(QStringLiteral("id")), Qt::EditRole);
            return;
        }
    }
    QSqlRelationalDelegate::setModelData(editor, model, index);
}

void NullSqlRelationalDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = DateTimeText::display(index.data(Qt::DisplayRole), option.locale);
    if (text.isNull()) {
        QSqlRelationalDelegate::paint(painter, option, index);
        return;
    }
    const QStyleOptionViewItem opt = setOptions(index, option);
    painter->save();
    drawBackground(painter, opt, index);
    drawDisplay(painter, opt, opt.rect, text);
    drawFocus(painter, opt, opt.rect);
    painter->restore();
}

QSize NullSqlRelationalDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = DateTimeText::display(index.data(Qt::DisplayRole), option.locale);
    if (text.isNull())
        return QSqlRelationalDelegate::sizeHint(option, index);
    const QStyleOptionViewItem opt = setOptions(index, option);
    return textRectangle(nullptr, opt.rect, opt.font, text).size();
}
