#include "RecordEditForm.h"
#include "ui_RecordEditForm.h"

#include "ColumnInput.h"
#include "DisplayNames.h"
#include "ModelRowSearch.h"
#include "NullSqlRelationalDelegate.h"
#include "RequiredColumns.h"
#include "SqlQuery.h"
#include "WidgetKitResources.h"

#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDebug>
#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaProperty>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>

RecordEditForm::RecordEditForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::RecordEditForm)
{
    // The button icons come from the widget kit's resources.
    WidgetKitResources::ensure();
    ui->setupUi(this);
    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    m_mapper->setOrientation(Qt::Horizontal);
    m_delegate = new NullSqlRelationalDelegate(this);
    m_mapper->setItemDelegate(m_delegate);
    connect(m_delegate, &NullSqlRelationalDelegate::valueRefused, this,
            [this](const QModelIndex &, const QString &reason) { m_refused = reason; });
    connect(this, SIGNAL(currentRowChanged(QModelIndex)), m_mapper, SLOT(setCurrentModelIndex(QModelIndex)));
    m_outcome = new QLabel(this);
    m_outcome->setObjectName(QStringLiteral("outcome"));
    m_outcome->setWordWrap(true);
    m_outcome->hide();
    ui->verticalLayout->insertWidget(1, m_outcome);
}

RecordEditForm::~RecordEditForm()
{
    QAbstractItemDelegate *delegate = m_mapper->itemDelegate();
    delete m_mapper;
    delete delegate;
    delete ui;
}

QWidget *RecordEditForm::fieldWidget(int fieldIndex)
{
    if (!m_model)
        return nullptr;
    if (QSqlTableModel *relation = m_model->relationModel(fieldIndex)) {
        auto *combo = new QComboBox();
        combo->setModel(relation);
        combo->setModelColumn(relation->fieldIndex(m_model->relation(fieldIndex).displayColumn()));
        m_mapper->addMapping(combo, fieldIndex);
        qWarning() << "kreiran combobox" << fieldIndex;
        return combo;
    }
    auto *edit = new QLineEdit(this);
    m_mapper->addMapping(edit, m_model->fieldIndex(m_model->record().fieldName(fieldIndex)));
    return edit;
}

QWidget *RecordEditForm::recordWidget()
{
    auto *widget = new QWidget(this);
    auto *layout = new QFormLayout();
    if (m_model) {
        const int count = m_model->record().count();
        for (int i = 0; i < count; ++i) {
            auto *label = new QLabel(m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
            layout->addRow(label, fieldWidget(i));
        }
    }
    widget->setLayout(layout);
    return widget;
}

QSqlRelationalTableModel *RecordEditForm::model()
{
    return m_model;
}

void RecordEditForm::setModel(QSqlRelationalTableModel *model)
{
    // A second model replaces the editors: those of the first would stay
    // mapped to sections that mean other columns now.
    if (m_recordWidget) {
        m_mapper->clearMapping();
        ui->fields->removeRow(m_recordWidget);
        m_recordWidget = nullptr;
    }
    m_model = model;
    m_mapper->setModel(model);
    m_recordWidget = recordWidget();
    ui->fields->addRow(m_recordWidget);
}

QModelIndex RecordEditForm::currentRow()
{
    return m_currentRow;
}

void RecordEditForm::setCurrentRow(QModelIndex currentRow)
{
    if (currentRow == m_currentRow)
        return;
    m_currentRow = currentRow;
    emit currentRowChanged(currentRow);
}

void RecordEditForm::on_refresh_clicked()
{
    if (!m_model)
        return;
    // Read the table again: a change made elsewhere (the SQL form, another
    // program) shows, and the editors stay on the same record. Unsaved
    // edits in the editors are dropped.
    const int previous = m_mapper->currentIndex();
    const QVariant id = idOfRow(previous);
    if (!m_model->select())
        qCritical().noquote() << tr("%1: Error reading %2 - %3").arg(objectName(), m_model->tableName(), m_model->lastError().text());
    const int row = id.isNull() ? -1 : rowOfId(id, -1);
    if (row < 0) {
        // The record is gone (or none was shown): nothing may look editable.
        clearEditors();
        m_currentRow = QModelIndex();
        return;
    }
    m_mapper->setCurrentIndex(row);
    m_currentRow = m_model->index(row, m_currentRow.isValid() ? m_currentRow.column() : 0);
}

void RecordEditForm::on_insert_clicked()
{
    if (!m_model)
        return;
    QSqlRecord record = m_model->record(-1);
    const int count = record.count();
    const QHash<QString, QString> types = declaredTypes();
    const QString table = m_model->tableName();
    const QStringList required = RequiredColumns::of(table, m_model->database());
    // Column 0, the id, stays null where the database numbers the rows. A
    // table that keeps the ids it is given (taxes on MariaDB) stores the id
    // typed, or says that it is missing. A column left empty is left out of
    // the insert, so the database's default fills it (a NOT NULL column
    // with a default would refuse an explicit NULL).
    const int first = count > 0 && required.contains(record.fieldName(0)) ? 0 : 1;
    QStringList missing;
    QWidget *firstMissing = nullptr;
    for (int i = first; i < count; ++i) {
        QWidget *editor = m_mapper->mappedWidgetAt(i);
        if (!editor)
            continue;
        QVariant value;
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const int row = combo->currentIndex();
            if (row >= 0)
                value = combo->model()->index(row, 0).data(Qt::DisplayRole);
        } else {
            QString problem;
            value = typedValue(i, editor, types, &problem);
            if (!problem.isEmpty()) {
                // Nothing reaches the model: the editors keep what was typed.
                refuseInput(editor, QStringLiteral("insertRecordError"), tr("Dodavanje zapisa"),
                            tr("Novi zapis u tabeli %1 nije sačuvan.").arg(m_model->tableName()), problem);
                return;
            }
        }
        if (value.isNull() || value.toString().isEmpty()) {
            record.setNull(i);
            record.setGenerated(i, false);
            if (required.contains(record.fieldName(i))) {
                missing << DisplayNames::fieldName(table, record.fieldName(i));
                if (!firstMissing)
                    firstMissing = editor;
            }
        } else {
            record.setValue(i, value);
        }
    }
    if (!missing.isEmpty()) {
        // Said before the database is asked, in the form's own words: nothing
        // reaches the model and the editors keep what was typed.
        refuseInput(firstMissing, QStringLiteral("insertRecordError"), tr("Dodavanje zapisa"),
                    tr("Novi zapis u tabeli %1 nije sačuvan.").arg(table),
                    tr("Niste unijeli obavezna polja: %1").arg(missing.join(QStringLiteral(", "))));
        return;
    }

    const QSqlTableModel::EditStrategy strategy = m_model->editStrategy();
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    const int previous = m_mapper->currentIndex();
    const int row = m_model->rowCount();
    const bool added = m_model->insertRows(row, 1) && m_model->setRecord(row, record) && m_model->submitAll();
    const QString error = added ? QString() : m_model->lastError().text();
    const QVariant newId = added ? insertedId(record, first) : QVariant();
    if (!added)
        qCritical().noquote() << error;
    m_model->setFilter(QString());
    m_model->setEditStrategy(strategy);
    if (added) {
        // The list reads its rows in pages: the new record is found by its
        // id, read up to where it stands in the list's order.
        const int shown = newId.isNull() ? -1 : rowOfId(newId, -1);
        if (shown >= 0)
            m_mapper->setCurrentIndex(shown);
        else
            m_mapper->toLast();
        showOutcome(newId.isNull() ? tr("Novi zapis je sačuvan u tabeli %1.").arg(table)
                                   : tr("Novi zapis je sačuvan u tabeli %1 (id %2).").arg(table, newId.toString()));
        return;
    }
    // Nothing was added: the editors stay on the record they showed, and
    // the user is told why the database refused the row.
    m_mapper->setCurrentIndex(previous);
    showRefusal(QStringLiteral("insertRecordError"), tr("Dodavanje zapisa"),
                tr("Baza podataka nije prihvatila novi zapis u tabeli %1.").arg(m_model->tableName()), error);
}

void RecordEditForm::showOutcome(const QString &text)
{
    m_outcome->setText(text);
    m_outcome->setVisible(!text.isEmpty());
}

void RecordEditForm::showRefusal(const QString &objectName, const QString &title, const QString &text,
                                 const QString &reason)
{
    const QString why = reason.isEmpty() ? tr("Nepoznata greska") : reason;
    // The line under the buttons keeps the reason once the box is closed.
    showOutcome(text + QLatin1Char(' ') + why);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box.setObjectName(objectName);
    box.setInformativeText(why);
    box.exec();
}

void RecordEditForm::on_remove_clicked()
{
    if (!m_model)
        return;
    QMessageBox box;
    box.setObjectName(QStringLiteral("deleteRecordQuestion"));
    box.setWindowTitle(tr("Delete record?"));
    box.setInformativeText(tr("Are you sure that you want to delete current record"));
    QPushButton *remove = box.addButton(tr("Delete"), QMessageBox::AcceptRole);
    remove->setObjectName(QStringLiteral("delete"));
    box.addButton(tr("Cancel"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    box.exec();
    if (box.clickedButton() != remove)
        return;

    const QSqlTableModel::EditStrategy strategy = m_model->editStrategy();
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    if (m_model->removeRows(m_mapper->currentIndex(), 1))
        qDebug().noquote() << tr("%1: Deleted record from %2").arg(objectName(), m_model->tableName());
    else
        qCritical().noquote() << tr("%1: Error deleting record - %2").arg(objectName(), m_model->lastError().text());
    if (!m_model->submitAll())
        qCritical().noquote() << m_model->lastError().text();
    m_model->setEditStrategy(strategy);
    m_model->select();
    // The deleted record must not stay on screen as if it could be saved,
    // and a click on the row that took its place must reach the form.
    clearEditors();
    m_currentRow = QModelIndex();
}

void RecordEditForm::clearEditors()
{
    if (!m_model)
        return;
    const int count = m_model->columnCount();
    for (int i = 0; i < count; ++i) {
        QWidget *editor = m_mapper->mappedWidgetAt(i);
        if (!editor)
            continue;
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->setCurrentIndex(-1);
            continue;
        }
        const QMetaProperty property = editor->metaObject()->userProperty();
        if (property.isValid())
            property.write(editor, QVariant());
    }
}

void RecordEditForm::on_save_clicked()
{
    if (!m_model)
        return;
    const int row = m_mapper->currentIndex();
    // Every editor is read by its column's type before anything is written:
    // a value the column cannot keep stops the save with the editors as typed.
    const QHash<QString, QString> types = row >= 0 ? declaredTypes() : QHash<QString, QString>();
    for (int i = 0; row >= 0 && i < m_model->columnCount(); ++i) {
        QWidget *editor = m_mapper->mappedWidgetAt(i);
        if (!editor || qobject_cast<QComboBox *>(editor))
            continue;
        QString problem;
        typedValue(i, editor, types, &problem);
        if (!problem.isEmpty()) {
            refuseInput(editor, QStringLiteral("saveRecordError"), tr("Čuvanje zapisa"),
                        tr("Zapis u tabeli %1 nije sačuvan.").arg(m_model->tableName()), problem);
            return;
        }
    }
    const QSqlTableModel::EditStrategy strategy = m_model->editStrategy();
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    const QVariant id = idOfRow(row);
    QString error;
    m_refused.clear();
    if (!m_mapper->submit()) {
        error = row < 0 ? tr("Nije odabran zapis") : m_model->lastError().text();
        qCritical().noquote() << tr("%1: Error saving record - %2").arg(objectName(), error);
    }
    if (!m_refused.isEmpty()) {
        // A value the model did not take: the rest is not written without it.
        error = m_refused;
        qCritical().noquote() << tr("%1: Error saving record - %2").arg(objectName(), error);
        m_model->revertAll();
    } else if (!m_model->submitAll()) {
        if (error.isEmpty())
            error = m_model->lastError().text();
        qCritical().noquote() << m_model->lastError().text();
    }
    // The database's reason, read before the strategy switch clears it.
    m_model->setEditStrategy(strategy);
    // submitAll reloads the model, which drops the mapper's row: without it
    // reload and a second save would act on nothing.
    if (row >= 0)
        m_mapper->setCurrentIndex(rowOfId(id, row));
    if (!error.isEmpty()) {
        showRefusal(QStringLiteral("saveRecordError"), tr("Čuvanje zapisa"),
                    tr("Zapis u tabeli %1 nije sačuvan.").arg(m_model->tableName()), error);
        return;
    }
    showOutcome(tr("Zapis je sačuvan."));
}

QHash<QString, QString> RecordEditForm::declaredTypes() const
{
    return m_delegate->declaredTypes(m_model);
}

QVariant RecordEditForm::typedValue(int column, QWidget *editor, const QHash<QString, QString> &types,
                                    QString *problem) const
{
    const QMetaProperty property = editor->metaObject()->userProperty();
    const QString text = property.isValid() ? property.read(editor).toString() : QString();
    const QString field = m_model->record().fieldName(column);
    return ColumnInput::readTyped(types.value(field), DisplayNames::fieldName(m_model->tableName(), field), text,
                                  problem);
}

void RecordEditForm::refuseInput(QWidget *editor, const QString &objectName, const QString &title,
                                 const QString &text, const QString &reason)
{
    qWarning().noquote() << this->objectName() << text << reason;
    showRefusal(objectName, title, text, reason);
    editor->setFocus();
}

QVariant RecordEditForm::insertedId(const QSqlRecord &record, int first) const
{
    if (m_model->fieldIndex(QStringLiteral("id")) != 0)
        return QVariant();
    // A table that keeps the ids it is given: the one typed.
    if (first == 0 && record.isGenerated(0))
        return record.value(0);
    // Otherwise the number the database gave the row, which the model's
    // reload does not change: it is kept per connection.
    const bool mysql = m_model->database().driver()->dbmsType() == QSqlDriver::MySqlServer;
    QSqlQuery query = sqlQuery(m_model->database());
    QVariant id;
    if (query.exec(mysql ? QStringLiteral("SELECT LAST_INSERT_ID()") : QStringLiteral("SELECT last_insert_rowid()"))
        && query.next())
        id = query.value(0);
    query.finish();
    return id.toLongLong() > 0 ? id : QVariant();
}

QVariant RecordEditForm::idOfRow(int row) const
{
    const int column = m_model->fieldIndex(QStringLiteral("id"));
    if (row < 0 || column < 0)
        return QVariant();
    return m_model->index(row, column).data(Qt::EditRole);
}

int RecordEditForm::rowOfId(const QVariant &id, int fallback) const
{
    const int column = m_model->fieldIndex(QStringLiteral("id"));
    if (id.isNull() || column < 0)
        return fallback;
    // The rows are read up to the record's, as far as the list had been
    // scrolled to show it.
    const int found = rowWithValue(m_model, column, id);
    return found < 0 ? fallback : found;
}
