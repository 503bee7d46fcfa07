/*
 * Shows what a store sold in a chosen period and checks it against the fiscal device. Most
 * controls end in on_filter_clicked, which takes the period from the current tab, prepares three
 * statements for it, loads only the visible list and refreshes the totals. The payment total stays
 * in a member that the X and Z handlers compare with the device's sum, so the report buttons first
 * select the newest fiscal day. The printed review runs the same statements again with the values
 * bound by that refresh.
 */
#include "SalesForShiftForm.h"

#include "AmountText.h"
#include "CashFlowModel.h"
#include "DateTimeRangeToolButton.h"
#include "DecimalNumberDelegate.h"
#include "DisplayNames.h"
#include "DocumentSearchForm.h"
#include "FiscalClosure.h"
#include "FiscalClosureForm.h"
#include "FiscalClosureModel.h"
#include "Fiscalizer.h"
#include "Object.h"
#include "PagedRelationalTableModel.h"
#include "PeriodCondition.h"
#include "WholeResult.h"
#include "SqlQuery.h"
#include "StoredTime.h"
#include "StoredTimeModel.h"
#include "TableView.h"
#include "TaxSumModel.h"
#include "TimeSource.h"
#include "ToolButtons.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char *red = "QLabel {color : red; }";
const char *green = "QLabel {color : green; }";

QToolButton *reportButton(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    return ToolButtons::make(parent, name, text, icon, 32, Qt::ToolButtonTextUnderIcon);
}

QTableView *rowTable(QWidget *parent, const char *name)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    return view;
}

// The object name passed in is what later binds on_dtStart_dateChanged and on_dtEnd_dateChanged to
// the two edits.
QDateTimeEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    edit->setCalendarPopup(true);
    return edit;
}

QString money(double value)
{
    return QString::number(value, 'f', 2);
}
} // namespace

// The order matters: the widgets come first, then the models and delegates on them, then the
// default period, and the first search last. Signals raised on the way already reach the slots,
// and m_initializing makes on_filter_clicked return until everything it uses exists.
SalesForShiftForm::SalesForShiftForm(int storeId, QWidget *parent)
    : QWidget(parent)
    , m_storeId(storeId)
    , m_itemsQuery(sqlQuery())
    , m_paymentsQuery(sqlQuery())
    , m_summaryQuery(sqlQuery())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SalesForShiftForm"));
    buildWidgets();
    m_items->addExportAction();
    m_items->setProperty("open", true);

    connect(m_documents, &DocumentSearchForm::dataChanged, this, &SalesForShiftForm::on_filter_clicked);
    m_documents->hideFilter();
    connect(m_documents, SIGNAL(destroyed(QObject *)), this, SLOT(close()));
    setAttribute(Qt::WA_DeleteOnClose);
    // A new start date also moves the end, through on_dtStart_dateChanged. The end chosen with
    // this button therefore stands only if it arrives after the start.
    connect(m_dtRange, &DateTimeRangeToolButton::startDateTimeChanged, m_dtStart, &QDateTimeEdit::setDateTime);
    connect(m_dtRange, &DateTimeRangeToolButton::endDateTimeChanged, m_dtEnd, &QDateTimeEdit::setDateTime);

    auto *decimals = new DecimalNumberDelegate(this);
    // Columns 4 to 7 of the items statement are quantity, price, discount and total. The delegates
    // go by position, so a column added to that SELECT moves them; the same holds for column 3,
    // the total, of the payments.
    for (int column = 4; column <= 7; ++column)
        m_items->setItemDelegateForColumn(column, decimals);
    m_payments->setItemDelegateForColumn(3, decimals);
    for (int column : {0, 2, 3})
        m_taxSum->setItemDelegateForColumn(column, decimals);
    m_cashFlow->setItemDelegateForColumn(1, decimals);

    m_taxSumModel = new TaxSumModel(this);
    m_taxSum->setModel(m_taxSumModel);
    m_cashFlowModel = new CashFlowModel(this);
    m_cashFlow->setModel(m_cashFlowModel);
    m_itemsModel = new WholeResult<QSqlQueryModel>(this);
    m_items->setModel(m_itemsModel);
    m_paymentsModel = new WholeResult<QSqlQueryModel>(this);
    m_payments->setModel(m_paymentsModel);
    // The shifts of the years, newest first, read in pages as the list scrolls.
    m_shiftModel = new StoredTimeModel<PagedRelationalTableModel>(this);
    m_shiftModel->setTable(QStringLiteral("shift"));
    // Shows the user's name in place of the id in column 2. Relation and sort order are both set
    // before select(), which builds the statement from them.
    m_shiftModel->setRelation(2, QSqlRelation(QStringLiteral("user"), QStringLiteral("id"), QStringLiteral("username")));
    m_shiftModel->setSort(m_shiftModel->fieldIndex(QStringLiteral("id")), Qt::DescendingOrder);
    m_shiftModel->select();
    QStringList shown;
    const QSqlRecord own = m_shiftModel->database().record(QStringLiteral("shift"));
    for (int i = 0; i < own.count(); ++i)
        shown << own.fieldName(i);
    // Each column is dropped from the model and from the name list at the same index, which keeps
    // the labels below matched to their columns. The index is looked up anew each time because a
    // removal shifts the later columns; a column the table lacks gives -1 and is passed over.
    for (const char *column : {"number", "remote_id", "remote_version"}) {
        const int index = m_shiftModel->fieldIndex(QLatin1String(column));
        if (index >= 0) {
            m_shiftModel->removeColumn(index);
            shown.removeAt(index);
        }
    }
    // The shift's own column names: the user column is named after the
    // user's name field once related.
    DisplayNames::labelColumns(m_shiftModel, QStringLiteral("shift"), shown);
    // A table as the popup lets a shift be chosen by all its columns, while the closed box shows
    // only column 0.
    m_shiftView = new QTableView(this);
    m_shiftView->setObjectName(QStringLiteral("shiftView"));
    m_shiftView->verticalHeader()->hide();
    m_shiftView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_selectShift->setModel(m_shiftModel);
    m_selectShift->setView(m_shiftView);
    m_selectShift->setModelColumn(0);
    // Setting the mode of one section needs that section to exist, so this comes after setView has
    // given the table its model.
    m_shiftView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_shiftView->resizeColumnsToContents();

    m_selectFiscal->setModel(FiscalClosureModel::instance());
    m_selectFiscal->setModelColumn(1);
    auto *fiscalView = new QListView(m_selectFiscal);
    fiscalView->setStyleSheet(QStringLiteral("QAbstractItemView::item{height: 50px}"));
    m_selectFiscal->setView(fiscalView);
    // The popup list keeps a model column of its own, starting at 0, so the column is set again
    // now that the new view is in place.
    m_selectFiscal->setModelColumn(1);

    const QList<QObject *> printers = Object::objectsOfClass(QStringLiteral("FiscalPrinter"));
    // Only a single printer is taken. With none, or with several to choose from, m_fiscalPrinter
    // stays null and the printing slots stop with a message.
    if (printers.size() == 1) {
        m_fiscalPrinter = printers.first();
        // Connected by signature text because the printer is known only as QObject. The reports
        // end in these signals, and the comparison with the sales is made there rather than in the
        // button slots.
        connect(m_fiscalPrinter, SIGNAL(zReportCompleted(double, int)), this, SLOT(zReportCompleted(double, int)),
                Qt::UniqueConnection);
        connect(m_fiscalPrinter, SIGNAL(xReportCompleted(double)), this, SLOT(xReportCompleted(double)),
                Qt::UniqueConnection);
    } else {
        qWarning() << objectName() << "Nije pronadjen fiskalni stampac, stampa nije moguca";
    }

    const QDate today = TimeSource::now().date();
    // The default period is today from midnight to the next midnight: on the 7th, from the 7th
    // 00:00 up to but not including the 8th 00:00. The end is set second, since setting the start
    // moves the end's date and keeps its time.
    m_dtStart->setDateTime(QDateTime(today, QTime(0, 0)));
    m_dtEnd->setDateTime(QDateTime(today.addDays(1), QTime(0, 0)));
    m_dtStart->setCurrentSection(QDateTimeEdit::DaySection);

    // A fiscalizer that is a fiscal printer gets the X and Z buttons, another kind gets the single
    // report button, and without one all three stay visible. The buttons are found by the names
    // buildWidgets gives them, so a name has to change in both places.
    if (Fiscalizer *fiscalizer = Fiscalizer::instance()) {
        if (fiscalizer->inherits("FiscalPrinter")) {
            findChild<QToolButton *>(QStringLiteral("report"))->hide();
        } else {
            findChild<QToolButton *>(QStringLiteral("xReport"))->hide();
            findChild<QToolButton *>(QStringLiteral("zReport"))->hide();
        }
    }
    // Cleared just before the first search, which would otherwise return at once and leave the
    // window empty.
    m_initializing = false;
    on_filter_clicked();
}

SalesForShiftForm::~SalesForShiftForm() = default;

// Object names are part of the behaviour here: connectSlotsByName near the end ties "filter" to
// on_filter_clicked, "selectShift" to on_selectShift_currentIndexChanged, and so on. The order in
// which tabs are added matters too, because period() and on_filter_clicked choose by tab index.
void SalesForShiftForm::buildWidgets()
{
    setWindowTitle(tr("Pregled prodaje za period"));
    auto *grid = new QVBoxLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    grid->addWidget(scroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scroll->setWidget(content);
    auto *rows = new QVBoxLayout(content);

    auto *top = new QHBoxLayout;
    m_tabWidget = new QTabWidget(content);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto *fiscalTab = new QWidget;
    fiscalTab->setObjectName(QStringLiteral("tab"));
    auto *fiscalRow = new QHBoxLayout(fiscalTab);
    m_selectFiscal = new QComboBox(fiscalTab);
    m_selectFiscal->setObjectName(QStringLiteral("selectFiscal"));
    fiscalRow->addWidget(m_selectFiscal);
    m_tabWidget->addTab(fiscalTab, tr("Fiskalni dan"));
    auto *shiftTab = new QWidget;
    shiftTab->setObjectName(QStringLiteral("tab_2"));
    auto *shiftRow = new QHBoxLayout(shiftTab);
    m_selectShift = new QComboBox(shiftTab);
    m_selectShift->setObjectName(QStringLiteral("selectShift"));
    shiftRow->addWidget(m_selectShift, 10);
    m_tabWidget->addTab(shiftTab, tr("Smjena"));
    auto *periodTab = new QWidget;
    periodTab->setObjectName(QStringLiteral("tab_3"));
    auto *periodRow = new QHBoxLayout(periodTab);
    auto *startColumn = new QVBoxLayout;
    auto *from = new QLabel(tr("[od "), periodTab);
    from->setObjectName(QStringLiteral("label"));
    from->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    startColumn->addWidget(from);
    m_dtStart = dateEdit(periodTab, "dtStart");
    startColumn->addWidget(m_dtStart);
    auto *endColumn = new QVBoxLayout;
    auto *to = new QLabel(tr("do)"), periodTab);
    to->setObjectName(QStringLiteral("label_2"));
    to->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    endColumn->addWidget(to);
    m_dtEnd = dateEdit(periodTab, "dtEnd");
    endColumn->addWidget(m_dtEnd);
    periodRow->addLayout(startColumn, 100);
    periodRow->addLayout(endColumn, 100);
    m_dtRange = new DateTimeRangeToolButton(periodTab);
    m_dtRange->setObjectName(QStringLiteral("dtRange"));
    m_dtRange->setText(QStringLiteral("..."));
    m_dtRange->setIcon(QIcon(QStringLiteral(":/RES/Calendar.png")));
    m_dtRange->setIconSize(QSize(32, 32));
    m_dtRange->setPopupMode(QToolButton::InstantPopup);
    periodRow->addWidget(m_dtRange);
    m_tabWidget->addTab(periodTab, tr("Period"));
    top->addWidget(m_tabWidget);
    auto *buttonColumn = new QVBoxLayout;
    buttonColumn->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(reportButton(content, "cashInOut", tr("Uplata\nIsplata"), ":/RES/moneybag.png"));
    buttons->addWidget(reportButton(content, "report", tr("Fiskalni\nIzvještaj"), ":/RES/Invoice.png"));
    buttons->addWidget(reportButton(content, "xReport", tr("Presjek\nStanja"), ":/RES/Invoice.png"));
    buttons->addWidget(reportButton(content, "zReport", tr("Kraj\nDana"), ":/RES/Invoice.png"));
    buttons->addWidget(reportButton(content, "filter", tr("Osvježi"), ":/RES/refresh.png"));
    buttonColumn->addLayout(buttons);
    top->addLayout(buttonColumn);
    rows->addLayout(top);

    m_tableTab = new QTabWidget(content);
    m_tableTab->setObjectName(QStringLiteral("tableTab"));
    auto *documentsTab = new QWidget;
    documentsTab->setObjectName(QStringLiteral("tab_5"));
    auto *documentsLayout = new QVBoxLayout(documentsTab);
    documentsLayout->setSpacing(0);
    documentsLayout->setContentsMargins(0, 0, 0, 0);
    m_documents = new DocumentSearchForm(documentsTab);
    m_documents->setObjectName(QStringLiteral("documentSearchForm"));
    m_documents->setContextMenuPolicy(Qt::ActionsContextMenu);
    documentsLayout->addWidget(m_documents);
    m_tableTab->addTab(documentsTab, tr("Dokumenti"));
    // Wraps a table in a tab of its own and hands it over to that tab. The calls below follow the
    // documents tab at index 0, so items are 1, payments 2, taxes 3 and cash 4, as the switch in
    // on_filter_clicked expects.
    const auto page = [this](const char *name, const QString &title, QTableView *view) {
        auto *tab = new QWidget;
        tab->setObjectName(QLatin1String(name));
        auto *layout = new QVBoxLayout(tab);
        view->setParent(tab);
        layout->addWidget(view);
        m_tableTab->addTab(tab, title);
    };
    m_items = new TableView(nullptr);
    m_items->setObjectName(QStringLiteral("items"));
    m_items->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_items->setSelectionBehavior(QAbstractItemView::SelectRows);
    page("tab_6", tr("Artikli"), m_items);
    m_payments = rowTable(nullptr, "payments");
    page("tab_4", tr("Plaćanja"), m_payments);
    m_taxSum = rowTable(nullptr, "taxSum");
    page("tab_7", tr("Porezi"), m_taxSum);
    m_cashFlow = rowTable(nullptr, "cashFlow");
    page("tab_8", tr("Gotovina"), m_cashFlow);
    page("tab_9", tr("Popusti"), rowTable(nullptr, "discount"));
    rows->addWidget(m_tableTab, 100);

    auto *status = new QHBoxLayout;
    status->addStretch();
    m_nFiscalCount = new QLabel(content);
    m_nFiscalCount->setObjectName(QStringLiteral("nFiscalCount"));
    m_nSyncCount = new QLabel(content);
    m_nSyncCount->setObjectName(QStringLiteral("nSyncCount"));
    m_nSyncCount->setWordWrap(true);
    m_paymentSum = new QLabel(tr("Ukupno:"), content);
    m_paymentSum->setObjectName(QStringLiteral("paymentSum"));
    m_paymentSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_paymentSum->setWordWrap(true);
    status->addWidget(m_nFiscalCount);
    status->addWidget(m_nSyncCount);
    status->addWidget(m_paymentSum);
    rows->addLayout(status);

    // The form opens on the period tab and the documents list. Both are chosen before the slots
    // are connected, so neither choice starts a search.
    m_tabWidget->setCurrentIndex(2);
    m_tableTab->setCurrentIndex(0);
    QMetaObject::connectSlotsByName(this);
    // The scroll area alone asks for a small box, in which the report
    // buttons and the lists hide behind scroll bars: the window opens as
    // large as its contents want, and is fitted to the screen when shown.
    const int frame = 2 * scroll->frameWidth();
    resize(content->sizeHint() + QSize(frame, frame));
}

// Gives the period of the current tab: 0 a fiscal day, 1 a shift, otherwise the two date edits. An
// invalid time means that side is open. On the fiscal tab both ends begin as the current moment,
// so without a closure the half-open period is empty instead of covering every document.
void SalesForShiftForm::period(QDateTime *start, QDateTime *end) const
{
    switch (m_tabWidget->currentIndex()) {
    case 0: {
        *start = *end = TimeSource::now();
        if (m_selectFiscal->count() > 0) {
            int row = m_selectFiscal->currentIndex();
            if (row < 0) {
                // With the slots connected, this change raises
                // on_selectFiscal_currentIndexChanged, which runs a whole refresh before returning
                // here. That inner run finds row 0 already current, so it goes no deeper.
                m_selectFiscal->setCurrentIndex(0);
                row = 0;
            }
            if (FiscalClosure *closure = FiscalClosureModel::instance()->at(row)) {
                *start = closure->startedAt();
                *end = closure->closedAt();
            }
        }
        break;
    }
    case 1: {
        // Without a chosen row the empty record gives two invalid times, which leaves both sides
        // open. A shift whose end is null is likewise read without an upper limit.
        const int row = m_selectShift->currentIndex();
        // The model's record holds what its data gives: local time already.
        const QSqlRecord shift = row >= 0 ? m_shiftModel->record(row) : QSqlRecord();
        *start = shift.value(QStringLiteral("start")).toDateTime();
        *end = shift.value(QStringLiteral("end")).toDateTime();
        break;
    }
    default:
        *start = m_dtStart->dateTime();
        *end = m_dtEnd->dateTime();
    }
}

// Refreshes the window for the current period, store and list tab. All three statements are
// prepared and bound on each run, though only the visible list and the summary are executed;
// on_fReport_clicked relies on finding the other ones ready.
void SalesForShiftForm::on_filter_clicked()
{
    if (m_initializing)
        return;
    QDateTime start;
    QDateTime end;
    period(&start, &end);
    const QString format = QStringLiteral("yyyy-MM-dd_HH_mm_ss");
    m_items->setProperty("file", start.toString(format) + QStringLiteral("-") + end.toString(format));
    // Invalid ends are bound as null: that side of the period stays open.
    const QVariant minDate = StoredTime::bound(m_itemsQuery.driver(), start);
    const QVariant maxDate = StoredTime::bound(m_itemsQuery.driver(), end);
    PagedRows::Bindings period;
    // Preparing comes before binding because prepare() discards the values bound earlier. The
    // statement text itself changes with the period, since an open end has no condition and no
    // placeholder in it.
    preparePeriod(PeriodCondition::of(minDate, maxDate, &period, QStringLiteral(":minDate"), QStringLiteral(":maxDate")));
    for (QSqlQuery *query : {&m_itemsQuery, &m_paymentsQuery, &m_summaryQuery}) {
        // Binds just the ends PeriodCondition put into the text, as the name of an open end does
        // not occur there.
        for (const auto &end : qAsConst(period))
            query->bindValue(end.first, end.second);
        // The name stands several times in each statement, and binding it by name serves all its
        // places. A store id of 0 selects every store.
        query->bindValue(QStringLiteral(":homeId"), m_storeId);
    }
    qDebug() << objectName() << "Filetring " << start << end << m_storeId;
    QElapsedTimer timer;
    timer.start();
    // Only the visible tab is loaded. The others keep their old rows until they are opened, when
    // on_tableTab_currentChanged comes back here.
    switch (m_tableTab->currentIndex()) {
    case 0: m_documents->filterDate(start, end); break;
    case 1:
        if (!execQuery(m_itemsQuery))
            qWarning() << "Greska pretrage prodatih artikala za period " << m_itemsQuery.executedQuery();
        m_itemsModel->setQuery(m_itemsQuery);
        m_items->resizeColumnsToContents();
        // The description takes the width left over once the other columns fit their contents; in
        // the payments below the payment type in column 2 does so.
        m_items->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
        break;
    case 2:
        if (!execQuery(m_paymentsQuery))
            qWarning() << "Greska pretrage placanja za period" << m_paymentsQuery.executedQuery();
        m_paymentsModel->setQuery(m_paymentsQuery);
        m_payments->resizeColumnsToContents();
        m_payments->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        break;
    case 3: m_taxSumModel->load(start, end, m_storeId); break;
    case 4: m_cashFlowModel->load(start, end, m_storeId); break;
    default: break;
    }
    const qint64 pageTime = timer.elapsed();
    int notFiscalized = 0;
    int notSynchronized = 0;
    // The summary consists of aggregates without an outer grouping, so an empty period still
    // returns one row. Its sums are then NULL and read as 0.
    if (execQuery(m_summaryQuery) && m_summaryQuery.next()) {
        // The payment total and the item total both cover only document types with fiscal = 3,
        // which is what makes them comparable. Payments are rounded one by one before they are
        // summed, the items' total after.
        m_paymentTotal = m_summaryQuery.value(0).toDouble();
        m_receiptCount = m_summaryQuery.value(1).toInt();
        m_itemTotal = m_summaryQuery.value(2).toDouble();
        // Counted from the documents themselves, so one without any payment is included. The
        // receipt count and the unsynchronised count come from the payments and leave such a
        // document out. All three take types with fiscal above 0.
        notFiscalized = m_summaryQuery.value(3).toInt();
        notSynchronized = m_summaryQuery.value(4).toInt();
    } else if (m_summaryQuery.lastError().isValid()) {
        qWarning() << objectName() << m_summaryQuery.lastError().text();
    }
    // Its one row is read: left standing, the statement would hold a read
    // snapshot for as long as the window is open, and the till could no
    // longer save once another connection wrote.
    m_summaryQuery.finish();
    const qint64 summaryTime = timer.elapsed();
    // The totals are compared as they are shown (2 decimals): a sum of
    // doubles may differ in the last bit from the same sum in another order.
    if (money(m_itemTotal) != money(m_paymentTotal)) {
        // Items of 120.00 against payments of 118.50 show both sums in red; when they agree, one
        // sum is shown in green.
        m_paymentSum->setStyleSheet(QLatin1String(red));
        m_paymentSum->setText(tr("Broj izdatih racuna: ") + QString::number(m_receiptCount) + tr(", Ukupno po artiklima: ")
                              + money(m_itemTotal) + tr(", Ukupno placanja: ") + money(m_paymentTotal));
    } else {
        m_paymentSum->setStyleSheet(QLatin1String(green));
        m_paymentSum->setText(tr("Broj izdatih racuna: ") + QString::number(m_receiptCount) + tr(", Ukupno: ")
                              + money(m_paymentTotal));
    }
    setCount(m_nFiscalCount, tr("Broj nefiskalizovanih dokumenata: "), notFiscalized);
    setCount(m_nSyncCount, tr("Broj nesinhronizovanih dokumenata: "), notSynchronized);
    qDebug() << "Trajanja faza pretrage pregleda prodaje"
             << QStringLiteral("(%1, %2, %3)").arg(pageTime).arg(summaryTime).arg(timer.elapsed());
}

// The statements of the period's lists and totals, with the period's
// conditions (PeriodCondition).
void SalesForShiftForm::preparePeriod(const QString &period)
{
    // Shared by all three statements, each of which must therefore call the document table "d".
    // The period text begins with " AND" or is empty, so it can follow the bracketed store
    // condition directly.
    const QString filter = QStringLiteral("((d.supplier_id = :homeId)  OR ((:homeId=0)) )") + period;
    // Price and description are part of the grouping, so an item sold at two prices gets two rows:
    // two pieces at 5.00 and one at 4.50, without discount, give totals of 10.00 and 4.50. The
    // view relies on the column order, and the printed review on the column names.
    m_itemsQuery.prepare(
        QStringLiteral("SELECT dt.name as Dokument, count(DISTINCT d.id) AS Racuna, i.code As Sifra, di.description as "
                       "Opis,  SUM(quantity) as Kolicina, di.price AS Cijena, sum(di.discount) as Popust , "
                       "SUM(di.total) as Ukupno FROM document_item di INNER JOIN item i on i.id = di.item_id INNER "
                       "JOIN document d ON d.id = di.document_id INNER JOIN document_type dt ON dt.id = d.type_id "
                       "where ")
        + filter
        + QStringLiteral("  AND d.status = 'ok' GROUP BY dt.name, i.code, di.item_id, di.description, di.price ORDER "
                         "BY di.description"));
    // One row for each document type and payment type. A receipt paid partly in cash and partly by
    // card is counted in both rows, so the Racuna column need not add up to the number of
    // receipts.
    m_paymentsQuery.prepare(
        QStringLiteral("SELECT dt.name as Dokument, count(DISTINCT d.id) as Racuna , pt.name As Vrsta, SUM(p.price) as "
                       "Ukupno FROM payment p INNER JOIN document d ON d.id = p.document_id INNER JOIN payment_type pt "
                       "ON pt.id = p.payment_type_id  INNER JOIN document_type dt ON dt.id = d.type_id where ")
        + filter + QStringLiteral("  AND d.status = 'ok' GROUP BY dt.name, pt.id, pt.name"));
    // The totals of a year read the year's payments once for the three
    // figures they give. The documents not yet synchronised are counted
    // among the period's, not looked up by their empty remote id: on a till
    // that works alone that is every document of its years. The lines' total
    // counts the lines of items that exist, as the items' list does, each
    // item looked up once rather than once for every line.
    m_summaryQuery.prepare(
        QStringLiteral("SELECT pay.Ukupno, pay.Racuna, (SELECT ROUND(SUM(s.t), 2) FROM (SELECT di.item_id, "
                       "SUM(di.total) AS t FROM document_item di INNER JOIN document d ON d.id = di.document_id "
                       "INNER JOIN document_type dt ON dt.id = d.type_id where ")
        + filter
        + QStringLiteral(" AND (dt.fiscal = 3) AND d.status = 'ok' GROUP BY di.item_id) s INNER JOIN item i ON i.id = "
                         "s.item_id) as Artikli, (SELECT count(DISTINCT d.id) AS cnt FROM document d INNER JOIN "
                         "document_type dt ON dt.id = d.type_id where ")
        + filter
        + QStringLiteral(" AND (dt.fiscal > 0) AND d.status = 'ok' AND d.fiscal_id IS NULL) as NFiskal, pay.NSync FROM "
                         "(SELECT SUM(CASE WHEN dt.fiscal = 3 THEN ROUND(p.price, 2) END) AS Ukupno, count(DISTINCT "
                         "CASE WHEN dt.fiscal > 0 THEN d.id END) AS Racuna, count(DISTINCT CASE WHEN dt.fiscal > 0 AND "
                         "d.remote_id IS NULL THEN d.id END) AS NSync FROM payment p INNER JOIN document d ON d.id = "
                         "p.document_id INNER JOIN document_type dt ON dt.id = d.type_id where ")
        + filter + QStringLiteral(" AND d.status = 'ok') pay"));
}

// A count below 1 empties the label, so the warning takes no attention when there is nothing to
// warn of.
void SalesForShiftForm::setCount(QLabel *label, const QString &text, int count)
{
    if (count < 1) {
        label->clear();
        return;
    }
    label->setStyleSheet(QLatin1String(red));
    label->setText(text + QString::number(count));
}

// An empty result means the totals agree when rounded to two decimals: 100.004 and 100.001 both
// read "100.00". The difference is the device's total minus the application's, so 950.00 on the
// device against 1000.00 here is given as -50.00.
QString SalesForShiftForm::mismatchText(double deviceTotal, double applicationTotal)
{
    const QString device = money(deviceTotal);
    const QString application = money(applicationTotal);
    if (device == application)
        return QString();
    return tr("Promet na fiskalnom stampacu ") + device + tr("\nse ne poklapa sa prometom u aplikaciji ") + application
        + tr("\n(razlika je ") + money(deviceTotal - applicationTotal)
        + tr(")\nProvjerite da li su svi dokumenti fiskalizovani\n(Pretraga dokumenata/žurnal sa fiskalnog)");
}

// The text is logged before the box opens, because exec() does not return until the user closes
// it. The flag only selects the log level.
void SalesForShiftForm::showResult(const QString &text, bool matches)
{
    if (matches)
        qInfo().noquote() << objectName() << text;
    else
        qWarning().noquote() << objectName() << text;
    QMessageBox box;
    box.setObjectName(QStringLiteral("salesCheckBox"));
    box.setText(text);
    box.exec();
}

// Reached from the printer's signal when the report ends. It compares the sum with the payment
// total of the latest refresh, which is why on_xReport_clicked selects the day before asking for
// the report.
void SalesForShiftForm::xReportCompleted(double sum)
{
    const QString mismatch = mismatchText(sum, m_paymentTotal);
    if (mismatch.isEmpty())
        showResult(tr("X Izvjestaj se poklapa sa pregledom prodaje: ") + money(sum), true);
    else
        showResult(mismatch, false);
}

// Works like the X report, with the report's id added to the text when the totals agree; a
// mismatch shows the two totals and their difference instead.
void SalesForShiftForm::zReportCompleted(double sum, int id)
{
    const QString mismatch = mismatchText(sum, m_paymentTotal);
    if (mismatch.isEmpty())
        showResult(tr("Z Izvjestaj zavrsen: ") + QString::number(id) + QStringLiteral(" ") + money(sum), true);
    else
        showResult(mismatch, false);
}

// Row 0 is taken as the newest day. The row is set first: while another tab is open that alone
// starts no search, and the tab change then runs one for the right day. If the fiscal tab is
// already open no tab signal comes, so the refresh is called directly.
void SalesForShiftForm::selectNewestFiscalDay()
{
    m_selectFiscal->setCurrentIndex(0);
    if (m_tabWidget->currentIndex() != 0)
        m_tabWidget->setCurrentIndex(0);
    else
        on_filter_clicked();
}

// Selecting the day refreshes the totals before the device is asked, so that xReportCompleted has
// the day's payments to compare with. This happens even without a printer; only the report itself
// is then left out.
void SalesForShiftForm::on_xReport_clicked()
{
    selectNewestFiscalDay();
    if (!m_fiscalPrinter) {
        qCritical() << objectName() << "Nije pronadjen fiskalni stampac, stampa nije moguca";
        return;
    }
    QMetaObject::invokeMethod(m_fiscalPrinter, "xReportUser");
}

// The same order as for the X report: the day's payments are summed first, because
// zReportCompleted compares the device's total with m_paymentTotal as it then stands.
void SalesForShiftForm::on_zReport_clicked()
{
    selectNewestFiscalDay();
    if (!m_fiscalPrinter) {
        qCritical() << objectName() << "Nije pronadjen fiskalni stampac, stampa nije moguca";
        return;
    }
    QMetaObject::invokeMethod(m_fiscalPrinter, "zReportUser");
}

void SalesForShiftForm::on_endShift_clicked()
{
}

// Each tab has its own source for the period, so changing the tab changes the period even though
// no date was edited.
void SalesForShiftForm::on_tabWidget_currentChanged(int)
{
    on_filter_clicked();
}

// The newly opened list may still show an earlier period, or nothing at all, since a refresh loads
// only the visible one.
void SalesForShiftForm::on_tableTab_currentChanged(int)
{
    on_filter_clicked();
}

// A new start date makes the period end on the following day at the end's present time: the 7th
// gives the 8th. A longer period is therefore chosen by setting the start first and the end after
// it. The search is started by the end's own change of date.
void SalesForShiftForm::on_dtStart_dateChanged(QDate date)
{
    m_dtEnd->setDateTime(QDateTime(date.addDays(1), m_dtEnd->time()));
}

// The date edits define the period only while tab 2 is open. A change of the time alone emits no
// dateChanged and waits for the refresh button.
void SalesForShiftForm::on_dtEnd_dateChanged(QDate)
{
    if (m_tabWidget->currentIndex() == 2)
        on_filter_clicked();
}

// Index -1 comes when the list of closures is reset and means no choice, so it starts no search.
// With another tab open the choice is just kept, and opening the fiscal tab reads it.
void SalesForShiftForm::on_selectFiscal_currentIndexChanged(int index)
{
    if (index != -1 && m_tabWidget->currentIndex() == 0)
        on_filter_clicked();
}

// The same rule for the shifts on tab 1.
void SalesForShiftForm::on_selectShift_currentIndexChanged(int index)
{
    if (index != -1 && m_tabWidget->currentIndex() == 1)
        on_filter_clicked();
}

void SalesForShiftForm::on_cashInOut_clicked()
{
    // The window has the core record the choice and says when it could not.
    FiscalClosureForm dialog;
    // The refresh below runs whatever the dialog returns. On the fiscal tab, period() then puts a
    // lost choice back to row 0 before reading the times.
    dialog.exec();
    // What it booked shows at once: the period model was reset around the
    // change (a refused deposit too begins the day), which leaves the
    // fiscal-day choice without a row and the lists on their old figures.
    on_filter_clicked();
}

// The sign carries the direction: 50 pays in, -20 pays out, and the device gets both through the
// same call. The printer is checked first, so no amount is asked for that could not be sent.
void SalesForShiftForm::on_deposit_clicked()
{
    if (!m_fiscalPrinter) {
        qCritical() << objectName() << "Nije pronadjen fiskalni stampac, stampa nije moguca";
        return;
    }
    QInputDialog dialog;
    dialog.setObjectName(QStringLiteral("depositDialog"));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.setWindowTitle(tr("Uplata/Isplata gotovine"));
    dialog.setCancelButtonText(tr("Odustani"));
    dialog.setLabelText(tr("Za uplatu unesite pozitivan iznos\nZa isplatu unesite negativan iznos"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    double amount = 0;
    // The dialog returns free text. If it is not a number, the method ends here and nothing
    // reaches the device.
    if (!AmountText::parse(dialog.textValue(), &amount)) {
        qCritical().noquote() << objectName() << tr("Iznos nije ispravan broj:") << dialog.textValue();
        return;
    }
    qDebug() << objectName() << "Depozit " << amount;
    QMetaObject::invokeMethod(m_fiscalPrinter, "deposit", Q_ARG(double, amount));
}

// Takes the period from the controls at this moment, not from the last search, and passes it to
// the fiscalizer, which is looked up on each click and is separate from m_fiscalPrinter.
void SalesForShiftForm::on_report_clicked()
{
    QDateTime start;
    QDateTime end;
    period(&start, &end);
    Fiscalizer *fiscalizer = Fiscalizer::instance();
    if (!fiscalizer) {
        qCritical() << objectName() << "Nije pronadjen fiskalni uredjaj";
        return;
    }
    fiscalizer->sumReport(start, end);
}

// Prints the period's items and payments as a plain text ticket. The refresh comes first so that
// both statements are prepared and bound for the current period, whichever list tab is open; they
// are then executed again here and read row by row.
void SalesForShiftForm::on_fReport_clicked()
{
    on_filter_clicked();
    if (!m_fiscalPrinter) {
        qCritical() << objectName() << "Nije pronadjen fiskalni stampac, stampa nije moguca";
        return;
    }
    // The printer's line width in characters; the rules and the right-aligned amounts are laid out
    // to it.
    const int width = m_fiscalPrinter->property("textSize").toInt();
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // The times are read back from the bound values, so the heading names the same period as the
    // rows under it.
    const QDateTime minDate = StoredTime::read(m_itemsQuery.driver(), m_itemsQuery.boundValue(QStringLiteral(":minDate")));
    QDateTime maxDate = StoredTime::read(m_itemsQuery.driver(), m_itemsQuery.boundValue(QStringLiteral(":maxDate")));
    // A period without an upper limit is printed as ending now.
    if (!maxDate.isValid())
        maxDate = TimeSource::now();
    QStringList lines{QStringLiteral("Pregled prodaje"), QStringLiteral("Od ") + minDate.toString(format),
                      QStringLiteral("Do ") + maxDate.toString(format), QString(width, QLatin1Char('-'))};
    if (execQuery(m_itemsQuery)) {
        while (m_itemsQuery.next()) {
            const QSqlRecord row = m_itemsQuery.record();
            // With a width of 32, a quantity of 2.00, a price of 5.00, a discount of 1.50 and a
            // total of 8.50, the price text "*5.00[-1.50] = 8.50" is padded on the left to 28
            // characters, and the quantity's four complete the line. The discount is printed with
            // its sign reversed, and left out when it is 0. Text too long for the width is not
            // cut.
            const QString quantity = money(row.value(QStringLiteral("Kolicina")).toDouble());
            const double discount = row.value(QStringLiteral("Popust")).toDouble();
            const QString price = QStringLiteral("*") + money(row.value(QStringLiteral("Cijena")).toDouble())
                + (discount != 0 ? QStringLiteral("[") + money(-discount) + QStringLiteral("]") : QString())
                + QStringLiteral(" = ") + money(row.value(QStringLiteral("Ukupno")).toDouble());
            lines << row.value(QStringLiteral("Opis")).toString() << quantity + price.rightJustified(width - quantity.size())
                  << QString();
        }
    }
    lines << QString(width, QLatin1Char('-'));
    if (execQuery(m_paymentsQuery)) {
        while (m_paymentsQuery.next()) {
            const QSqlRecord row = m_paymentsQuery.record();
            const QString label = row.value(QStringLiteral("Vrsta")).toString() + QStringLiteral(": ");
            // The amount fills what the label leaves: at a width of 32, "Gotovina: " takes 10
            // characters and the sum is right-aligned in the other 22.
            lines << label + money(row.value(QStringLiteral("Ukupno")).toString().toDouble()).rightJustified(width - label.size());
        }
    }
    // All lines are gathered before the ticket is opened, so the database work is finished by then
    // and the printer gets one call for each line between opening and closing.
    QMetaObject::invokeMethod(m_fiscalPrinter, "openTicket");
    for (const QString &line : lines)
        QMetaObject::invokeMethod(m_fiscalPrinter, "printTicketText", Q_ARG(QString, line));
    QMetaObject::invokeMethod(m_fiscalPrinter, "closeTicket");
}
