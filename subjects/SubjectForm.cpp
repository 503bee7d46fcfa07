#include "SubjectForm.h"
#include "ui_SubjectForm.h"

#include "WholeResult.h"

#include <QSqlTableModel>

namespace {

QString propertiesOf(int subjectId)
{
    return QStringLiteral("`table` = 'subject' and `key` = %1").arg(subjectId);
}

} // namespace

SubjectForm::SubjectForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SubjectForm)
    , m_subjects(new WholeResult<QSqlTableModel>(this))
    , m_properties(new WholeResult<QSqlTableModel>(this))
{
    ui->setupUi(this);
    connect(ui->subjects, &QListView::clicked, this, &SubjectForm::subjectSelected);

    // Manual submission that nothing triggers: even a cell edited some other
    // way never reaches the table.
    m_properties->setEditStrategy(QSqlTableModel::OnManualSubmit);
    m_properties->setTable(QStringLiteral("property"));
    m_properties->setFilter(propertiesOf(0));
    ui->properties->setModel(m_properties);
    for (const char *hidden : {"id", "table", "key"})
        ui->properties->hideColumn(m_properties->fieldIndex(QLatin1String(hidden)));
    m_properties->select();

    m_subjects->setEditStrategy(QSqlTableModel::OnManualSubmit);
    m_subjects->setTable(QStringLiteral("subject"));
    ui->subjects->setModel(m_subjects);
    ui->subjects->setModelColumn(m_subjects->fieldIndex(QStringLiteral("name")));
    m_subjects->select();
}

SubjectForm::~SubjectForm()
{
    delete ui;
}

void SubjectForm::subjectSelected(QModelIndex index)
{
    const QModelIndex idIndex = index.sibling(index.row(), m_subjects->fieldIndex(QStringLiteral("id")));
    // The id goes into the filter as a number, never as the cell's text.
    bool ok = false;
    const int id = idIndex.data().toString().toInt(&ok);
    m_properties->setFilter(propertiesOf(ok ? id : 0));
}
