/*
 * Edits and paints table cells, with NULL, related rows and date-times handled apart.
 * createEditor() gives a column of the table itself a plain text line, setEditorData() fills the
 * editor, and setModelData() converts the text by the column's declared type and writes it, or
 * calls refuse(), which logs and emits valueRefused. Relation columns use a combo box and store
 * the id of the chosen row. paint() and sizeHint() share one text conversion, so a cell is
 * measured by the text it shows.
 */
#include "NullSqlRelationalDelegate.h"

#include "ColumnInput.h"
#include "ColumnKinds.h"
#include "DateTimeText.h"
#include "DisplayNames.h"
#include "ModelRowSearch.h"

#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QSqlTableModel>

namespace {

QMetaProperty userProperty(QWidget *editor)
{
    // The property Qt marks as the editor's value: text for a QLineEdit, currentText for a
    // QComboBox. Invalid for an editor without one.
    return editor->metaObject()->userProperty();
}

bool isRelation(const QAbstractItemModel *model, int column)
{
    const auto *relational = qobject_cast<const QSqlRelationalTableModel *>(model);
    return relational && relational->relationModel(column);
}

// The table model whose own column the index is, or null: a relation column
// is named after the related table's display field, and other models have
// no declared types to read the text by.
QSqlTableModel *tableColumnModel(QAbstractItemModel *model, const QModelIndex &index)
{
    // A proxy model fails this cast as well, so its cells take the base class's path.
    auto *table = qobject_cast<QSqlTableModel *>(model);
    if (!table || table->tableName().isEmpty() || isRelation(model, index.column()))
        return nullptr;
    return table;
}

} // namespace

NullSqlRelationalDelegate::NullSqlRelationalDelegate(QObject *parent)
    : QSqlRelationalDelegate(parent)
{
}

QWidget *NullSqlRelationalDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    // Typed as text and read by the column's type: a spin box would round a
    // price to two decimals, a date-time editor drop the seconds it hides.
    if (tableColumnModel(const_cast<QAbstractItemModel *>(index.model()), index)) {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        return edit;
    }
    return QSqlRelationalDelegate::createEditor(parent, option, index);
}

void NullSqlRelationalDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (!index.isValid() || !editor)
        return;
    const QVariant value = index.data(Qt::DisplayRole);
    // A number is typed over as the locale writes it ("1,5").
    auto *line = value.isNull() ? nullptr : qobject_cast<QLineEdit *>(editor);
    if (line) {
        const QString number = ColumnInput::editText(value);
        if (!number.isEmpty()) {
            line->setText(number);
            return;
        }
    }
    auto *combo = qobject_cast<QComboBox *>(editor);
    // NULL becomes no entry in a combo box and empty text in other editors.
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
        // The related rows are read in pages: read on to the one shown.
        rowWithValue(combo->model(), combo->modelColumn(), value, Qt::DisplayRole);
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
    auto *combo = qobject_cast<QComboBox *>(editor);
    // A combo box skips the typed path, since its text names a related row and is not the value to
    // store.
    QSqlTableModel *table = combo ? nullptr : tableColumnModel(model, index);
    if (table) {
        const QString column = table->record().fieldName(index.column());
        QString problem;
        const QVariant value = ColumnInput::readTyped(declaredTypes(table).value(column),
                                                      DisplayNames::fieldName(table->tableName(), column), text,
                                                      &problem);
        // Nothing has been written yet, so a refused text leaves the cell as it was.
        if (!problem.isEmpty()) {
            refuse(index, problem);
            return;
        }
        if (!model->setData(index, value, Qt::EditRole)) {
            const QString error = table->lastError().text();
            // One arg() call with three strings fills the places in a single pass, so a "%1" typed
            // by the user is not taken for a placeholder.
            refuse(index, QStringLiteral("%1: \"%2\" nije upisano%3")
                              .arg(column, text, error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error)));
        }
        return;
    }
    // Reached by combo boxes and by models without declared types: empty text is stored as NULL.
    // In a typed column readTyped() has already decided about it.
    if (text.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    if (combo) {
        const int row = combo->currentIndex();
        auto *relation = qobject_cast<QSqlQueryModel *>(combo->model());
        if (row >= 0 && relation) {
            model->setData(index, combo->currentText(), Qt::DisplayRole);
            // The foreign key is the "id" field of the chosen row, so the related table needs a
            // column of that name. Choosing row 2 with id 17 stores 17.
            model->setData(index, relation->record(row).value(QStringLiteral("id")), Qt::EditRole);
            return;
        }
    }
    QSqlRelationalDelegate::setModelData(editor, model, index);
}

QHash<QString, QString> NullSqlRelationalDelegate::declaredTypes(const QSqlTableModel *table) const
{
    if (!table)
        return {};
    // The connection name is part of the key, as two databases can have a table of the same name.
    // One table's types are kept, and they are read again just when the key changes or the last
    // read gave none.
    const QString key = table->database().connectionName() + QLatin1Char('\n') + table->tableName();
    if (key != m_typesOf) {
        m_types = ColumnKinds::declaredTypes(table->tableName(), table->database());
        // A table not read (yet) is asked again next time.
        m_typesOf = m_types.isEmpty() ? QString() : key;
    }
    return m_types;
}

void NullSqlRelationalDelegate::refuse(const QModelIndex &index, const QString &reason) const
{
    qWarning().noquote() << "Vrijednost nije upisana:" << reason;
    // The delegate's methods are const but the signal is not, hence the cast.
    emit const_cast<NullSqlRelationalDelegate *>(this)->valueRefused(index, reason);
}

void NullSqlRelationalDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = DateTimeText::display(index.data(Qt::DisplayRole), option.locale);
    // A null text, unlike an empty one, hands the cell to the base class.
    if (text.isNull()) {
        QSqlRelationalDelegate::paint(painter, option, index);
        return;
    }
    // Takes the index's own font, alignment and colours into the option; the drawing calls below
    // work from that option.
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
    // Measured with the same options as paint() uses; no painter is needed for that.
    return textRectangle(nullptr, opt.rect, opt.font, text).size();
}
