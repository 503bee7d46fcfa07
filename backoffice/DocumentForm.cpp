#include "DocumentForm.h"

#include "StoredTimeModel.h"
#include "ModelRowSearch.h"
#include "PagedRelationalTableModel.h"

#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRelationalDelegate>
#include <QSqlRelationalTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
template<typename W>
W *named(QWidget *parent, const char *name)
{
    auto *widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The subjects are read in pages: a combo box reads on to the one it shows.
class PagedRelationDelegate : public QSqlRelationalDelegate
{
public:
    using QSqlRelationalDelegate::QSqlRelationalDelegate;

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QVariant shown = index.data(Qt::DisplayRole);
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (combo && !shown.isNull())
            rowWithValue(combo->model(), combo->modelColumn(), shown, Qt::DisplayRole);
        QSqlRelationalDelegate::setEditorData(editor, index);
    }
};
} // namespace

DocumentForm::DocumentForm(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DocumentForm"));
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(named<QTableView>(this, "tableView"));
    auto *steps = new QHBoxLayout;
    auto *previous = named<QPushButton>(this, "previous");
    previous->setText(tr("previous"));
    auto *next = named<QPushButton>(this, "next");
    next->setText(tr("next"));
    steps->addWidget(previous);
    steps->addWidget(next);
    layout->addLayout(steps);
    auto *layoutWidget = named<QWidget>(this, "layoutWidget");
    auto *form = new QFormLayout(layoutWidget);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setContentsMargins(0, 0, 0, 0);
    auto *id = named<QLineEdit>(layoutWidget, "id");
    id->setReadOnly(true);
    auto *type = named<QLineEdit>(layoutWidget, "type");
    auto *supplier = named<QComboBox>(layoutWidget, "supplier_id");
    auto *customer = named<QComboBox>(layoutWidget, "customer_id");
    customer->setEditable(true);
    auto *issueDate = named<QDateTimeEdit>(layoutWidget, "issue_date");
    form->addRow(new QLabel(tr("id")), id);
    form->addRow(new QLabel(tr("vrsta")), type);
    form->addRow(new QLabel(tr("dobavljač")), supplier);
    form->addRow(new QLabel(tr("kupac")), customer);
    form->addRow(new QLabel(tr("datum izdavanja")), issueDate);
    layout->addWidget(layoutWidget);
    auto *print = named<QPushButton>(this, "print");
    print->setText(tr("print"));
    layout->addWidget(print);
    QMetaObject::connectSlotsByName(this);

    // Its issue date is shown and edited as local time.
    // Its documents are read in pages, as the list or the buttons reach them.
    m_model = new StoredTimeModel<PagedRelationalTableModel>(this);
    m_model->setTable(QStringLiteral("document"));
    const int customerColumn = m_model->fieldIndex(QStringLiteral("customer_id"));
    const int supplierColumn = m_model->fieldIndex(QStringLiteral("supplier_id"));
    const QSqlRelation subject(QStringLiteral("subject"), QStringLiteral("id"), QStringLiteral("name"));
    if (customerColumn >= 0)
        m_model->setRelation(customerColumn, subject);
    if (supplierColumn >= 0)
        m_model->setRelation(supplierColumn, subject);
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    m_model->select();

    const auto showNames = [this](QComboBox *combo, int column) {
        if (column < 0)
            return;
        QSqlTableModel *relation = m_model->relationModel(column);
        const int name = relation->fieldIndex(QStringLiteral("name"));
        relation->sort(name, Qt::AscendingOrder);
        combo->setModel(relation);
        combo->setModelColumn(name);
    };
    showNames(customer, customerColumn);
    showNames(supplier, supplierColumn);

    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setModel(m_model);
    m_mapper->setItemDelegate(new PagedRelationDelegate(this));
    m_mapper->addMapping(id, m_model->fieldIndex(QStringLiteral("id")));
    m_mapper->addMapping(type, m_model->fieldIndex(QStringLiteral("type")));
    m_mapper->addMapping(customer, customerColumn);
    m_mapper->addMapping(supplier, supplierColumn);
    m_mapper->addMapping(issueDate, m_model->fieldIndex(QStringLiteral("issue_date")));
    m_mapper->toFirst();
    connect(previous, &QPushButton::clicked, m_mapper, &QDataWidgetMapper::toPrevious);
    connect(next, &QPushButton::clicked, this, [this] {
        // The next document may not be read yet: its page is read first.
        if (m_mapper->currentIndex() >= m_model->rowCount() - 1 && m_model->canFetchMore())
            m_model->fetchMore();
        m_mapper->toNext();
    });
}

DocumentForm::~DocumentForm() = default;

void DocumentForm::on_print_clicked()
{
}
