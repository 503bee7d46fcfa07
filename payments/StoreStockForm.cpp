/*
 * Builds a window with the stock of one store per item and the value of that stock in total. The
 * constructor lays out the widgets and then calls fill, which runs two statements one after the
 * other. Both are put together from the same document filter and the same movement expression, so
 * the table and the total rest on the same items. The first statement that fails ends the filling,
 * and its error text takes the place of the total.
 */
#include "StoreStockForm.h"

#include "Baza.h"
#include "DecimalNumberDelegate.h"
#include "PaymentsResources.h"
#include "SqlQuery.h"
#include "WholeResult.h"

#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// In minus out per item of the store, from completed documents; only items
// that came in at least once. CASE rather than MySQL's IF() so that the
// statement runs on SQLite too. Item groups are rows of `item` (type 0)
// since the group table was folded into it; an id naming no group gives
// no group name rather than the name of some item.
const char *const stockOfStore
    = "FROM `document` d INNER JOIN `document_item` di ON  d.id = di.document_id INNER JOIN item i ON i.id = "
      "di.item_id LEFT JOIN item ig ON ig.id = i.collection_id AND ig.type_id = 0 WHERE d.status = 'ok' "
      "GROUP BY ig.name, i.id, i.name, i.price HAVING sum(CASE WHEN customer_id = :pHome THEN 1 ELSE 0 END) > 0";

// Signed quantity of a document line as the store sees it. With quantity 5, the store as customer
// gives 5 - 0 = 5, as supplier 0 - 5 = -5, and on both sides 5 - 5 = 0.
const char *const movement = "(CASE WHEN customer_id = :pHome THEN quantity ELSE 0 END - "
                             "CASE WHEN supplier_id = :pHome THEN quantity ELSE 0 END)";

// The single arg call fills both places of %1. The order of the columns is fixed: fill addresses
// them by number, 0 group, 1 name, 2 price, 3 quantity, 4 value.
QString listStatement()
{
    return QStringLiteral("SELECT ig.name as vrsta, i.name as naziv, i.price as cijena, sum(%1) as kolicina, "
                          "sum(i.price * %1) as ukupno ")
               .arg(QLatin1String(movement))
        + QLatin1String(stockOfStore);
}

// Wraps the value per item in an outer sum. The grouping and its HAVING stay inside, so an item
// that never came in is left out here as it is in the list. MySQL demands the alias t for the
// derived table.
QString totalStatement()
{
    return QStringLiteral(" SELECT SUM(ukupno) as ukupno from ( SELECT sum(i.price * %1) as ukupno ")
               .arg(QLatin1String(movement))
        + QLatin1String(stockOfStore) + QStringLiteral(") t");
}

} // namespace

StoreStockForm::StoreStockForm(int homeId, QWidget *parent)
    : QWidget(parent)
{
    PaymentsResources::ensure();
    setObjectName(QStringLiteral("StoreStockForm"));
    setWindowTitle(QStringLiteral("Stanje artikala"));
    resize(929, 612);

    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    outer->addWidget(group);
    auto *column = new QVBoxLayout(group);
    column->setObjectName(QStringLiteral("verticalLayout"));
    auto *top3 = new QHBoxLayout;
    top3->setObjectName(QStringLiteral("horizontalLayout_3"));
    auto *top4 = new QHBoxLayout;
    top4->setObjectName(QStringLiteral("horizontalLayout_4"));
    column->addLayout(top3);
    column->addLayout(top4);
    m_table = new QTableView(group);
    m_table->setObjectName(QStringLiteral("tableView"));
    column->addWidget(m_table);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *reloadButton = new QPushButton(QIcon(QStringLiteral(":/RES/revert.png")), QStringLiteral("osvježi"), group);
    reloadButton->setObjectName(QStringLiteral("reload"));
    reloadButton->setIconSize(QSize(48, 48));
    auto *print = new QPushButton(QIcon(QStringLiteral(":/RES/printer.png")), QStringLiteral("Odštampaj"), group);
    print->setObjectName(QStringLiteral("pushButton"));
    print->setIconSize(QSize(48, 48));
    auto *caption = new QLabel(QStringLiteral("ukupno vrijednost robe:"), group);
    caption->setObjectName(QStringLiteral("label_2"));
    // Stands until fill puts the value or the error word there.
    m_total = new QLabel(QStringLiteral("?????"), group);
    m_total->setObjectName(QStringLiteral("ukupno"));
    QFont bold = m_total->font();
    bold.setWeight(75);
    m_total->setFont(bold);
    bottom->addWidget(reloadButton);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(print);
    bottom->addWidget(caption);
    bottom->addWidget(m_total);
    column->addLayout(bottom);

    connect(reloadButton, &QPushButton::clicked, this, &StoreStockForm::reload);
    // Finds on_pushButton_clicked through the object name "pushButton", so the button must exist
    // and carry that name before this call. The reload slot does not follow the naming pattern and
    // is connected by hand above.
    QMetaObject::connectSlotsByName(this);
    // Its openers keep no reference to it.
    setAttribute(Qt::WA_DeleteOnClose);
    fill(homeId);
}

StoreStockForm::~StoreStockForm() = default;

void StoreStockForm::reload()
{
}

void StoreStockForm::on_pushButton_clicked()
{
}

// Leaves the failure in three places: lastError for the caller, the log, and the total label,
// whose tooltip carries the database's own text.
void StoreStockForm::fail(const QString &error)
{
    m_lastError = error;
    qCritical() << objectName() << "Greska ucitavanja stanja artikala:" << error;
    // A failed statement is no stock of zero value.
    m_total->setText(QStringLiteral("greška"));
    m_total->setToolTip(error);
}

// The list comes first and the total second; after a failed list the total is not asked for.
void StoreStockForm::fill(int homeId)
{
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery list = sqlQuery(db);
    list.prepare(listStatement());
    list.bindValue(QStringLiteral(":pHome"), homeId);
    const bool listed = execQuery(list);

    auto *model = new WholeResult<QSqlQueryModel>(this);
    // QSqlQueryModel cannot sort by itself, so the proxy does it when a header is clicked.
    auto *proxy = new QSortFilterProxyModel(this);
    proxy->setSourceModel(model);
    m_table->setModel(proxy);
    if (!listed) {
        // No columns to lay out: the header has no sections.
        fail(list.lastError().text());
        return;
    }
    // Takes over the query already executed above. From here the header has its five sections,
    // which the column settings below need.
    model->setQuery(list);
    proxy->sort(0, Qt::DescendingOrder);
    m_table->setSortingEnabled(true);
    // Enabling sorting sorts at once by whatever the header indicates, so the wanted order, group
    // name descending, is set after it.
    m_table->sortByColumn(0, Qt::DescendingOrder);
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto *decimals = new DecimalNumberDelegate(this);
    decimals->setDecimalPlaces(2);
    // Price, quantity and value.
    for (int c : {2, 3, 4})
        m_table->setItemDelegateForColumn(c, decimals);

    QSqlQuery total = sqlQuery(db);
    total.prepare(totalStatement());
    total.bindValue(QStringLiteral(":pHome"), homeId);
    if (!execQuery(total)) {
        fail(total.lastError().text());
        return;
    }
    // No row of the store at all sums to NULL: nothing there, worth 0.
    const double value = total.next() ? total.value(QStringLiteral("ukupno")).toDouble() : 0.0;
    // Two decimals in fixed notation: 1234.5 shows as 1234.50.
    m_total->setText(QString::number(value, 'f', 2) + QStringLiteral("  "));
}
