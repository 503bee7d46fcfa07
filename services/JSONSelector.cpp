/*
 * Lets the user pick rows of a JSON table and collects the matching array elements in selected.
 * The constructor builds the widgets, and setModel must follow to put a sorting and filtering
 * proxy between the model and the view. Typing in the filter line updates the proxy, selecting
 * rows updates the sum beside the buttons, and OK maps the chosen rows back to the source model.
 * Until setModel has run, the filter and summary slots return without doing anything.
 */
#include "JSONSelector.h"

#include "JSONArrayTableModel.h"
#include "Object.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QDebug>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace {

// The filter line's options are enums of its own declaration; read their
// number whether or not the variant knows how to convert them.
int enumValue(const QObject *object, const char *name, int fallback)
{
    const int index = object->metaObject()->indexOfProperty(name);
    // A property that is missing, or whose type the meta-type system does not know, cannot be read
    // into a variant and gives the fallback. filterChanged relies on this to notice that it must
    // look for the syntax elsewhere.
    if (index < 0 || object->metaObject()->property(index).userType() == QMetaType::UnknownType)
        return fallback;
    const QVariant value = object->property(name);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const int number = value.toInt(&ok);
    if (ok)
        return number;
    // A registered enum may lack a conversion to int. Its variant then holds the enum's own bytes,
    // which are read directly, but only when they are as large as an int.
    if (QMetaType::sizeOf(value.userType()) == int(sizeof(int)))
        return *static_cast<const int *>(value.constData());
    return fallback;
}

} // namespace

JSONSelector::JSONSelector(QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("JSONSelector"));
    setWindowTitle(tr("Dialog"));
    resize(1041, 671);

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    m_filter = createFilterEdit();
    m_filter->setObjectName(QStringLiteral("filter"));
    m_verticalLayout->addWidget(m_filter);

    m_tableView = new QTableView(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setSelectionMode(QAbstractItemView::MultiSelection);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setIconSize(QSize(32, 32));
    m_tableView->setTextElideMode(Qt::ElideNone);
    m_tableView->setWordWrap(true);
    m_tableView->verticalHeader()->setMinimumSectionSize(60);
    m_tableView->verticalHeader()->setDefaultSectionSize(60);
    m_verticalLayout->addWidget(m_tableView);

    m_horizontalLayout = new QHBoxLayout();
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch of 100 against 0 gives the spare width to the summary and keeps the buttons at
    // their own size.
    m_horizontalLayout->addWidget(m_summary, 100);
    m_buttonBox = new QDialogButtonBox(this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_horizontalLayout->addWidget(m_buttonBox, 0);
    m_verticalLayout->addLayout(m_horizontalLayout);

    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &JSONSelector::on_buttonBox_accepted);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &JSONSelector::on_buttonBox_rejected);
}

JSONSelector::~JSONSelector() = default;

// The filter line with its case and syntax menu lives with the widgets, a
// library built after this one; it is taken from the class registry when
// registered there, else a plain line edit filters fixed text.
QLineEdit *JSONSelector::createFilterEdit()
{
    if (const QMetaObject *meta = Object::metaObjectOfClass(QStringLiteral("FilterLineEdit"))) {
        // newInstance finds only constructors marked Q_INVOKABLE, here one taking a QWidget
        // pointer, and returns null when none fits.
        QObject *created = meta->newInstance(Q_ARG(QWidget *, this));
        if (auto *edit = qobject_cast<QLineEdit *>(created)) {
            // The class is known only at run time, so its signal is looked up by text and
            // connected with the string form. Without that signal, changes of the text alone
            // trigger the filter.
            if (edit->metaObject()->indexOfSignal("filterChanged()") >= 0)
                connect(edit, SIGNAL(filterChanged()), this, SLOT(filterChanged()));
            else
                connect(edit, &QLineEdit::textChanged, this, &JSONSelector::filterChanged);
            return edit;
        }
        // Reached with null or with an object that is no line edit; deleting null does nothing.
        delete created;
        qWarning() << objectName() << "FilterLineEdit could not be created, using a plain line edit";
    }
    auto *edit = new QLineEdit(this);
    connect(edit, &QLineEdit::textChanged, this, &JSONSelector::filterChanged);
    return edit;
}

void JSONSelector::setModel(QAbstractItemModel *model)
{
    // The typed pointer is needed for at() when the dialog is accepted. Another kind of model is
    // still shown, but OK then collects nothing from it.
    m_model = qobject_cast<JSONArrayTableModel *>(model);
    if (!m_model)
        qCritical() << objectName() << "setModel needs a JSONArrayTableModel";
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(model);
    m_tableView->setModel(m_proxy);
    m_tableView->horizontalHeader()->setMaximumWidth(1000);

    // The array may be replaced after the dialog is set up, and a reset then fits the view to the
    // new content.
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &JSONSelector::resizeToContents);
    // The view gets a new selection model with each setModel, so this connection has to come after
    // the proxy was set on the view; made earlier, it would miss the selections.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &, const QItemSelection &) { updateSummary(); });

    m_tableView->resizeColumnsToContents();
    m_tableView->resizeRowsToContents();
}

int JSONSelector::selectionMode() const
{
    return m_tableView->selectionMode();
}

void JSONSelector::setSelectionMode(int mode)
{
    if (mode == int(m_tableView->selectionMode()))
        return;
    m_tableView->setSelectionMode(QAbstractItemView::SelectionMode(mode));
    emit selectionModeChanged(mode);
}

void JSONSelector::resizeToContents()
{
    // This mode lasts: the header keeps fitting its columns by itself and the user can no longer
    // drag them. Row heights are fitted once per call, which is why a new filter or a model reset
    // comes back here.
    m_tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tableView->setTextElideMode(Qt::ElideMiddle);
    m_tableView->resizeRowsToContents();
}

void JSONSelector::filterChanged()
{
    if (!m_proxy)
        return;
    m_proxy->setFilterKeyColumn(filterColumn);
    // A plain line edit has neither property: fixed text, any case.
    const auto cs = Qt::CaseSensitivity(enumValue(m_filter, "caseSensitivity", Qt::CaseInsensitive));
    // Minus one stands for "not readable", as 0 is a valid syntax (QRegExp::RegExp) and could not
    // serve as the mark.
    int syntax = enumValue(m_filter, "patternSyntax", -1);
    if (syntax < 0) {
        // The syntax type may not be known to the meta-type system; the
        // checked entry of the edit's syntax menu carries it as data.
        const auto groups = m_filter->findChildren<QActionGroup *>();
        // The first group with a checked entry that carries data decides; if there is none, syntax
        // stays negative and the text is matched literally.
        for (const QActionGroup *group : groups) {
            if (group->checkedAction() && group->checkedAction()->data().isValid()) {
                syntax = group->checkedAction()->data().toInt();
                break;
            }
        }
    }
    const auto ps = QRegExp::PatternSyntax(syntax < 0 ? int(QRegExp::FixedString) : syntax);
    m_proxy->setFilterRegExp(QRegExp(m_filter->text(), cs, ps));
    resizeToContents();
}

void JSONSelector::updateSummary()
{
    if (!m_proxy)
        return;
    // The sum is taken over the last column, whichever member that is, with one index for each
    // fully selected row. Rows showing 12.50 and 7.25 give 19.75, and an empty selection gives
    // 0.00.
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows(m_proxy->columnCount() - 1);
    double sum = 0.0;
    for (const QModelIndex &index : rows) {
        const QVariant value = m_proxy->data(index, Qt::DisplayRole);
        bool ok = false;
        sum += value.toDouble(&ok);
        qDebug() << "Selected indexes " << index;
        // One value that is not a number, an empty cell included, blanks the whole summary, so a
        // partial sum is never shown.
        if (!ok) {
            qDebug() << "Error converting " << value;
            m_summary->setText(QString());
            return;
        }
        qDebug() << "End selection";
    }
    m_summary->setText(QStringLiteral("Ukupno odabrano: ") + QString::number(sum, 'f', 2));
}

void JSONSelector::on_buttonBox_accepted()
{
    if (m_proxy && m_model) {
        const QModelIndexList rows = m_tableView->selectionModel()->selectedRows(0);
        for (const QModelIndex &index : rows) {
            // View rows differ from array rows once the proxy sorts or filters. If the filter
            // hides the first two elements, view row 0 is source row 2, and that is the row to ask
            // the model for.
            const QModelIndex source = m_proxy->mapToSource(index);
            if (source.row() >= 0)
                selected.append(m_model->at(source.row()));
        }
    }
    // With nothing collected the dialog stays open, so the user can still choose a row or cancel.
    if (!selected.isEmpty()) {
        accept();
        return;
    }
    qCritical() << "Odaberite jedan zapis";
}

void JSONSelector::on_buttonBox_rejected()
{
    reject();
}

void JSONSelector::on_toolButton_clicked()
{
    // Fits the columns once to their present content and leaves the header's resize mode alone,
    // unlike resizeToContents.
    m_tableView->resizeColumnsToContents();
}

void JSONSelector::on_toolButton_2_clicked()
{
    m_tableView->resizeRowsToContents();
}
