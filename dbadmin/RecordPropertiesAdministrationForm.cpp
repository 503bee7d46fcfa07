/*
 * Shows and edits the name and value pairs attached to one record of a table, kept in a companion
 * table. setTableName must come first: it builds the model behind the view, and setRecordId does
 * nothing until a table is accepted. setRecordId then narrows the model to the pairs whose
 * reference column holds the id, and the button slots work on that filtered model.
 */
#include "RecordPropertiesAdministrationForm.h"
#include "ui_RecordPropertiesAdministrationForm.h"

#include "AdminSql.h"
#include "Baza.h"
#include "WidgetKitResources.h"
#include "WholeResult.h"

#include <QDebug>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>

namespace {

// Record ids are numbers; anything else selects nothing.
bool parseId(const QString &text, qlonglong *id)
{
    // Outer blanks are trimmed, so " 42 " gives 42; empty text or "4a" fails and leaves 0 in *id.
    bool ok = false;
    *id = text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

RecordPropertiesAdministrationForm::RecordPropertiesAdministrationForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::RecordPropertiesAdministrationForm)
{
    // The button icons come from the widget kit's resources.
    WidgetKitResources::ensure();
    ui->setupUi(this);
}

RecordPropertiesAdministrationForm::~RecordPropertiesAdministrationForm()
{
    delete ui;
}

QString RecordPropertiesAdministrationForm::tableName()
{
    return m_tableName;
}

QString RecordPropertiesAdministrationForm::recordId()
{
    return m_recordId;
}

void RecordPropertiesAdministrationForm::setTableHeader()
{
    if (!m_model)
        return;
    const int columns = m_model->columnCount();
    // Hiding everything first keeps the column that refers to the record out of sight; a listed
    // field the table lacks gives -1 below and is skipped.
    for (int i = 0; i < columns; ++i)
        ui->table->hideColumn(i);
    for (const char *field : {"id", "name", "value"}) {
        const int column = m_model->fieldIndex(QLatin1String(field));
        if (column >= 0)
            ui->table->showColumn(column);
    }
    ui->table->horizontalHeader()->setStretchLastSection(true);
}

void RecordPropertiesAdministrationForm::setTableName(QString tableName)
{
    qWarning().noquote() << "set tbl" << tableName;
    if (tableName == m_tableName)
        return;
    // For a table named article the pairs live in article_property; the form is disabled when that
    // table does not exist.
    const QString companion = tableName + QStringLiteral("_property");
    if (!AdminSql::hasTable(companion)) {
        setEnabled(false);
        qWarning().noquote() << tr("%1: table `%2` not found").arg(objectName(), companion);
        return;
    }
    m_tableName = tableName;
    setEnabled(true);
    m_model = new WholeResult<QSqlTableModel>(this, Baza::instance()->database());
    m_model->setTable(companion);
    ui->table->setModel(m_model);
    // The view must have the model by now, since its columns are what gets hidden.
    setTableHeader();
    setRecordId(QString());
    emit tableNameChanged(tableName);
}

void RecordPropertiesAdministrationForm::setRecordId(QString recordId)
{
    if (m_tableName.isEmpty() || !m_model)
        return;
    if (recordId == m_recordId)
        return;
    m_recordId = recordId;
    qlonglong id = 0;
    const QString column = referenceColumn();
    // With table article and id 42 the filter compares article_id, quoted by the driver, with 42.
    // The number is written from the parsed value, not from the text given.
    if (parseId(recordId, &id) && AdminSql::hasColumn(m_model->tableName(), column))
        m_model->setFilter(AdminSql::field(column) + QStringLiteral(" = ") + QString::number(id));
    else
        m_model->setFilter(AdminSql::noRows());
    // setFilter runs the query again only on a model already selected, so the first filter needs
    // this call.
    m_model->select();
    emit recordIdChanged(recordId);
}

QString RecordPropertiesAdministrationForm::referenceColumn() const
{
    return m_tableName + QStringLiteral("_id");
}

void RecordPropertiesAdministrationForm::on_refresh_clicked()
{
    if (!m_model)
        return;
    // Pending edits are dropped before the table is read again.
    m_model->revertAll();
    m_model->select();
}

void RecordPropertiesAdministrationForm::on_insert_clicked()
{
    if (!m_model)
        return;
    qlonglong id = 0;
    if (!parseId(m_recordId, &id)) {
        // A pair without its row would be an orphan no screen shows again.
        qWarning().noquote() << objectName() << "no record chosen for a new property of" << m_tableName;
        return;
    }
    QSqlRecord record = m_model->record();
    // Ties the pair to the record shown, so it passes the filter on the next read.
    record.setValue(referenceColumn(), id);
    record.setNull(QStringLiteral("id"));
    // An empty name, not NULL: the pair is there to be named in the view.
    record.setValue(QStringLiteral("name"), QLatin1String(""));
    record.setValue(QStringLiteral("value"), QStringLiteral("?"));
    if (!m_model->insertRecord(-1, record))
        qWarning().noquote() << m_model->query().lastQuery() << m_model->lastError().text();
    if (!m_model->submitAll())
        qWarning().noquote() << m_model->query().lastQuery() << m_model->lastError().text();
    if (!m_model->select())
        qWarning().noquote() << m_model->query().lastQuery() << m_model->lastError().text();
}

void RecordPropertiesAdministrationForm::on_remove_clicked()
{
    if (!m_model)
        return;
    // With no current row the index gives -1, which removeRow refuses.
    m_model->removeRow(ui->table->currentIndex().row());
    m_model->submitAll();
}

void RecordPropertiesAdministrationForm::on_save_clicked()
{
    if (!m_model)
        return;
    // Edits are submitted before select, which reverts whatever is still pending.
    m_model->submitAll();
    m_model->select();
}
