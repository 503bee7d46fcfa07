/*
 * Looks up one goods item for a receipt line by barcode, code, a configured column or an entry
 * ticket, lets the operator adjust it, and hands the line on through itemSelected. The lookups
 * meet in searchByField, which loads the item into m_item. itemChanged then copies m_item into the
 * boxes, and the radio buttons decide whether the line is added at once or waits for the add
 * button. Typing in the quantity and price boxes flows the other way, into m_item, with m_showing
 * keeping the two directions apart. After each handover m_item is a new object, so a pointer to it
 * must not be kept across on_itemAdd_clicked.
 */
#include "ItemSimpleSearchForm.h"

#include "AddDiscountForm.h"
#include "AmountText.h"
#include "Baza.h"
#include "ItemBarcodeModel.h"
#include "LineEdit.h"
#include "NumpadLineEdit.h"
#include "ReceiptItem.h"
#include "Record.h"
#include "SqlQuery.h"
#include "TimeSource.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalMapper>
#include <QSpacerItem>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QVBoxLayout>

#include <cmath>

namespace {

// %1 takes the icon's resource path; the wider left padding keeps the text clear of that icon.
const char *const entryStyle = "background-image: url(%1);\nbackground-position: left;\nbackground-repeat: no-repeat;\n"
                               "font-family: SegoeUI;\nfont-size: 12px;\npadding: 2 2 2 20;";

// The object name is more than a label: connectSlotsByName matches it against the
// on_<name>_<signal> slots, so renaming a box can silently cut its handler off.
QLineEdit *readOnlyBox(QWidget *parent, const char *name, Qt::Alignment alignment)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setAlignment(alignment);
    return box;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *made = new QLabel(text, parent);
    made->setObjectName(QLatin1String(name));
    return made;
}

// One step of a charging list: "=5" sets the value, any other entry adds
// the number after its first character ("+1"), `times` times over.
double applyStep(double current, const QString &entry, qint64 times = 1)
{
    // Setting ignores `times`, adding multiplies by it: from 2, "+1" with times 3 gives 5, while
    // "=5" gives 5 for any count. Text that is no number counts as 0.
    if (entry.startsWith(QLatin1Char('=')))
        return entry.mid(1).toDouble();
    return current + entry.mid(1).toDouble() * double(times);
}

} // namespace

ItemSimpleSearchForm::ItemSimpleSearchForm(QWidget *parent)
    : QWidget(parent)
{
    construct();
}

ItemSimpleSearchForm::ItemSimpleSearchForm()
    : QWidget(nullptr)
{
    construct();
}

ItemSimpleSearchForm::~ItemSimpleSearchForm()
{
    // The form owns only the line still being edited; lines already handed over belong to their
    // receiver.
    delete m_item;
}

void ItemSimpleSearchForm::construct()
{
    // Registering the pointer type by name lets it travel as a signal argument through queued
    // connections.
    qRegisterMetaType<ReceiptItem *>("ReceiptItem*");
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ItemSimpleSearchForm"));
    m_item = new ReceiptItem;
    buildForm();
    connect(m_discountButton, &QPushButton::clicked, this, &ItemSimpleSearchForm::selectDiscount);
    // Needs the children and their object names in place, so it must follow buildForm.
    QMetaObject::connectSlotsByName(this);
    // Connected after the by-name slots, and Qt calls slots in connection order: a click first
    // runs on_itemAdd_clicked, which focuses the code box, then reset moves the focus to the first
    // configured search box if there is one. An add started from searchByField calls the slot
    // directly and emits no reset.
    connect(m_itemAdd, &QPushButton::clicked, this, &ItemSimpleSearchForm::reset);
    // Leaving the quantity box or pressing Enter in it sends the operator back to the code box.
    connect(m_quantity, &QLineEdit::editingFinished, this, &ItemSimpleSearchForm::resetFocus);
    // Lets eventFilter see key presses before the code box handles them.
    m_code->installEventFilter(this);
    m_code->addIgnoreKey(Qt::Key(42));
    m_code->addIgnoreKey(Qt::Key(47));
}

// Creates the widgets by hand and gives them the object names that construct's by-name connection
// relies on. The visible texts can change freely, the object names cannot.
void ItemSimpleSearchForm::buildForm()
{
    resize(438, 568);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Form"));
    auto *layout = new QVBoxLayout(this);

    auto *group = new QGroupBox(QStringLiteral("Artikal"), this);
    group->setObjectName(QStringLiteral("Artikal"));
    // Kept as a member because setSearchFields later inserts its rows above the fixed ones.
    m_formLayout = new QFormLayout(group);
    m_formLayout->setObjectName(QStringLiteral("formLayout"));
    m_barcode = new LineEdit(group);
    m_barcode->setObjectName(QStringLiteral("barcode"));
    m_barcode->setAlignment(Qt::AlignCenter);
    m_barcode->setStyleSheet(QString::fromLatin1(entryStyle).arg(QStringLiteral(":/RES/Reader.png")));
    m_code = new LineEdit(group);
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setStyleSheet(QString::fromLatin1(entryStyle).arg(QStringLiteral(":/RES/Hashtag.png")));
    m_name = readOnlyBox(group, "artikalLineEdit", Qt::AlignCenter);
    m_measure = readOnlyBox(group, "mjeraLineEdit", Qt::AlignCenter);
    m_stock = readOnlyBox(group, "stanjeLineEdit", Qt::AlignRight | Qt::AlignVCenter);
    m_price = new NumpadLineEdit(group);
    m_price->setObjectName(QStringLiteral("cijenaLineEdit"));
    m_price->setReadOnly(true);
    m_price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_discount = readOnlyBox(group, "popustLineEdit", Qt::AlignRight | Qt::AlignVCenter);
    m_total = readOnlyBox(group, "ukupnoLineEdit", Qt::AlignRight | Qt::AlignVCenter);
    m_formLayout->addRow(label(group, "label_2", QStringLiteral("barkod")), m_barcode);
    m_formLayout->addRow(label(group, "label_4", QStringLiteral("šifra")), m_code);
    m_formLayout->addRow(label(group, "artikalLabel", QStringLiteral("artikal")), m_name);
    m_formLayout->addRow(label(group, "mjeraLabel", QStringLiteral("mjera")), m_measure);
    m_formLayout->addRow(label(group, "cijenaLabel_2", QStringLiteral("stanje")), m_stock);
    m_formLayout->addRow(label(group, "cijenaLabel", QStringLiteral("cijena")), m_price);
    m_formLayout->addRow(label(group, "label", QStringLiteral("popust")), m_discount);
    m_formLayout->addRow(label(group, "label_5", QStringLiteral("ukupno")), m_total);
    layout->addWidget(group);

    auto *fields = new QHBoxLayout;
    fields->setObjectName(QStringLiteral("fields"));
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    auto *choices = new QVBoxLayout(frame);
    m_keep = new QRadioButton(QStringLiteral("Zadrži i izmijeni"), frame);
    m_keep->setObjectName(QStringLiteral("radioButton_2"));
    m_addDefault = new QRadioButton(QStringLiteral("Dodaj jedinicu mjere"), frame);
    m_addDefault->setObjectName(QStringLiteral("itemAddDefault"));
    // With this choice on, a search that finds an item adds it straight away, without a further
    // key press.
    m_addDefault->setChecked(true);
    choices->addWidget(m_keep);
    choices->addWidget(m_addDefault);
    fields->addWidget(frame);
    m_discountButton = new QPushButton(QIcon(QStringLiteral(":/RES/Discount.png")), QStringLiteral("Popust"), this);
    m_discountButton->setObjectName(QStringLiteral("pushButton"));
    m_discountButton->setIconSize(QSize(32, 32));
    fields->addWidget(m_discountButton);
    fields->addWidget(label(this, "label_3", QStringLiteral("količina")));
    m_quantity = new NumpadLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("kolicinaLineEdit"));
    m_quantity->setAlignment(Qt::AlignCenter);
    fields->addWidget(m_quantity);
    m_itemAdd = new QPushButton(QIcon(QStringLiteral(":/RES/Item.png")), QStringLiteral("Dodaj\nartikal"), this);
    m_itemAdd->setObjectName(QStringLiteral("itemAdd"));
    m_itemAdd->setIconSize(QSize(32, 32));
    // In a dialog this lets Enter press the button while it has focus, which is where
    // searchByField puts the focus when the item is to be kept and changed.
    m_itemAdd->setAutoDefault(true);
    fields->addWidget(m_itemAdd, 1);
    layout->addLayout(fields);

    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *logoGrid = new QGridLayout;
    logoGrid->setObjectName(QStringLiteral("gridLayout"));
    auto *logo = new QFrame(this);
    logo->setObjectName(QStringLiteral("frame_2"));
    logo->setFixedSize(320, 64);
    logo->setFrameShape(QFrame::StyledPanel);
    logo->setFrameShadow(QFrame::Raised);
    logo->setStyleSheet(QStringLiteral("border-image: url(:/RES/vostrana-logo.png) 0 0 0 0 stretch stretch;\n"
                                       "border-width: 0px;"));
    logoGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    logoGrid->addWidget(logo, 0, 1);
    logoGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    layout->addLayout(logoGrid);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The chain starts at the code box, although the barcode row stands above it.
    setTabOrder(m_code, m_barcode);
    setTabOrder(m_barcode, m_price);
    setTabOrder(m_price, m_itemAdd);
    setTabOrder(m_itemAdd, m_discountButton);
    setTabOrder(m_discountButton, m_keep);
    setTabOrder(m_keep, m_addDefault);
    setTabOrder(m_addDefault, m_name);
    setTabOrder(m_name, m_measure);
    setTabOrder(m_measure, m_stock);
    setTabOrder(m_stock, m_discount);
}

// ------------------------------------------------------------ properties

void ItemSimpleSearchForm::setSearchFields(QString searchFields)
{
    // The value is a comma-separated list of column:caption pairs, and a missing caption falls
    // back to the column. "name:Naziv,code" gives a row captioned Naziv that searches name, and a
    // row captioned code that searches code.
    if (m_searchFields == searchFields)
        return;
    // Rows of an earlier value stay and keep their own mapper.
    m_fieldMapper = new QSignalMapper(this);
    m_searchFields = searchFields;
    const QStringList entries = searchFields.split(QLatin1Char(','));
    // Runs backwards because each row is inserted at the top, so the first entry ends up as the
    // topmost row.
    for (int i = entries.size() - 1; i >= 0; --i) {
        const QStringList parts = entries.at(i).split(QLatin1Char(':'));
        const QString column = parts.at(0);
        const QString text = parts.size() > 1 ? parts.at(1) : column;
        qDebug() << objectName() << " dodajem polje za pretragu" << parts;
        auto *caption = new QLabel(text, this);
        auto *box = new QLineEdit(this);
        box->setAlignment(Qt::AlignCenter);
        // Only the box of the first entry reacts to reset: it takes the focus with its text
        // selected, ready to be overwritten.
        if (i == 0) {
            connect(this, &ItemSimpleSearchForm::reset, box, &QLineEdit::selectAll);
            connect(this, &ItemSimpleSearchForm::reset, box, [box] { box->setFocus(); });
        }
        // The mapping works both ways: Enter in the box makes the mapper emit the column name, and
        // searchField uses that name to find the box again.
        m_fieldMapper->setMapping(box, column);
        connect(box, &QLineEdit::returnPressed, m_fieldMapper, QOverload<>::of(&QSignalMapper::map));
        m_formLayout->insertRow(0, caption, box);
    }
    emit searchFieldsChanged(m_searchFields);
    connect(m_fieldMapper, &QSignalMapper::mappedString, this,
            &ItemSimpleSearchForm::searchField);
}

// Read-only stops typing only; itemChanged still writes the price into the box. The signal is sent
// only on a real change, so two properties bound to each other do not loop.
void ItemSimpleSearchForm::setPriceEditable(bool priceEditable)
{
    if (m_priceEditable == priceEditable)
        return;
    m_price->setReadOnly(!priceEditable);
    m_priceEditable = priceEditable;
    emit priceEditableChanged(priceEditable);
}

// ------------------------------------------------------------ searching

void ItemSimpleSearchForm::searchField(QString name)
{
    // The sending mapper is asked first, so a box from an earlier setSearchFields call is looked
    // up in the mapper that knows it. A direct call has no such sender and uses the current
    // mapper.
    auto *mapper = qobject_cast<QSignalMapper *>(sender());
    if (!mapper)
        mapper = m_fieldMapper;
    auto *box = mapper ? qobject_cast<QLineEdit *>(mapper->mapping(name)) : nullptr;
    if (!box) {
        qWarning() << objectName() << "Nema polja za pretragu" << name;
        return;
    }
    box->selectAll();
    searchByField(name, box->text(), true);
}

// Turns the barcode into an item id and searches by that id. An id of 0 means the barcode is
// unknown, and the line then stays as it was.
void ItemSimpleSearchForm::barcodeInput(QString barcode)
{
    const int itemId = ItemBarcodeModel::instance()->findItemId(barcode);
    if (itemId != 0)
        searchByField(QStringLiteral("id"), QString::number(itemId), true);
    else
        qWarning() << "nije pronadjen barcode " << barcode;
    // Written after the search because an immediate add clears this box; the scanned code stays
    // readable and selected.
    m_barcode->setText(barcode);
    m_barcode->selectAll();
}

void ItemSimpleSearchForm::on_barcode_returnPressed()
{
    barcodeInput(m_barcode->text());
}

void ItemSimpleSearchForm::on_code_returnPressed()
{
    // A text beginning with T is taken as an entry ticket instead of a code; searchByField makes
    // that choice.
    searchByField(QStringLiteral("code"), m_code->text(), true);
    m_barcode->clear();
    m_code->selectAll();
}

// Loads the item whose column `field` equals `value` into m_item. lastCall is false when
// searchTicket calls in: it needs the item loaded, but neither shown nor added before price and
// quantity are worked out.
void ItemSimpleSearchForm::searchByField(QString field, QString value, bool lastCall)
{
    if (!isEnabled()) {
        qWarning() << objectName() << "Pretraga nije dozvoljena";
        return;
    }
    // searchTicket calls back into this method with an id it has already checked to be a number,
    // so the nested call cannot enter this branch again.
    if (value.startsWith(QLatin1Char('T'))) {
        // A rejected ticket ends the search here: nothing is shown or added.
        if (!searchTicket(value))
            return;
    } else {
        // The column comes from the configuration and reaches the
        // statement as a name: only a column of the item table is taken.
        if (!Record::hasColumn(QStringLiteral("item"), field)) {
            qWarning() << objectName() << "Nepoznato polje artikla" << field;
            return;
        }
        QSqlDatabase db = Baza::instance()->database();
        // A column name cannot be bound as a parameter, so it is quoted by the driver and joined
        // into the text, while the value is bound.
        const QString column = db.driver() ? db.driver()->escapeIdentifier(field, QSqlDriver::FieldName) : field;
        qDebug() << "Pretrazujem artikal po polju " << field << " = " << value;
        QSqlQuery query = sqlQuery(db);
        query.prepare(QStringLiteral("select item.* from item where item.") + column + QStringLiteral(" = :rid"));
        query.bindValue(QStringLiteral(":rid"), value);
        if (!execQuery(query)) {
            qCritical() << objectName() << query.lastError().text();
        } else {
            m_item->clear();
            // Only the first row is used. There is no ordering, so if several items share the
            // value the database decides which one is taken.
            if (query.next()) {
                m_item->setItemId(query.value(QStringLiteral("id")).toInt());
                if (m_item->itemId() != 0)
                    m_item->setMeasure(query.value(QStringLiteral("measure")).toString());
            } else {
                qWarning() << "nije pronadjen artikal " << field << " = " << value;
            }
        }
    }
    if (!lastCall)
        return;
    itemChanged();
    if (m_addDefault->isChecked())
        on_itemAdd_clicked();
    else
        m_itemAdd->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------ entry tickets

QChar ItemSimpleSearchForm::ticketCheckLetter(const QString &text)
{
    // Combines the low four bits of the characters by exclusive or, giving 0 to 15 and so a letter
    // from A to P. For "12" that is 1 xor 2 = 3, hence D. Characters above 255 are skipped, and
    // the order of the characters makes no difference.
    int check = 0;
    for (const QChar c : text) {
        if (c.unicode() < 256)
            check ^= c.unicode() & 0x0f;
    }
    return QChar('A' + check);
}

// A ticket reads T, item id, ten digits of entry time (yyMMddhhmm), check letter: "T422403151030F"
// is item 42, entered on 15 March 2024 at 10:30. Returns false if the ticket or a box is unusable,
// which stops the caller. Returns true otherwise, even when no item has that id; m_item then has
// id 0 and no charge is worked out.
bool ItemSimpleSearchForm::searchTicket(const QString &value)
{
    qDebug() << "Pretraga po ulaznici" << value;
    const QString body = value.mid(1);
    // A body of one character has nothing to sum, and an empty sum is A. Such a body still fails
    // below, because its item id is empty.
    const QChar check = body.size() < 2 ? QChar('A') : ticketCheckLetter(body.left(body.size() - 1));
    // The item id is what stands before the stamp: a code too short to hold
    // one (or holding something else) names no item.
    const QString itemId = body.size() > 11 ? body.left(body.size() - 11) : QString();
    bool idOk = false;
    itemId.toUInt(&idOk);
    if (body.isEmpty() || body.at(body.size() - 1) != check || !idOk) {
        qCritical() << objectName() << "Barkod je neispravan" << value;
        return false;
    }
    // The last eleven characters are the stamp and the check letter; dropping the letter leaves
    // the stamp.
    const QString stamp = body.right(11).left(10);

    double quantity = 0;
    double price = 0;
    // The boxes supply the starting values that "+" entries build on; an "=" entry replaces them.
    // They are read before the lookup, so an unreadable box leaves m_item untouched.
    if (!boxNumber(m_quantity->text(), quantity)) {
        qWarning() << objectName() << "Unesite ispravnu količinu";
        return false;
    }
    if (!boxNumber(m_price->text(), price)) {
        qWarning() << objectName() << "Unesite ispravnu cijenu";
        return false;
    }

    // Must come before the charging lists are read, because the default price entry uses the price
    // of the item loaded here.
    searchByField(QStringLiteral("id"), itemId, false);
    if (m_item->itemId() == 0)
        return true;

    const QDateTime entry = QDateTime::fromString(QStringLiteral("20") + stamp, QStringLiteral("yyyyMMddhhmm"));
    qDebug() << "Prepoznato vrijeme ulaza " << entry;
    qint64 elapsed = entry.isValid() ? entry.secsTo(TimeSource::now()) : 0;

    const int id = int(m_item->itemId());
    // Interval lengths are in seconds, like elapsed. Without properties of its own an item is
    // charged quantity 1 at its own price, and the default "=" entries keep those values however
    // many hours pass.
    const QStringList intervals = chargingList(id, QStringLiteral("multi-interval"), QStringLiteral("3600"));
    const QStringList quantities = chargingList(id, QStringLiteral("multi-quantity"), QStringLiteral("=1"));
    const QStringList prices = chargingList(id, QStringLiteral("multi-price"),
                                            QStringLiteral("=") + QString::number(m_item->price(), 'f', 2));
    qDebug() << "item_property multi-interval = " << intervals;
    qDebug() << "item_property multi-quantity = " << quantities;
    qDebug() << "item_property multi-price = " << prices;

    // The first interval is always charged: a stamp in the future or one
    // that is no time must not let the ticket through for nothing.
    const int listed = qMax(intervals.size(), qMax(quantities.size(), prices.size()));
    int i = 0;
    // Each round charges one started interval, and a list that has run out repeats its last entry.
    // With intervals 3600:1800, quantities =1:+1, prices =2:+1 and 9000 seconds elapsed, the first
    // round gives quantity 1 and price 2 with 5400 left, the second gives 2 and 3 with 3600 left.
    for (;; ++i) {
        if (i >= listed && i > 0)
            break;
        quantity = applyStep(quantity, quantities.value(i, quantities.last()));
        price = applyStep(price, prices.value(i, prices.last()));
        const int length = intervals.value(i, intervals.last()).toInt();
        // A length of 0, or one that is no number, ends the charging: this entry still counts, and
        // clearing elapsed skips the reckoning after the loop.
        if (length < 1) {
            elapsed = 0;
            break;
        }
        elapsed -= length;
        // A stay of exactly one interval is charged once; the next interval starts a second later.
        if (elapsed <= 0)
            break;
    }
    if (elapsed > 0) {
        // Past the lists every interval repeats the last entries: the rest
        // is reckoned at once, however old the ticket.
        const int length = intervals.last().toInt();
        if (length >= 1) {
            // Rounds up, so a started interval counts in full. In the example above 3600 seconds
            // are left at 1800 each: (3600 + 1799) / 1800 = 2, which brings quantity to 4 and
            // price to 5.
            const qint64 times = (elapsed + length - 1) / length;
            quantity = applyStep(quantity, quantities.last(), times);
            price = applyStep(price, prices.last(), times);
        }
    }
    m_item->setPrice(price);
    m_item->setQuantity(quantity);
    return true;
}

// Reads a colon-separated property of the item, or the fallback if the query fails or finds no
// row. The list is never empty, because split returns at least one entry; searchTicket depends on
// that when it calls last().
QStringList ItemSimpleSearchForm::chargingList(int itemId, const QString &name, const QString &fallback)
{
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("select value from item_property where name = :name and item_id = :iid"));
    query.bindValue(QStringLiteral(":name"), name);
    query.bindValue(QStringLiteral(":iid"), QString::number(itemId));
    if (!execQuery(query)) {
        qWarning() << objectName() << query.lastError().text();
        return fallback.split(QLatin1Char(':'));
    }
    if (query.next())
        return query.value(0).toString().split(QLatin1Char(':'));
    return fallback.split(QLatin1Char(':'));
}

// ------------------------------------------------------------ the line

bool ItemSimpleSearchForm::boxNumber(const QString &text, double &value)
{
    // An empty box counts 0.
    if (text.trimmed().isEmpty()) {
        value = 0;
        return true;
    }
    return AmountText::parse(text, &value);
}

// Refreshes the boxes from m_item, or empties them when it has no item id. The quantity box is
// left out on purpose of its use: a quantity may be entered before the item is looked up and must
// survive the search.
void ItemSimpleSearchForm::itemChanged()
{
    // Filling the boxes fires their textChanged signals. Without this flag the price handler would
    // write the rounded text back, turning 1.234 into 1.23, and call this method again.
    m_showing = true;
    if (m_item->itemId() != 0) {
        m_name->setText(m_item->name());
        // A price box with focus is being typed in; rewriting it would replace a half-typed number
        // and move the cursor.
        if (!m_price->hasFocus())
            m_price->setText(QString::number(m_item->price(), 'f', 2));
        m_measure->setText(m_item->measure());
        m_discount->setText(QString::number(m_item->discount(), 'f', 2));
        m_total->setText(QString::number(m_item->total(), 'f', 2));
        m_stock->setText(QString::number(m_item->stock(), 'f', 3));
    } else {
        for (QLineEdit *box : {static_cast<QLineEdit *>(m_name), static_cast<QLineEdit *>(m_price), m_measure,
                               m_discount, m_total, m_stock})
            box->clear();
    }
    // Cleared before events are processed, so that typing handled there counts as the operator's
    // input.
    m_showing = false;
    // Repaints at once, but also runs other waiting events, so slots of this form may run before
    // the call returns.
    QCoreApplication::processEvents();
}

void ItemSimpleSearchForm::on_kolicinaLineEdit_textChanged(const QString &text)
{
    // Needs no m_showing check, since itemChanged does not write to this box. Text that cannot be
    // read leaves the line's quantity as it was.
    double quantity = 0;
    if (!AmountText::parse(text, &quantity))
        return;
    m_item->setQuantity(quantity < 0 ? 0 : quantity);
    itemChanged();
}

void ItemSimpleSearchForm::on_cijenaLineEdit_textChanged(const QString &text)
{
    if (m_showing)
        return;
    double price = 0;
    if (!AmountText::parse(text, &price))
        return;
    m_item->setPrice(price);
    // Brings the total up to date; the price box itself is left alone while it has the focus.
    itemChanged();
}

void ItemSimpleSearchForm::on_popustLineEdit_textChanged(const QString &text)
{
    if (m_showing)
        return;
    double percent = 0;
    if (!AmountText::parse(text, &percent))
        return;
    // The percentage is limited to 0 to 99 and passed on as a negative number: 15 becomes -15, 120
    // becomes -99.
    m_item->setDiscountPercent(-qBound(0.0, percent, 99.0));
}

bool ItemSimpleSearchForm::eventFilter(QObject *watched, QEvent *event)
{
    // An asterisk in the code box turns what was typed into the quantity: 3 and then * sets
    // quantity 3 and empties the box for the code. If the text is empty, zero or no number, the
    // quantity box's keypad opens instead.
    if (watched == m_code && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Asterisk) {
        double quantity = 0;
        if (AmountText::parse(m_code->text(), &quantity) && quantity != 0) {
            m_quantity->setDouble(quantity);
            m_code->clear();
        } else {
            m_quantity->showNumpad();
        }
        // Swallows the key, so the asterisk never appears in the code.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ItemSimpleSearchForm::resetFocus()
{
    m_code->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------ handing over

void ItemSimpleSearchForm::on_itemAdd_clicked()
{
    // The boxes are checked before anything changes: a slip on the keypad
    // leaves the line as it was.
    double price = 0;
    double quantity = 0;
    const QString priceText = m_price->text().trimmed();
    const QString quantityText = m_quantity->text().trimmed();
    // Empty is tested separately because boxNumber reads an empty box as 0; here it has to mean
    // that the line keeps its own value.
    if (!priceText.isEmpty() && !boxNumber(priceText, price)) {
        qWarning() << objectName() << "Unesite ispravnu cijenu";
        return;
    }
    if (!quantityText.isEmpty() && !boxNumber(quantityText, quantity)) {
        qWarning() << objectName() << "Unesite ispravnu količinu";
        return;
    }
    if (m_item->itemId() == 0) {
        qWarning() << objectName() << "Potrebno je prvo odabrati artikal";
        return;
    }
    if (!priceText.isEmpty())
        m_item->setPrice(price);
    if (!quantityText.isEmpty())
        m_item->setQuantity(quantity);
    // Everything below must follow the handover: itemChanged then shows the fresh line, and a
    // change in the quantity box writes to that one, not to the line already given away.
    handOver();
    m_barcode->clear();
    m_code->clear();
    itemChanged();
    m_quantity->clear();
    m_code->setFocus(Qt::OtherFocusReason);
}

// Passes ownership of the line to whoever is connected to itemSelected; a receiver has to delete
// it.
void ItemSimpleSearchForm::handOver()
{
    ReceiptItem *line = m_item;
    // Replaced before the signal goes out, so a slot that calls back into the form already works
    // on the new line.
    m_item = new ReceiptItem;
    // Asked before emitting, because a receiver may delete the line; after the signal it is
    // touched only when nobody was connected.
    const bool kept = isSignalConnected(QMetaMethod::fromSignal(&ItemSimpleSearchForm::itemSelected));
    emit itemSelected(line);
    // Nobody took the line: it would be lost memory.
    if (!kept)
        delete line;
}

// Adds a discount picked in a modal dialog to the current line, which must already have an item.
// Cancelling adds nothing.
void ItemSimpleSearchForm::selectDiscount()
{
    if (m_item->itemId() == 0) {
        qWarning() << objectName() << "Potrebno je prvo odabrati artikal";
        return;
    }
    // The line copies the chosen discount, so the dialog can go at once.
    AddDiscountForm dialog(nullptr);
    dialog.setModal(true);
    if (dialog.exec() == QDialog::Accepted)
        m_item->addDiscount(dialog.selectedDiscount);
    // Shows the discount and total as they now stand on the line.
    itemChanged();
}
