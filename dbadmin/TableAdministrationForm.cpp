/*
 * Ties a record list, a record editor and companion tabs to one table's model. Setting the table
 * name swaps the held model, hands it to the list and the editor, drops the tabs whose companion
 * table is absent, and then loads the rows. After that, a row chosen in the list drives the editor
 * directly and the properties tab through its id. The model is held through AdminSql, so each hold
 * has to be matched by a release.
 */
#include "TableAdministrationForm.h"

#include "AdminRight.h"
#include "ui_TableAdministrationForm.h"

#include "AdminSql.h"
#include "Baza.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlRelationalTableModel>

TableAdministrationForm::TableAdministrationForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TableAdministrationForm)
{
    ui->setupUi(this);
    // These are weights, not widths: the second pane has twice the stretch factor of the first.
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setStretchFactor(1, 2);
    // Keeps model() from being null before a table is set. It is a child of this form, so it lives
    // on until the form goes, even after setTableName points m_model elsewhere.
    m_model = new QSqlRelationalTableModel(this, Baza::instance()->database());
    connect(ui->recordSelectForm, &RecordSelectForm::currentRowChanged, ui->recordEditForm, &RecordEditForm::setCurrentRow);
    connect(ui->recordSelectForm, &RecordSelectForm::currentRowChanged, this, &TableAdministrationForm::currentRowChanged);
    AdminRight::guard(this);
}

void TableAdministrationForm::setVisible(bool visible)
{
    QWidget::setVisible(AdminRight::visibleAllowed(this, visible));
}

TableAdministrationForm::~TableAdministrationForm()
{
    // Frees only the struct of pointers; the widgets are children of the form and go later, in
    // QWidget's destructor.
    delete ui;
    if (!m_tableName.isEmpty())
        AdminSql::releaseTableModel(m_tableName);
}

RecordSelectForm *TableAdministrationForm::recordSelectForm() const
{
    return ui->recordSelectForm;
}

RecordEditForm *TableAdministrationForm::recordEditForm() const
{
    return ui->recordEditForm;
}

RecordPropertiesAdministrationForm *TableAdministrationForm::recordPropertiesAdministrationForm() const
{
    return ui->recordPropertiesAdministrationForm;
}

TableGraphAdministrationForm *TableAdministrationForm::tableGraphAdministrationForm() const
{
    return ui->tableGraphAdministrationForm;
}

QTabWidget *TableAdministrationForm::tabWidget() const
{
    return ui->tabWidget;
}

QString TableAdministrationForm::tableName()
{
    return m_tableName;
}

void TableAdministrationForm::detectHistoryTable()
{
    const QString history = m_tableName + QStringLiteral("_history");
    // The page is -1 once setTableName has removed the tab; QTabWidget ignores that index.
    const int page = ui->tabWidget->indexOf(ui->historyTab);
    if (AdminSql::hasTable(history)) {
        qDebug().noquote() << tr("%1: Detected history table %2").arg(objectName(), history);
        ui->tabWidget->setTabEnabled(page, true);
    } else {
        ui->tabWidget->setTabEnabled(page, false);
    }
}

void TableAdministrationForm::detectGraphTable()
{
}

void TableAdministrationForm::setTableName(QString tableName)
{
    if (tableName != m_tableName) {
        if (!m_tableName.isEmpty())
            AdminSql::releaseTableModel(m_tableName);
        // The name is stored together with the hold: the destructor and the next change use it to
        // know which model to release.
        m_tableName = tableName;
        m_model = AdminSql::holdTableModel(tableName);
        ui->recordSelectForm->setModel(m_model);
        ui->recordEditForm->setModel(m_model);

        // Pages go by widget, not position, so a reduced tab set stays right.
        if (!AdminSql::hasTable(tableName + QStringLiteral("_translation")))
            removeTab(ui->tab);
        if (!AdminSql::hasTable(tableName + QStringLiteral("_history")))
            removeTab(ui->historyTab);
        if (AdminSql::hasTable(tableName + QStringLiteral("_graph")))
            ui->tableGraphAdministrationForm->setTableName(tableName);
        else
            removeTab(ui->graphTab);
        if (AdminSql::hasTable(tableName + QStringLiteral("_property")))
            ui->recordPropertiesAdministrationForm->setTableName(tableName);
        else
            removeTab(ui->propertyTab);

        // Selected after both forms have the model, so that the reset it causes reaches the list's
        // handlers.
        m_model->select();
        emit tableNameChanged(tableName);
    }
    // Also runs for an unchanged name. It can put back the texts of the form file, title included,
    // so the window title is set after it.
    ui->retranslateUi(this);
    // The window carries its table's name as the menu shows it.
    if (!m_tableName.isEmpty())
        setWindowTitle(Baza::instance()->trTableName(m_tableName));
}

// Only takes the page out of the tab bar; the page widget is not deleted, so the pointers in ui
// stay valid. A page already removed gives -1 and is skipped.
void TableAdministrationForm::removeTab(QWidget *page)
{
    const int index = ui->tabWidget->indexOf(page);
    if (index >= 0)
        ui->tabWidget->removeTab(index);
}

void TableAdministrationForm::currentRowChanged(QModelIndex index)
{
    const int idColumn = m_model ? m_model->fieldIndex(QStringLiteral("id")) : -1;
    if (!index.isValid() || idColumn < 0) {
        ui->recordPropertiesAdministrationForm->setRecordId(QString());
        return;
    }
    // The index may lie in any column: for a click at row 5, column 3, with id in column 0, the
    // cell read is row 5, column 0.
    const QString id = index.sibling(index.row(), idColumn).data(Qt::DisplayRole).toString();
    ui->recordPropertiesAdministrationForm->setRecordId(id);
}
