/*
 * Lists the document lines of one item, or of all items, within a period chosen by the user. The
 * constructor sets up the widgets, a paged model and today's dates; on_showHistory_clicked then
 * builds the SQL from the current limits and has the model read it. Picking an item only changes
 * m_itemId and the title, so on_itemSearch_clicked runs the same query afterwards. The view
 * addresses columns by number, which ties the constructor and the query to the order of the SELECT
 * list.
 */
#include "ItemHistoryForm.h"

#include "DecimalNumberDelegate.h"
#include "Item.h"
#include "ItemPicker.h"
#include "PagedQueryModel.h"
#include "PeriodCondition.h"
#include "SqlQuery.h"
#include "StoredTime.h"
#include "StoredTimeModel.h"
#include "TimeSource.h"
#include "ToolButtons.h"

#include <QDateTimeEdit>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSqlDriver>
#include <QSqlError>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QDateTimeEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    edit->setCurrentSection(QDateTimeEdit::DaySection);
    return edit;
}

QToolButton *historyButton(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    return ToolButtons::make(parent, name, text, icon, 32, Qt::ToolButtonTextUnderIcon);
}
} // namespace

// A home other than 0 limits the list to documents that have it as supplier or customer; with 0
// the documents of all parties are listed.
ItemHistoryForm::ItemHistoryForm(int home, QWidget *parent)
    : QWidget(parent)
    , m_home(home)
{
    setWindowTitle(tr("Kartica artikla"));
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ItemHistoryForm"));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(tr("Kartica artikla"), this);
    box->setObjectName(QStringLiteral("groupBox"));
    layout->addWidget(box);
    auto *row = new QHBoxLayout(box);
    row->addStretch();
    auto *middle = new QVBoxLayout;
    row->addLayout(middle);
    m_item = new QLabel(tr("Svi artikli"), box);
    m_item->setObjectName(QStringLiteral("item"));
    QFont bold = m_item->font();
    bold.setBold(true);
    m_item->setFont(bold);
    middle->addWidget(m_item);
    auto *dates = new QHBoxLayout;
    middle->addLayout(dates);
    auto *label = new QLabel(tr("[od - do)"), box);
    label->setObjectName(QStringLiteral("label"));
    dates->addWidget(label);
    m_dtStart = dateEdit(box, "dtStart");
    m_dtEnd = dateEdit(box, "dtEnd");
    dates->addWidget(m_dtStart);
    dates->addWidget(m_dtEnd);
    row->addWidget(historyButton(box, "itemSearch", tr("odaberi artikal"), ":/RES/Search.png"));
    row->addWidget(historyButton(box, "showHistory", tr("prikaži"), ":/RES/Details.png"));
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    layout->addWidget(m_table);
    // Connects the two on_..._clicked slots to the buttons named "itemSearch" and "showHistory",
    // so it must run after both exist under these names.
    QMetaObject::connectSlotsByName(this);

    // The default period is the whole current day: on 14 May it runs from 14 May 00:00 to 15 May
    // 00:00.
    const QDate today = TimeSource::now().date();
    m_dtStart->setDateTime(QDateTime(today, QTime(0, 0)));
    m_dtEnd->setDateTime(QDateTime(today.addDays(1), QTime(0, 0)));

    // The lines are read in pages (on_showHistory_clicked), in the order of
    // their documents' dates until a column is sorted.
    auto *model = new StoredTimeModel<PagedQueryModel>(this);
    model->setDefaultOrder(QStringLiteral("datum dokumenta"), Qt::AscendingOrder);
    model->setDateTimeColumns({QStringLiteral("datum dokumenta")});
    m_model = model;
    m_table->setModel(m_model);
    // The header shows the order the lines come in; a view that turns
    // sorting on sorts by its indicator's column at once, which would be the
    // document id: read backwards from the newest document to the period.
    m_table->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    auto *decimals = new DecimalNumberDelegate(this);
    // Columns count from 0 in the SELECT list of on_showHistory_clicked: 5 is the quantity and 6
    // the amount. A column added before them there shifts these numbers, and also the date at 1
    // and the stretched description at 3.
    m_table->setItemDelegateForColumn(5, decimals);
    m_table->setItemDelegateForColumn(6, decimals);
}

ItemHistoryForm::~ItemHistoryForm() = default;

// Id 0 stands for all items, and the name is then ignored. The list is not read again here; that
// is left to the caller.
void ItemHistoryForm::setItem(int itemId, const QString &name)
{
    m_itemId = itemId;
    m_item->setText(itemId ? name : tr("Svi artikli"));
}

void ItemHistoryForm::on_showHistory_clicked()
{
    // The date limits are prepared for the driver of the database the model reads from, so they
    // suit the statement it will run.
    const QSqlDriver *driver = m_model->database().driver();
    const QVariant minDate = StoredTime::bound(driver, m_dtStart->dateTime());
    const QVariant maxDate = StoredTime::bound(driver, m_dtEnd->dateTime());
    // Line discounts are stored as reductions: the amount is what was
    // charged after them. Each line is told by its own id, which the list
    // does not show. Only the limits given are in the statement.
    QString source = QStringLiteral(
        "SELECT d.id as id, d.issue_date as `datum dokumenta`, i.code as sifra, di.description as `artikal`,  "
        "d.description as `opis dokumenta`, di.quantity as `kolicina`,  (di.quantity * di.price - di.discount) as "
        "`iznos`, di.id as line_id FROM document_item di INNER JOIN document d ON d.id = di.document_id INNER "
        "JOIN item i ON i.id = di.item_id where di.quantity <> 0 AND d.status = 'ok'");
    // Conditions and their values are gathered side by side: a placeholder added to the text needs
    // its value in this list. The amount in the statement is per line, so 3 pieces at 10.00 with a
    // discount of 5.00 give 25.00.
    PagedRows::Bindings values;
    source += PeriodCondition::of(minDate, maxDate, &values, QStringLiteral(":minDate"), QStringLiteral(":maxDate"));
    if (m_home != 0) {
        // The parentheses keep the OR from undoing the period and status conditions before it. The
        // placeholder stands twice, but its value is added once, under its name.
        source += QStringLiteral(" AND (d.supplier_id = :home OR d.customer_id = :home)");
        values.append({QStringLiteral(":home"), m_home});
    }
    if (m_itemId) {
        source += QStringLiteral(" AND di.item_id = :item");
        values.append({QStringLiteral(":item"), m_itemId});
    }
    // One document can hold several lines, so the document id in the first column cannot tell rows
    // apart; line_id can. It stands last in the SELECT list, so the numbers of the shown columns
    // are not affected.
    m_model->setSource(source, {QStringLiteral("line_id")}, 1);
    // A failed read is only logged, with the database's own message; the user gets no box.
    if (!m_model->select(values))
        qWarning() << objectName() << "Greska ucitavanja kartice artikla" << m_model->lastError().text();
    m_table->resizeColumnsToContents();
    // Set after the select because the section must exist before its mode can be changed. The item
    // description takes the width the other columns leave.
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
}

// Leaving the picker without an item is also a choice: it clears the earlier item and goes back to
// all items. The list is read again in both cases, so it matches the title above it.
void ItemHistoryForm::on_itemSearch_clicked()
{
    const ItemPicker::Choice choice = ItemPicker::choose(styleSheet());
    if (choice.accepted && choice.item)
        setItem(choice.item->id(), choice.item->name());
    else
        setItem(0, QString());
    on_showHistory_clicked();
}
