/*
 * Searches the item table by name, code, price and other filters, and leaves the chosen row's Item
 * in the member item. applyConfig() turns the settings boxes into the SELECT text and hands it to
 * the paged result model; search() then binds the current field values, so a change of search
 * columns, case or ignored characters needs applyConfig() first. Each search ends with a simulated
 * Down key in the table, and displayCurrentItem() looks the current row up in ItemModel.
 * Confirming needs an item; cancelling clears it. loadConfig() and saveConfig() move the settings
 * between the widgets and an INI file.
 */
#include "ItemSearchForm.h"

#include "ScreenFit.h"

#include "DecimalNumberDelegate.h"
#include "Item.h"
#include "ItemModel.h"
#include "PagedQueryModel.h"
#include "SqlQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScroller>
#include <QSettings>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A relative path, so the file depends on the working directory of the process.
const char *const settingsFile = "./data/settings.ini";
// The three arrays run in parallel: index i means the same field in each. The index is also the
// bit in the saved masks and, for the first eight, the column of the result table, so a changed
// order would give stored settings another meaning.
const char *const boxTexts[] = {"ID", "Šifra", "Kataloški broj", "Naziv", "Mjera", "Porez", "Cijena", "Zalihe", "Opis"};
const char *const showNames[] = {"showID", "showCode", "showNumber", "showName", "showMeasure",
                                 "showTax", "showPrice", "showStock", "showDescription"};
const char *const searchNames[] = {"searchID", "searchCode", "searchNumber", "searchName", "searchMeasure",
                                   "searchTax", "searchPrice", "searchStock", "searchDescription"};

// The object name is more than a label: connectSlotsByName() ties a button named "cancel" to
// on_cancel_clicked().
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(48, 48));
    return button;
}

QLineEdit *filterField(QWidget *parent, const char *name)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setClearButtonEnabled(true);
    return field;
}

// The placeholder of the n-th ignored character: the characters reach the
// statement as bound values, so an apostrophe or a backslash among them
// cannot change what the statement does.
QString ignorePlaceholder(int n)
{
    return QStringLiteral(":pIgnore") + QString::number(n);
}

} // namespace

ItemSearchForm::ItemSearchForm(QWidget *parent)
    : QDialog(parent)
    , m_listQuery(sqlQuery(QString()))
    , m_result(new PagedQueryModel)
{
    // The order counts: loadConfig() writes into widgets that buildForm() has made, and
    // applyConfig() builds the statement from what loadConfig() has put there.
    buildForm();
    m_groupBox->hide();
    loadConfig();
    applyConfig();
    hideConfig();
    // Lets Up and Down move through the results while the cursor stays in the name field; see
    // eventFilter().
    m_name->installEventFilter(this);

    // Categories are themselves rows of item, with type_id 0. The search compares their ids with
    // collection_id and lists only rows whose type is above 0.
    fillList(m_itemTypeList, QStringLiteral("SELECT DISTINCT id, name FROM item where type_id = 0 order by name ASC"),
             "greška pretrage grupa artikala");
    // Releases the first result before the same query object reads the second list.
    m_listQuery.clear();
    fillList(m_taxGroupList, QStringLiteral("SELECT DISTINCT id, name FROM tax order by name ASC"),
             "greška pretrage poreza ");

    // Until the first search the table sees the result model through this proxy; search() then
    // puts the model itself in its place.
    auto *placeholder = new QSortFilterProxyModel(this);
    placeholder->setSourceModel(m_result);
    m_table->setModel(placeholder);
    // Delegates go by position in the SELECT list of applyConfig(): column 7 is the stock quantity
    // and column 6 the price. If a selected column moves, these numbers have to move with it.
    auto *stock = new DecimalNumberDelegate(this);
    stock->setDecimalPlaces(3);
    stock->setValueColor(0, Qt::red);
    m_table->setItemDelegateForColumn(7, stock);
    auto *price = new DecimalNumberDelegate(this);
    price->setDecimalPlaces(2);
    price->setBold(true);
    m_table->setItemDelegateForColumn(6, price);

    setWindowFlags(Qt::WindowStaysOnTopHint);
    QScroller::grabGesture(m_table, QScroller::TouchGesture);
    // The operator types the name as soon as the dialog opens.
    m_name->setFocus(Qt::OtherFocusReason);
}

ItemSearchForm::~ItemSearchForm()
{
    // The table goes with the dialog's children; the result model is ours.
    m_table->setModel(nullptr);
    delete m_result;
}

void ItemSearchForm::buildForm()
{
    setObjectName(QStringLiteral("ItemSearchForm"));
    resize(647, 810);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWindowTitle(QStringLiteral("Pretraga artikala"));
    auto *grid = new QGridLayout(this);

    // Row 0: the search bar.
    auto *bar = new QGridLayout;
    m_configButton = toolButton(this, "configButton", QString(), ":/RES/SelectAll.png");
    m_configButton->setCheckable(true);
    m_configButton->setToolTip(QStringLiteral("Prikaži podešavanja"));
    m_filters = toolButton(this, "filters", QStringLiteral("Napredna pretraga"), ":/RES/Funnel.png");
    m_filters->setCheckable(true);
    auto *nameLabel = new QLabel(QStringLiteral("Naziv artikla"), this);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setAlignment(Qt::AlignCenter);
    m_name = filterField(this, "name");
    QToolButton *searchButton = toolButton(this, "search", QStringLiteral("Pretraži"), ":/RES/Search.png");
    bar->addWidget(m_configButton, 0, 0, 2, 1);
    bar->addWidget(m_filters, 0, 1, 2, 1);
    bar->addWidget(nameLabel, 0, 2);
    bar->addWidget(m_name, 1, 2);
    bar->addWidget(searchButton, 0, 3, 2, 9);
    grid->addLayout(bar, 0, 0);

    // Row 1: the advanced filters.
    m_groupBox = new QGroupBox(QStringLiteral("Napredna pretraga"), this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *filters = new QFormLayout(m_groupBox);
    m_itemId = filterField(m_groupBox, "itemId");
    m_code = filterField(m_groupBox, "code");
    m_partNumber = filterField(m_groupBox, "partNumber");
    m_itemTypeList = new QComboBox(m_groupBox);
    m_itemTypeList->setObjectName(QStringLiteral("itemTypeList"));
    m_taxGroupList = new QComboBox(m_groupBox);
    m_taxGroupList->setObjectName(QStringLiteral("taxGroupList"));
    m_priceMin = filterField(m_groupBox, "priceMin");
    m_priceMax = filterField(m_groupBox, "priceMax");
    m_description = filterField(m_groupBox, "description");
    auto *prices = new QHBoxLayout;
    prices->addWidget(new QLabel(QStringLiteral("min"), m_groupBox));
    prices->addWidget(m_priceMin);
    prices->addWidget(new QLabel(QStringLiteral("max"), m_groupBox));
    prices->addWidget(m_priceMax);
    filters->addRow(QStringLiteral("ID"), m_itemId);
    filters->addRow(QStringLiteral("Šifra"), m_code);
    filters->addRow(QStringLiteral("Kataloški broj"), m_partNumber);
    filters->addRow(QStringLiteral("Kategorija"), m_itemTypeList);
    filters->addRow(QStringLiteral("Porez"), m_taxGroupList);
    filters->addRow(QStringLiteral("Cijena"), prices);
    filters->addRow(QStringLiteral("Opis"), m_description);
    grid->addWidget(m_groupBox, 1, 0);

    // Row 2: the settings panel.
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setWidgetResizable(true);
    auto *panel = new QWidget;
    auto *panelLayout = new QVBoxLayout(panel);
    auto *boxes = new QHBoxLayout;
    auto *showGroup = new QGroupBox(QStringLiteral("Prikaži kolone"), panel);
    showGroup->setObjectName(QStringLiteral("groupBox_2"));
    showGroup->setToolTip(QStringLiteral("Izbor kolona koje se prikazuju u tabeli rezultata pretrage"));
    auto *showLayout = new QVBoxLayout(showGroup);
    auto *searchGroup = new QGroupBox(QStringLiteral("Kolone za pretragu"), panel);
    searchGroup->setObjectName(QStringLiteral("groupBox_3"));
    auto *searchLayout = new QVBoxLayout(searchGroup);
    // Fills m_show and m_search in the order of the name arrays, so position 3 is the item name in
    // both lists.
    for (int i = 0; i < 9; ++i) {
        auto *show = new QCheckBox(QString::fromUtf8(boxTexts[i]), showGroup);
        show->setObjectName(QLatin1String(showNames[i]));
        showLayout->addWidget(show);
        m_show << show;
        auto *searchBox = new QCheckBox(QString::fromUtf8(boxTexts[i]), searchGroup);
        searchBox->setObjectName(QLatin1String(searchNames[i]));
        // Only code, name and description can be ticked, the three columns applyConfig() looks at.
        searchBox->setEnabled(i == 1 || i == 3 || i == 8);
        searchLayout->addWidget(searchBox);
        m_search << searchBox;
    }
    // The SELECT list has no description column, so this box has nothing to show or hide.
    m_show.at(8)->setEnabled(false);
    auto *nameGroup = new QGroupBox(QStringLiteral("Naziv artikla - opcije"), panel);
    nameGroup->setObjectName(QStringLiteral("groupBox_4"));
    auto *nameOptions = new QFormLayout(nameGroup);
    m_caseSensitive = new QCheckBox(QStringLiteral("Razlikuj mala i velika slova"), nameGroup);
    m_caseSensitive->setObjectName(QStringLiteral("caseSensitive"));
    m_ignoreString = new QLineEdit(nameGroup);
    m_ignoreString->setObjectName(QStringLiteral("ignoreString"));
    m_sqlPercent = new QLineEdit(QStringLiteral("%"), nameGroup);
    m_sqlPercent->setObjectName(QStringLiteral("sqlPercent"));
    nameOptions->addRow(m_caseSensitive);
    nameOptions->addRow(QStringLiteral("Isključeni znaci iz pretrage"), m_ignoreString);
    nameOptions->addRow(QStringLiteral("Specijalni znak (sql %)"), m_sqlPercent);
    boxes->addWidget(showGroup);
    boxes->addWidget(searchGroup);
    boxes->addWidget(nameGroup);
    panelLayout->addLayout(boxes);
    auto *configButtons = new QHBoxLayout;
    QToolButton *load = toolButton(panel, "loadConfig", QStringLiteral("..."), ":/RES/refresh.png");
    load->setToolTip(QStringLiteral("Učitaj podešavanja"));
    QToolButton *apply = toolButton(panel, "applyConfig", QStringLiteral("..."), ":/RES/Apply.png");
    apply->setToolTip(QStringLiteral("Primijeni podešavanja"));
    QToolButton *save = toolButton(panel, "saveConfig", QStringLiteral("..."), ":/RES/Save.png");
    save->setToolTip(QStringLiteral("Sačuvaj podešavanja"));
    configButtons->addWidget(load);
    configButtons->addWidget(apply);
    configButtons->addWidget(save);
    panelLayout->addLayout(configButtons);
    m_scrollArea->setWidget(panel);
    grid->addWidget(m_scrollArea, 2, 0);

    // Row 3: the results.
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(true);
    m_table->horizontalHeader()->setMinimumSectionSize(50);
    m_table->horizontalHeader()->setDefaultSectionSize(60);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(45);
    grid->addWidget(m_table, 3, 0);

    // Row 4: the confirmation bar.
    auto *confirmBar = new QHBoxLayout;
    QToolButton *cancel = toolButton(this, "cancel", QStringLiteral("Odustani"), ":/RES/Back.png");
    // Escape goes through the button, so on_cancel_clicked() also clears the item; QDialog's own
    // handling of Escape would only reject.
    cancel->setShortcut(Qt::Key_Escape);
    cancel->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_currentName = new QLabel(this);
    m_currentName->setObjectName(QStringLiteral("currentName"));
    m_currentName->setAlignment(Qt::AlignCenter);
    m_currentName->setWordWrap(true);
    QToolButton *confirm = toolButton(this, "confirm", QStringLiteral("Potvrdi izbor"), ":/RES/Apply.png");
    confirm->setShortcut(Qt::Key_Enter);
    // The keypad's Enter above; a cashier's keyboard (and a scanner) sends
    // the main Return key, which confirms in the same way.
    auto *confirmByReturn = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(confirmByReturn, &QShortcut::activated, confirm, [confirm] { confirm->animateClick(); });
    confirm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    confirmBar->addWidget(cancel);
    confirmBar->addWidget(m_currentName, 100);
    confirmBar->addWidget(confirm);
    grid->addLayout(confirmBar, 4, 0);

    // An edit in one of these fields searches at once. The ignored-characters and wildcard fields
    // are not among them, so typing in the settings panel starts no query.
    for (QLineEdit *field : {m_name, m_itemId, m_code, m_partNumber, m_priceMax, m_priceMin, m_description})
        connect(field, &QLineEdit::textChanged, this, &ItemSearchForm::search);
    connect(searchButton, &QToolButton::clicked, this, &ItemSearchForm::search);
    // textActivated reports only a choice made by the user, so filling the lists in the
    // constructor does not start a search.
    connect(m_itemTypeList, &QComboBox::textActivated, this, &ItemSearchForm::search);
    connect(m_taxGroupList, &QComboBox::textActivated, this, &ItemSearchForm::search);
    // Connects the on_..._... slots by object name. It has to come after all the widgets are made
    // and named, and a renamed widget would lose its slot: on_tableView_doubleClicked() needs a
    // child called "tableView".
    QMetaObject::connectSlotsByName(this);
}

void ItemSearchForm::fillList(QComboBox *list, const QString &statement, const char *errorText)
{
    // After a failure the list stays empty. Its currentData() then converts to 0, which search()
    // binds as "no filter", so the rest of the dialog keeps working.
    if (!m_listQuery.exec(statement)) {
        qCritical() << errorText << m_listQuery.lastError().text();
        return;
    }
    // The entry for "any" carries 0, the value that switches the matching condition off in the
    // statement.
    list->addItem(QStringLiteral("*"), 0);
    while (m_listQuery.next())
        list->addItem(m_listQuery.value(QStringLiteral("name")).toString(),
                      m_listQuery.value(QStringLiteral("id")).toInt());
}

QList<QCheckBox *> ItemSearchForm::showBoxes() const
{
    return m_show;
}

QList<QCheckBox *> ItemSearchForm::searchBoxes() const
{
    return m_search;
}

int ItemSearchForm::bits(const QList<QCheckBox *> &boxes)
{
    // Box i becomes bit i: with boxes 0, 3 and 6 ticked the result is 1 + 8 + 64 = 73. setBits()
    // does the reverse.
    int value = 0;
    for (int i = 0; i < boxes.size(); ++i) {
        if (boxes.at(i)->isChecked())
            value |= 1 << i;
    }
    return value;
}

void ItemSearchForm::setBits(const QList<QCheckBox *> &boxes, int value)
{
    // Writes every box, so one whose bit is missing from the value is unticked.
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setChecked(value & (1 << i));
}

void ItemSearchForm::setHomeId(int homeId)
{
    if (m_homeId == homeId)
        return;
    m_homeId = homeId;
    emit homeIdChanged(homeId);
}

void ItemSearchForm::setPriceEditable(bool priceEditable)
{
    if (m_priceEditable == priceEditable)
        return;
    m_priceEditable = priceEditable;
    emit priceEditableChanged(priceEditable);
}

void ItemSearchForm::loadConfig()
{
    // Fills the widgets only; the statement and the visible columns follow when applyConfig() is
    // called.
    QSettings settings(QLatin1String(settingsFile), QSettings::IniFormat);
    qDebug() << "Učitana podešavanja" << settings.fileName();
    m_ignoreString->setText(settings.value(QStringLiteral("itemsearch/ignoreString"), QString()).toString());
    m_sqlPercent->setText(settings.value(QStringLiteral("itemsearch/sqlPercent"), QStringLiteral("%")).toString());
    // A fresh installation matches names without regard to case.
    m_caseSensitive->setChecked(settings.value(QStringLiteral("itemsearch/caseSensitive"), false).toBool());
    // The defaults are bit masks in the order of boxTexts: 73 = 1 + 8 + 64 shows ID, name and
    // price, and 8 searches the name alone.
    setBits(m_show, settings.value(QStringLiteral("itemsearch/showFields"), 73).toInt());
    setBits(m_search, settings.value(QStringLiteral("itemsearch/searchFields"), 8).toInt());
    // With nothing stored, the dialog's current size serves as the default and the resize changes
    // nothing.
    const int height = settings.value(QStringLiteral("itemsearch/formHeight"), this->height()).toInt();
    const int width = settings.value(QStringLiteral("itemsearch/formWidth"), this->width()).toInt();
    resize(width, height);
    // The designed and the remembered size come from larger screens.
    ScreenFit::fit(this);
}

void ItemSearchForm::saveConfig()
{
    // Stores what the widgets show at this moment, whether or not it has been applied, together
    // with the current size of the dialog.
    QSettings settings(QLatin1String(settingsFile), QSettings::IniFormat);
    settings.setValue(QStringLiteral("itemsearch/ignoreString"), m_ignoreString->text());
    settings.setValue(QStringLiteral("itemsearch/sqlPercent"), m_sqlPercent->text());
    settings.setValue(QStringLiteral("itemsearch/caseSensitive"), m_caseSensitive->isChecked());
    settings.setValue(QStringLiteral("itemsearch/showFields"), bits(m_show));
    settings.setValue(QStringLiteral("itemsearch/searchFields"), bits(m_search));
    settings.setValue(QStringLiteral("itemsearch/formWidth"), width());
    settings.setValue(QStringLiteral("itemsearch/formHeight"), height());
    // Writes the file now, so the status logged next covers the write itself.
    settings.sync();
    qDebug() << "Settings status: " << settings.status();
}

void ItemSearchForm::showConfig()
{
    // The button follows the panel, so its pressed look is right even when the panel is opened or
    // closed by code.
    m_configButton->setChecked(true);
    m_scrollArea->setMaximumHeight(m_scrollArea->sizeHint().height());
    m_scrollArea->setMinimumHeight(0);
}

void ItemSearchForm::hideConfig()
{
    m_configButton->setChecked(false);
    // The panel is folded to height 0 rather than hidden, and on_configButton_clicked() reads that
    // height to tell the two states apart.
    m_scrollArea->setMaximumHeight(0);
    m_scrollArea->setMinimumHeight(0);
}

void ItemSearchForm::applyConfig()
{
    searchColumns.clear();
    if (m_search.at(3)->isChecked())
        searchColumns << QStringLiteral("name");
    if (m_search.at(1)->isChecked())
        searchColumns << QStringLiteral("code");
    if (m_search.at(8)->isChecked())
        searchColumns << QStringLiteral("description");

    QStringList conditions;
    // The slashes mark the place of the column expression, which the loop further down replaces.
    // With name and code ticked, two such conditions are joined by OR, and both use the same
    // :pItem.
    for (const QString &column : qAsConst(searchColumns))
        conditions << QStringLiteral("((LOWER(/item.") + column + QStringLiteral("/) like LOWER(:pItem))) ");
    // The left joins keep an item without a stock row, with an empty quantity, and repeat an item
    // for each stock row it has. COALESCE turns the missing stock id into 0, so stock_key is never
    // null as part of the paging key.
    QString text = QStringLiteral(
        "Select item.id AS id, item.code AS Sifra, item.part_number as `Kataloški broj`, item.name AS Artikal, "
        "item.measure AS Mjera, tax.name as Porez, item.price AS Cijena, its.quantity AS kolicina, "
        "COALESCE(its.id, 0) AS stock_key FROM item "
        "left join item_stock its on item.id = its.item_id LEFT JOIN subject on its.subject_id = subject.id "
        "LEFT JOIN tax on tax.id = item.tax_id where +item.type_id > 0 AND item.status_id = 1 AND (");
    text += conditions.join(QStringLiteral(" OR "));
    // COALESCE matters here: null LIKE '%%' is not true, so without it an item lacking a code,
    // description or part number would drop out even with empty filters. In the numeric conditions
    // a bound 0 makes the OR branch true and switches the filter off.
    text += QStringLiteral(
        ") AND (LOWER(COALESCE(item.code, '')) LIKE LOWER(:pCode)) AND (LOWER(COALESCE(item.description,'')) "
        "LIKE LOWER(:pDescription)) AND (LOWER(COALESCE(item.part_number,'')) LIKE LOWER(:pPartNumber)) AND "
        "(item.id = :pItemId OR :pItemId = 0) AND (item.tax_id = :pTaxId OR :pTaxId = 0) AND (item.collection_id "
        "= :pCollectionId OR :pCollectionId = 0) AND (item.price >= :pMinPrice OR :pMinPrice = 0) AND "
        "(item.price <= :pMaxPrice OR :pMaxPrice = 0) ");
    // Removes the function name but leaves its parentheses, so LOWER(:pCode) becomes (:pCode) and
    // the statement stays valid. This affects the code, description and part number filters as
    // well as the name pattern.
    if (m_caseSensitive->isChecked())
        text.remove(QStringLiteral("LOWER"));
    const QString ignored = m_ignoreString->text();
    // Wraps the column in one REPLACE per ignored character. For the characters "-." the name
    // becomes REPLACE(REPLACE(item.name, :pIgnore0,''), :pIgnore1,''). The columns share the
    // placeholders, so each character is bound once.
    for (const QString &column : qAsConst(searchColumns)) {
        QString expression = QStringLiteral("item.") + column;
        for (int i = 0; i < ignored.size(); ++i)
            expression = QStringLiteral("REPLACE(") + expression + QStringLiteral(", ") + ignorePlaceholder(i)
                         + QStringLiteral(",'')");
        text.replace(QStringLiteral("/item.") + column + QStringLiteral("/"), expression);
    }
    m_statementText = text;
    // Keeps the characters this statement has placeholders for. Without a search column no REPLACE
    // was written, so nothing may be bound for them.
    m_preparedIgnore = searchColumns.isEmpty() ? QString() : ignored;
    // Read in pages in the items' order: an item's row, once per stock row,
    // is told by the stock row's id, which the list does not show. The "+"
    // keeps SQLite from reading the items by their type's index, which would
    // sort every matching item before the first page.
    m_result->setSource(text, {QStringLiteral("id"), QStringLiteral("stock_key")}, 1);
    qDebug() << "Search query: " << text;
    applyShowFields();
}

void ItemSearchForm::applyShowFields()
{
    // Runs over the eight listed columns only; the ninth box, description, has no column here.
    for (int column = 0; column < 8; ++column)
        m_table->setColumnHidden(column, !m_show.at(column)->isChecked());
}

void ItemSearchForm::search()
{
    // The typed text may match anywhere in the column. With "-" ignored, "ab-12" becomes "%ab12%",
    // which also finds a stored "AB-12", because the statement strips the same character from the
    // column.
    QString pattern = QStringLiteral("%") + m_name->text() + QStringLiteral("%");
    const QString ignored = m_ignoreString->text();
    // The characters are taken out of the finished pattern, so an ignored "%" removes the outer
    // wildcards too. This comes before the wildcard text is translated: with "*" as that text,
    // "milk*1" ends up as "%milk%1%".
    for (const QChar c : ignored)
        pattern.remove(c, Qt::CaseSensitive);
    // An empty wildcard text puts "%" around every character.
    pattern.replace(m_sqlPercent->text(), QStringLiteral("%"));

    // An empty field gives 0, and so does text that does not parse as a number; both mean no limit
    // in the statement.
    auto price = [](const QLineEdit *field) -> QVariant {
        if (field->text().isEmpty())
            return 0;
        return field->text().toDouble();
    };
    // An empty text field gives "%%", which matches everything, and an ID that is not a whole
    // number becomes 0, which turns that filter off.
    PagedRows::Bindings values{
        {QStringLiteral(":pCode"), QStringLiteral("%") + m_code->text() + QStringLiteral("%")},
        {QStringLiteral(":pDescription"), QStringLiteral("%") + m_description->text() + QStringLiteral("%")},
        {QStringLiteral(":pPartNumber"), QStringLiteral("%") + m_partNumber->text() + QStringLiteral("%")},
        {QStringLiteral(":pItemId"), m_itemId->text().toInt(nullptr, 10)},
        {QStringLiteral(":pTaxId"), m_taxGroupList->currentData().toInt()},
        {QStringLiteral(":pCollectionId"), m_itemTypeList->currentData().toInt()},
        {QStringLiteral(":pMinPrice"), price(m_priceMin)},
        {QStringLiteral(":pMaxPrice"), price(m_priceMax)}};
    // Without search columns the statement has no name condition.
    if (!searchColumns.isEmpty())
        values.append({QStringLiteral(":pItem"), pattern});
    // Uses the copy taken by applyConfig(), not the field, so the number of bound values fits the
    // prepared placeholders even if the field has been edited since.
    for (int i = 0; i < m_preparedIgnore.size(); ++i)
        values.append({ignorePlaceholder(i), QString(m_preparedIgnore.at(i))});

    // Only the first page is read: a keystroke costs what the rows shown
    // cost, and the rest are read as the list is scrolled.
    QElapsedTimer clock;
    clock.start();
    if (m_result->select(values)) {
        // This text is only for the log; the query itself runs with bound values. As :pItem is
        // appended after :pItemId, the longer name is already replaced when the shorter one is
        // searched for.
        QString shown = m_statementText;
        for (const auto &value : qAsConst(values))
            shown.replace(value.first, value.second.toString());
        qDebug() << objectName() << "Time: " << clock.elapsed() << "\n" << shown;
    } else {
        qCritical() << m_result->lastError().text() << m_statementText << ", time: " << clock.elapsed();
    }
    qDebug() << " query time " << clock.elapsed();
    qDebug() << " set query " << clock.elapsed();
    // The first search replaces the start-up proxy here. From then on a table row has the same
    // number as a row of m_result, which displayCurrentItem() relies on.
    m_table->setModel(m_result);
    qDebug() << " set model " << clock.elapsed();
    // This call sets the mode of all columns, so it must come before the one that lets column 3,
    // the item name, take the remaining width.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    qDebug() << " headerview mode to contents" << clock.elapsed();
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    qDebug() << " headerview mode stretch nth" << clock.elapsed();
    // Hidden columns belong to the header's sections, so they are set again now that the result
    // model is in the table.
    applyShowFields();
    // The connection can be made only now, because the view gets a new selection model with a new
    // model. Qt::UniqueConnection keeps repeated searches from connecting the slot twice.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ItemSearchForm::displayCurrentItem, Qt::UniqueConnection);
    // With no current row, Down makes the view take its first visible row, so the top match is
    // selected and shown without a touch.
    next();
}

void ItemSearchForm::displayCurrentItem()
{
    if (m_table->selectionModel() && m_table->selectionModel()->hasSelection()) {
        const int row = m_table->currentIndex().row();
        const int id = m_result->record(row).value(QStringLiteral("id")).toInt();
        // The pointer refers to a row held by ItemModel and is not owned here. An id unknown to
        // that model gives null, which empties the label below and makes on_confirm_clicked()
        // refuse.
        item = static_cast<Item *>(ItemModel::instance()->rowsById.value(id));
    } else {
        qWarning() << objectName() << "Nije odabran artikal ";
    }
    m_currentName->setText(item ? item->code() + QLatin1Char('\n') + item->name() : QString());
}

void ItemSearchForm::sendKey(int key)
{
    // sendEvent() delivers at once and does not take ownership, so the event can live on the
    // stack. It goes straight to the table, which needs no keyboard focus for it.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), false, 1);
    QCoreApplication::sendEvent(m_table, &press);
}

void ItemSearchForm::prev()
{
    sendKey(Qt::Key_Up);
}

void ItemSearchForm::next()
{
    sendKey(Qt::Key_Down);
}

bool ItemSearchForm::eventFilter(QObject *watched, QEvent *event)
{
    // Up and Down are consumed here and passed to the table through prev() and next(), so the name
    // field never acts on them. Other keys go on to the field as usual.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up) {
            event->accept();
            prev();
            return true;
        }
        if (key == Qt::Key_Down) {
            event->accept();
            next();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ItemSearchForm::on_confirm_clicked()
{
    // The button, the Return key and a double click all come through here, so this one check keeps
    // the dialog from being accepted without an item.
    if (!item) {
        qCritical() << objectName() << "Nije odabran artikal";
        return;
    }
    accept();
}

void ItemSearchForm::on_tableView_doubleClicked(const QModelIndex &)
{
    // The first press of the double click has already made the row current, so item holds it by
    // now.
    on_confirm_clicked();
}

void ItemSearchForm::on_cancel_clicked()
{
    // Cleared before the dialog closes, so a caller that reads item after a cancel does not get
    // the last row looked at.
    item = nullptr;
    reject();
}

void ItemSearchForm::on_configButton_clicked()
{
    // Goes by the panel's real height, not by the checked state, which the click has already
    // flipped; showConfig() and hideConfig() then set the button to match.
    if (m_scrollArea->height() == 0)
        showConfig();
    else
        hideConfig();
}

void ItemSearchForm::on_filters_clicked()
{
    // Only the view changes: search() reads the fields in the box even while it is hidden, so
    // values typed there keep filtering.
    m_groupBox->setVisible(m_filters->isChecked());
}

void ItemSearchForm::on_loadConfig_clicked()
{
    // Edits that were not saved are overwritten, and the dialog goes back to its stored size.
    loadConfig();
    applyConfig();
}

void ItemSearchForm::on_applyConfig_clicked()
{
    // Takes the settings into use for this dialog without storing them; the next search runs on
    // the new statement.
    applyConfig();
}

void ItemSearchForm::on_saveConfig_clicked()
{
    // Saving alone would leave the old statement in use, so the settings are applied as well
    // before the panel folds away.
    saveConfig();
    applyConfig();
    hideConfig();
}
