#include "RecordSelectForm.h"
#include "ui_RecordSelectForm.h"

#include "AdminSql.h"
#include "Baza.h"
#include "NullSqlRelationalDelegate.h"
#include "PagedRelationalTableModel.h"
#include "SqlQuery.h"

#include <QDebug>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSqlError>
#include <QSqlRelationalTableModel>
#include <QStringList>

namespace {

// LIKE treats % and _ as wildcards; typed text is searched literally.
const QChar likeEscape = QLatin1Char('!');

QString likePattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == likeEscape)
            escaped.append(likeEscape);
        escaped.append(c);
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

RecordSelectForm::RecordSelectForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::RecordSelectForm)
{
    ui->setupUi(this);
    auto *delegate = new NullSqlRelationalDelegate(this);
    ui->table->setItemDelegate(delegate);
    // A cell edit the column cannot keep is written nowhere; the line under
    // the list says why until the data changes again.
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("refusal"));
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    ui->verticalLayout->addWidget(m_refusal);
    connect(delegate, &NullSqlRelationalDelegate::valueRefused, this, [this](const QModelIndex &, const QString &reason) {
        m_refusal->setText(reason);
        m_refusal->show();
    });
    setFilterField(QStringLiteral("name"));

    connect(ui->filter, &QLineEdit::textChanged, this, &RecordSelectForm::setFilter);
    connect(ui->filter, &QLineEdit::returnPressed, ui->filter, &QLineEdit::selectAll);
    connect(this, &RecordSelectForm::tableNameChanged, ui->table, &QTableView::resizeColumnsToContents);
    connect(this, &RecordSelectForm::tableNameChanged, this, &RecordSelectForm::setTableHeader);
    connect(this, &RecordSelectForm::tableNameChanged, ui->title, &QWidget::setWindowTitle);
    connect(this, &RecordSelectForm::filterFieldChanged, this, &RecordSelectForm::setTableHeader);
}

RecordSelectForm::~RecordSelectForm()
{
    delete ui->table->itemDelegate();
    delete ui;
}

QModelIndex RecordSelectForm::currentRow()
{
    return m_currentRow;
}

void RecordSelectForm::setCurrentRow(QModelIndex currentRow)
{
    if (currentRow == m_currentRow)
        return;
    m_currentRow = currentRow;
    ui->table->setCurrentIndex(currentRow);
    emit currentRowChanged(currentRow);
}

void RecordSelectForm::setTableHeader()
{
    if (!m_model)
        return;
    const int columns = m_model->columnCount();
    for (int i = 0; i < columns; ++i)
        ui->table->hideColumn(i);
    // Columns of the table itself: a relation's display field named like
    // the filter field is not the filter field.
    for (const QString &field : {QStringLiteral("id"), m_filterField}) {
        const int column = AdminSql::columnIndex(m_model->tableName(), field);
        if (column >= 0)
            ui->table->showColumn(column);
    }
    // Emptying a filled line sets the (empty) filter again through textChanged.
    ui->filter->clear();
}

void RecordSelectForm::forgetCurrentRow()
{
    if (!m_currentRow.isValid())
        return;
    m_currentRow = QModelIndex();
    emit currentRowChanged(m_currentRow);
}

QSqlRelationalTableModel *RecordSelectForm::model()
{
    return m_model;
}

void RecordSelectForm::setModel(QSqlRelationalTableModel *model)
{
    disconnect(m_resetConnection);
    disconnect(m_changeConnection);
    m_model = model;
    ui->table->setModel(model);
    m_refusal->hide();
    // A reload empties the view's current row without a word; say so, or a
    // click on the row that held the same position would look like no change.
    if (model) {
        m_resetConnection = connect(model, &QAbstractItemModel::modelReset, this, [this] {
            m_refusal->hide();
            forgetCurrentRow();
        });
        m_changeConnection = connect(model, &QAbstractItemModel::dataChanged, m_refusal, &QWidget::hide);
    }
    QItemSelectionModel *selection = ui->table->selectionModel();
    if (selection) {
        connect(ui->filter, &QLineEdit::textChanged, selection, &QItemSelectionModel::clearSelection);
        connect(selection, &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) { setCurrentRow(current); });
    }
    m_tableName = model ? model->tableName() : QString();
    setTableHeader();
}

QString RecordSelectForm::tableName()
{
    return m_tableName;
}

void RecordSelectForm::setTableName(QString tableName)
{
    if (tableName == m_tableName)
        return;
    QSqlRelationalTableModel *model = AdminSql::tableModel(tableName);
    setModel(model);
    if (!model->select()) {
        qCritical().noquote() << objectName() << "Greska izbora tabele" << tableName;
        return;
    }
    m_tableName = tableName;
    emit tableNameChanged(tableName);
}

QString RecordSelectForm::filter()
{
    return m_filter;
}

void RecordSelectForm::setFilter(QString filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    applyFilter();
    emit filterChanged(filter);
}

QString RecordSelectForm::filterField()
{
    return m_filterField;
}

void RecordSelectForm::setFilterField(QString filterField)
{
    if (filterField == m_filterField)
        return;
    m_filterField = filterField;
    emit filterFieldChanged(filterField);
}

// The typed text never becomes SQL text: it is matched by a bound query and
// the shared model is narrowed to the ids found.
void RecordSelectForm::applyFilter()
{
    if (!m_model)
        return;
    const QString table = m_model->tableName();
    if (!AdminSql::hasColumn(table, m_filterField)) {
        qWarning().noquote() << objectName() << "filter field" << m_filterField << "not in table" << table;
        m_model->setFilter(AdminSql::noRows());
        return;
    }
    const QString field = AdminSql::qualified(table, m_filterField);
    auto *paged = dynamic_cast<PagedRelationalTableModel *>(m_model);
    const int column = AdminSql::columnIndex(table, m_filterField);
    // A relation column shows the related row's name: its own value is
    // matched through the ids below.
    const bool own = paged && column >= 0 && !m_model->relation(column).isValid();
    if (paged)
        paged->setPagedCondition(QString(), {});
    if (m_filter.isEmpty()) {
        // The same rows as an empty LIKE pattern: every row with a value.
        m_model->setFilter(field + QStringLiteral(" IS NOT NULL"));
        return;
    }
    if (own) {
        // Matched by the query over every row, a page at a time, the typed
        // text bound as a value.
        const QString name = m_model->record().fieldName(column);
        paged->setPagedCondition(QStringLiteral("paged.%1 LIKE :filterText ESCAPE '%2'")
                                     .arg(AdminSql::field(name), QString(likeEscape)),
                                 {{QStringLiteral(":filterText"), likePattern(m_filter)}});
        m_model->setFilter(field + QStringLiteral(" IS NOT NULL"));
        return;
    }
    if (!AdminSql::hasColumn(table, QStringLiteral("id"))) {
        qWarning().noquote() << objectName() << "table" << table << "has no id to filter by";
        m_model->setFilter(AdminSql::noRows());
        return;
    }
    bool ok = false;
    const QString ids = matchingIds(m_filter, &ok);
    if (!ok || ids.isEmpty()) {
        m_model->setFilter(AdminSql::noRows());
        return;
    }
    m_model->setFilter(AdminSql::qualified(table, QStringLiteral("id")) + QStringLiteral(" IN (") + ids + QLatin1Char(')'));
}

QString RecordSelectForm::matchingIds(const QString &text, bool *ok) const
{
    const QString table = m_model->tableName();
    QSqlQuery query = sqlQuery();
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIKE ? ESCAPE '%4'")
                            .arg(AdminSql::field(QStringLiteral("id")), AdminSql::table(table),
                                 AdminSql::field(m_filterField), QString(likeEscape));
    if (!query.prepare(sql)) {
        qCritical().noquote() << objectName() << "filter" << query.lastError().text();
        *ok = false;
        return QString();
    }
    query.addBindValue(likePattern(text));
    if (!execQuery(query)) {
        qCritical().noquote() << objectName() << "filter" << query.lastError().text();
        *ok = false;
        return QString();
    }
    QStringList ids;
    while (query.next()) {
        bool number = false;
        const qlonglong id = query.value(0).toLongLong(&number);
        if (number)
            ids.append(QString::number(id));
    }
    *ok = true;
    return ids.join(QLatin1Char(','));
}
