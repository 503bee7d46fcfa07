/*
 * Holds the lines of one document as a Qt table model, keeps their sums, and carries their changes
 * to the database. A changed line lands in m_changed and a wholesale change sets m_stale; nothing
 * is reckoned until a sum is read, when ensureFresh brings m_ledger up to date. Lines taken out
 * leave the table at once, but stored ones wait in m_replaced until dbSave deletes them and writes
 * the rest. The caller ends each save with saveCommitted or saveRolledBack, which settle what
 * m_journal and m_saved remember. The view functions at the end format the same lines for a
 * seven-column table.
 */
#include "DocumentItemModel.h"

#include "Baza.h"
#include "Discount.h"
#include "Document.h"
#include "DocumentItemDiscountModel.h"
#include "Item.h"
#include "ItemModel.h"
#include "ItemStock.h"
#include "ItemStockModel.h"
#include "PosCoreInterface.h"
#include "SqlByIds.h"
#include "SqlQuery.h"
#include "MasterDataResources.h"
#include "Tax.h"
#include "TaxModel.h"
#include "User.h"
#include "UserModel.h"
#include "UsersResources.h"

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QSqlError>
#include <QSqlQuery>
#include <QtMath>

#include <algorithm>

namespace {

constexpr double stockTolerance = 0.0001;
// Index of the last column, not the number of columns. It is also the delivery column, the one
// that flags() and setData() open for editing.
constexpr int lastColumn = 6;
constexpr int alignLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int alignRight = Qt::AlignRight | Qt::AlignVCenter;

const char *const errorIcon = ":/RES/Error.png";
const char *const unknownIcon = ":/RES/unknown.png";
const char *const sellerIcon = ":/RES/People.png";
const char *const deliveryIcon = ":/RES/Delivery.png";

// One icon object per resource: views compare and cache them cheaply.
QIcon lineIcon(const char *resource)
{
    // Keyed by the address of the text, not by its characters, so callers pass the constants
    // above. An equal text at another address would only make a second entry.
    static QHash<const char *, QIcon> icons;
    auto found = icons.find(resource);
    if (found == icons.end()) {
        // The resource calls come before the icon is built from its ":/RES" path, and run only
        // when the icon is not cached yet.
        UsersResources::ensure();
        MasterDataResources::ensure();
        found = icons.insert(resource, QIcon(QString::fromLatin1(resource)));
    }
    return found.value();
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

DocumentItemModel::DocumentItemModel(QObject *parent)
    : SyncTableTemplate<DocumentItem>(parent)
{
    setObjectName(QStringLiteral("DocumentItemModel"));
    // Rows changed by the template's own operations (addRow, mergeJson,
    // clear, dbDeleteAll) were not booked line by line: rebuild then.
    const auto stale = [this] {
        // appendLine and takeOutReplaced raise m_ownChange while they send their row signals,
        // because they keep the ledger in step themselves. Without the test each of their changes
        // would cost a full rebuild.
        if (m_ownChange == 0)
            markStale();
    };
    // Direct, so that the slot runs inside the emitting call, while m_ownChange still tells whose
    // change it is.
    connect(this, &QAbstractItemModel::modelReset, this, stale, Qt::DirectConnection);
    connect(this, &QAbstractItemModel::rowsInserted, this, stale, Qt::DirectConnection);
    connect(this, &QAbstractItemModel::rowsRemoved, this, stale, Qt::DirectConnection);
    connect(this, &QAbstractItemModel::rowsMoved, this, stale, Qt::DirectConnection);
    connect(this, &QAbstractItemModel::layoutChanged, this, stale, Qt::DirectConnection);
}

DocumentItemModel::~DocumentItemModel()
{
    // The template's destructor removes the rows: nothing is left to book.
    disconnect(this, nullptr, this, nullptr);
    // Lines queued for deletion are no longer in rows, so they are released here from their own
    // list. The database is not touched.
    dropReplaced();
}

// The tooltip of column 1 looks rows up in this model by item id, not by stock row id. Null is
// allowed: the tooltip then leaves that part out.
void DocumentItemModel::setStockByItem(ItemStockModel *model)
{
    m_stockByItem = model;
}

ItemStockModel *DocumentItemModel::stockByItem() const
{
    return m_stockByItem.data();
}

// ------------------------------------------------------------ bookkeeping

void DocumentItemModel::markStale()
{
    // Only a flag, so a burst of signals ends in one rebuild at the next read of a sum.
    m_stale = true;
}

void DocumentItemModel::lineChanged(DocumentItem *line)
{
    // The line is only noted here; its figures are booked by ensureFresh. Several changes between
    // two reads are thus booked once.
    m_changed.insert(line);
}

// The item and tax models may appear or be replaced after this model was made, so they are looked
// up again on each ensureFresh. A pointer that differs from the remembered one, null included,
// makes the sums stale; a new model is also connected, so its later changes do the same.
void DocumentItemModel::watchMasterData() const
{
    // A line's figures follow its item's current tax: when the item or tax
    // model changes (a merge from the server, a reload), every share is
    // reckoned again.
    QAbstractItemModel *items = ItemModel::existing();
    QAbstractItemModel *taxes = CachedModel<Tax>::existing();
    // The sums are read through const getters, yet reading them may refresh the cached state. The
    // cast lets the connections reach the non-const markStale.
    auto *self = const_cast<DocumentItemModel *>(this);
    const auto watch = [self](QAbstractItemModel *model) {
        const auto stale = [self] { self->markStale(); };
        connect(model, &QAbstractItemModel::modelReset, self, stale);
        connect(model, &QAbstractItemModel::dataChanged, self, stale);
        connect(model, &QAbstractItemModel::rowsInserted, self, stale);
        connect(model, &QAbstractItemModel::rowsRemoved, self, stale);
    };
    if (items != m_watchedItems.data()) {
        m_watchedItems = items;
        if (items)
            watch(items);
        m_stale = true;
    }
    if (taxes != m_watchedTaxes.data()) {
        m_watchedTaxes = taxes;
        if (taxes)
            watch(taxes);
        m_stale = true;
    }
}

void DocumentItemModel::ensureFresh() const
{
    watchMasterData();
    // The size test also catches rows that came or went without setting the flag. A rebuild covers
    // every line, so single changes noted meanwhile are dropped; otherwise only the lines in
    // m_changed are booked again.
    if (m_stale || m_ledger.size() != rows.size()) {
        auto *self = const_cast<DocumentItemModel *>(this);
        // Lines that entered through the template did not pass through appendLine, so this is
        // where they get their listener. Without it their later changes would not be noted.
        for (Record *row : rows)
            static_cast<DocumentItem *>(row)->setListener(self);
        m_ledger.rebuild(rows);
        m_changed.clear();
        m_stale = false;
        return;
    }
    if (m_changed.isEmpty())
        return;
    for (DocumentItem *line : qAsConst(m_changed)) {
        // A line may have been noted although the ledger does not hold it; there is no entry to
        // update then.
        if (!m_ledger.contains(line))
            continue;
        m_ledger.update(line, rows);
        line->noteTaken();
    }
    m_changed.clear();
}

// ------------------------------------------------------------ sums

double DocumentItemModel::total() const
{
    ensureFresh();
    // The ledger adds in Decimal and the conversion to double comes last, so the rounding of
    // doubles does not pile up from line to line. The other sums below work the same way.
    return m_ledger.sums().total.toDouble();
}

double DocumentItemModel::taxBaseSum() const
{
    ensureFresh();
    return m_ledger.sums().taxBase.toDouble();
}

bool DocumentItemModel::hasTaxExemptLine() const
{
    // Reads the lines directly and needs no ledger. An empty document gives false.
    return std::any_of(rows.cbegin(), rows.cend(),
                       [](const Record *row) { return static_cast<const DocumentItem *>(row)->taxExemptId() != 0; });
}

double DocumentItemModel::totalExempt() const
{
    ensureFresh();
    return m_ledger.sums().exemptTax.toDouble();
}

double DocumentItemModel::taxTotal() const
{
    ensureFresh();
    return m_ledger.sums().tax.toDouble();
}

double DocumentItemModel::discountTotal() const
{
    ensureFresh();
    return m_ledger.sums().discount.toDouble();
}

double DocumentItemModel::netValueTotal() const
{
    ensureFresh();
    return m_ledger.sums().netValue.toDouble();
}

bool DocumentItemModel::hasDelivery() const
{
    ensureFresh();
    return m_ledger.sums().delivered > 0;
}

int DocumentItemModel::warranties() const
{
    int count = 0;
    // Counts lines, not pieces: one line with quantity 3 of an item under warranty adds 1.
    for (Record *row : rows) {
        const Item *item = static_cast<DocumentItem *>(row)->item();
        if (item && !item->warranty().isEmpty())
            ++count;
    }
    return count;
}

QMap<int, double> DocumentItemModel::totalByTaxGroup() const
{
    QMap<int, Decimal> sums;
    for (Record *row : rows) {
        const auto *line = static_cast<DocumentItem *>(row);
        const Item *item = line->item();
        const Tax *tax = item ? item->tax() : nullptr;
        // Lines without an item, or whose item has no tax, are gathered under -1 instead of being
        // left out, so the groups together still cover all lines. Two lines of 10.00 and 5.50 in
        // group 2 give the entry 2 with 15.50.
        const int group = tax ? tax->taxGroup() : -1;
        sums[group] += line->figures().total();
    }
    QMap<int, double> result;
    for (auto it = sums.constBegin(); it != sums.constEnd(); ++it)
        result.insert(it.key(), it.value().toDouble());
    return result;
}

// ------------------------------------------------------------ stock

QString DocumentItemModel::stockKey(const DocumentItem *line)
{
    // A control character between the fields keeps neighbours apart. Without it size "1" with
    // colour "23" and size "12" with colour "3" would give the same key, and their quantities
    // would be added together.
    const QChar separator(0x1f);
    // A missing date gives an empty text, so it cannot be confused with the start of the epoch,
    // which gives "0".
    const auto stamp = [](const QDateTime &t) { return t.isNull() ? QString() : QString::number(t.toMSecsSinceEpoch()); };
    return QString::number(line->itemId()) + separator + QString::number(line->itemStockId()) + separator
           + line->size() + separator + line->color() + separator + line->batch() + separator + line->serial()
           + separator + line->dot() + separator + stamp(line->produced()) + separator + stamp(line->expires());
}

double DocumentItemModel::requiredQuantity(DocumentItem *di) const
{
    if (!di)
        return 0;
    const QString key = stockKey(di);
    Decimal sum;
    for (Record *row : rows) {
        const auto *line = static_cast<DocumentItem *>(row);
        // The item id is part of the key as well; comparing it first only saves building keys for
        // lines of other items. Lines of 2 and 3 with the same key both get 5, and a negative
        // quantity lowers the sum.
        if (line->itemId() == di->itemId() && stockKey(line) == key)
            sum += Decimal::fromDouble(line->quantity());
    }
    return sum.toDouble();
}

bool DocumentItemModel::stockChecked(const DocumentItem *di) const
{
    const Item *item = di->item();
    // All of these must hold for stock to matter. When one fails, both missingFlags paths clear
    // the Stock bit, whatever the line itself reported.
    return m_stock == -1 && item && item->typeId() == 1 && PosCoreInterface::stockRequired();
}

int DocumentItemModel::availableMissing(DocumentItem *di, const Decimal &required) const
{
    int flags = di->missingFlags(nullptr);
    if (!stockChecked(di))
        return flags & ~int(Item::Stock);
    // Stays zero when the line names no loaded stock row, so a checked line with quantity 1 and no
    // such row is reported as missing.
    double available = 0;
    if (const auto *row = static_cast<ItemStock *>(ItemStockModel::instance()->rowsById.value(di->itemStockId())))
        available = row->quantity(di->reserve());
    // The sum of all equal lines is tested, not this line's own quantity. With 4 available, 5
    // required leaves 1 and sets the bit; 4 required leaves 0 and does not.
    if (required.toDouble() - available > stockTolerance)
        flags |= Item::Stock;
    return flags;
}

int DocumentItemModel::missingFlags(DocumentItem *di) const
{
    if (!di)
        return 0;
    // The lines' sum is only wanted where stock is checked; the line table
    // asks this for every row it paints.
    if (!stockChecked(di))
        return di->missingFlags(nullptr) & ~int(Item::Stock);
    return availableMissing(di, Decimal::fromDouble(requiredQuantity(di)));
}

int DocumentItemModel::missingFlags() const
{
    // Required quantities of every group of equal lines in one pass, so the
    // check stays linear in the number of lines.
    QHash<QString, Decimal> required;
    // The first pass must finish before any line is tested, since a later line may add to an
    // earlier one's group. Lines of 2 and 3 of the same stock are both tested as 5, so 4 available
    // is too little although either line alone would fit.
    for (Record *row : rows) {
        const auto *line = static_cast<DocumentItem *>(row);
        required[stockKey(line)] += Decimal::fromDouble(line->quantity());
    }
    int flags = 0;
    for (Record *row : rows) {
        auto *line = static_cast<DocumentItem *>(row);
        flags |= availableMissing(line, required.value(stockKey(line)));
    }
    return flags;
}

void DocumentItemModel::reloadStock()
{
    // The rows the lines name, read together: a read of each row by its own
    // statement costs a prepare per line.
    ItemStockModel *stock = ItemStockModel::instance();
    QMap<int, Record *> wanted;
    for (Record *row : qAsConst(rows)) {
        const int stockId = static_cast<DocumentItem *>(row)->itemStockId();
        // Only stock rows already loaded in the stock model are refreshed. Lines naming the same
        // row share one entry, so it is read once.
        if (Record *stockRow = stockId != 0 ? stock->rowsById.value(stockId) : nullptr)
            wanted.insert(stockId, stockRow);
    }
    if (wanted.isEmpty())
        return;
    qDebug() << "ucitavanje zaliha iz baza " << wanted.keys();
    QString error;
    // The ids are handed over as a separate list, so the callback may take entries out of wanted
    // while rows arrive. What remains there afterwards was not found in the table.
    const bool read = selectByIds(Baza::instance()->database(),
                                  QStringLiteral("SELECT * FROM %1").arg(wanted.first()->tableName()),
                                  wanted.keys(), [&wanted](const QSqlQuery &query) {
                                      Record *stockRow = wanted.take(query.value(QStringLiteral("id")).toInt());
                                      if (!stockRow)
                                          return;
                                      stockRow->fromSqlRecord(query.record());
                                  },
                                  &error);
    // Leaving here matters: after a failed read wanted still holds rows that were never looked at,
    // and the loop below would mark them as new.
    if (!read) {
        qWarning() << objectName() << "Zalihe nisu ucitane iz baze" << error;
        return;
    }
    // Rows the database no longer holds are taken as new, as a load of
    // each one would take them.
    for (Record *gone : qAsConst(wanted)) {
        qWarning() << objectName() << "Zapis zalihe nije u bazi" << gone->id();
        gone->setState(Record::New);
    }
}

// ------------------------------------------------------------ document id, detach

void DocumentItemModel::setDocumentId(int documentId)
{
    // Runs even when the model already has this id, since lines added later may still lack it. The
    // return further down only spares the name and the signal.
    for (Record *row : qAsConst(rows)) {
        auto *line = static_cast<DocumentItem *>(row);
        // A line that has the id already needs no write: the result of
        // writing it again would be the same.
        if (line->writtenDocumentId() != documentId)
            line->setDocumentId(documentId);
    }
    if (documentId == m_documentId)
        return;
    setObjectName(objectName() + QStringLiteral(" - ") + QString::number(documentId));
    m_documentId = documentId;
    emit documentIdChanged(documentId);
}

void DocumentItemModel::dbDetach()
{
    // The copy must not delete lines of the document it was copied from.
    dropReplaced();
    // What the journal and m_saved remember belongs to the earlier document; a later commit or
    // roll back must not apply it to the detached lines.
    m_journal.clear();
    m_saved.clear();
    for (Record *row : qAsConst(rows)) {
        auto *line = static_cast<DocumentItem *>(row);
        line->removeValue(QStringLiteral("document_id"));
        line->forgetDocumentId();
        line->dbDetach();
    }
    // The lines stay in rows and only the index by id is emptied. dbSave enters a line again when
    // saving gives it another id.
    rowsById.clear();
}

// ------------------------------------------------------------ loading

bool DocumentItemModel::loadRows(const QString &statement, const QVariantList &values, int documentId)
{
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.setForwardOnly(true);
    bool ran = false;
    if (values.isEmpty()) {
        ran = query.exec(statement);
    } else if (query.prepare(statement)) {
        for (const QVariant &v : values)
            query.addBindValue(v);
        ran = execQuery(query);
    }
    if (!ran) {
        // Nothing has been replaced yet at this point, so a failed query leaves the present lines
        // and the deletion queue as they were.
        qCritical() << objectName() << "Greska ucitavanja stavki za dokument " << documentId
                    << query.lastError().text();
        return false;
    }
    QMap<int, Record *> index;
    while (query.next()) {
        auto *line = new DocumentItem;
        line->fromSqlRecord(query.record());
        auto found = index.find(line->id());
        // A join can return the same line more than once. The later copy takes the place of the
        // earlier one, which is deleted here because nothing else holds it yet.
        if (found != index.end()) {
            delete found.value();
            found.value() = line;
        } else {
            index.insert(line->id(), line);
        }
    }
    // The table's lines replace whatever was queued for deletion.
    dropReplaced();
    m_journal.clear();
    m_saved.clear();
    resetToIndex(index);
    // Set before totalChanged, whose receivers may ask for a sum at once.
    m_stale = true;
    emit totalChanged();
    return true;
}

void DocumentItemModel::load(int documentId)
{
    qDebug() << objectName() << QStringLiteral("Učitavanje stavki za dokument") << documentId;
    loadRows(QStringLiteral("SELECT * FROM document_item where document_id = ") + QString::number(documentId),
             QVariantList(), documentId);
}

void DocumentItemModel::loadRelated(int document_id, const QString &layer)
{
    qDebug() << QStringLiteral("Učitavanje povezanih dokumenata ") << document_id << layer;
    // Fetches the lines of the child documents in the given layer, not those of the document
    // itself: with children 8 and 9 the lines of both are loaded. The values are bound by
    // position, so the layer must stay first in the list.
    loadRows(QStringLiteral("select di.* from document d INNER join document_graph dg on dg.parent_id = d.id and "
                            "dg.layer = ? INNER join document_item di on dg.child_id = di.document_id where d.id = ? "),
             QVariantList{layer, document_id}, document_id);
}

// ------------------------------------------------------------ merging

bool DocumentItemModel::equalForMerge(DocumentItem *row, DocumentItem *di) const
{
    // Same item: the candidates are the lines of di's item.
    if (row->figures().priceWithTax.rounded(4) != di->figures().priceWithTax.rounded(4)) {
        // Reached only when the prices with tax differ after rounding to four decimals. 1.99996
        // and 2.00004 both become 2.0000 and do not stop the merge.
        qDebug() << QStringLiteral("Stavka nije spojena jer je različita cijena artikla ");
        return false;
    }
    if (row->userId() != di->userId()) {
        qDebug() << "Stavka nije spojena jer je dodaje drugi korisnik ";
        return false;
    }
    if (!row->sameStock(di)) {
        qDebug() << "Stavka nije spojena jer je nisu iste zalihe ";
        return false;
    }
    // The discounts must match too, because merge goes on to join both lists into the one line
    // that remains.
    return row->discounts()->equals(di->discounts());
}

void DocumentItemModel::deleteAllOnSave()
{
    // A copy, because takeOutReplaced removes from rows during the loop. Going from the end also
    // means that no remaining line has to move.
    const QList<Record *> lines = rows;
    for (int i = lines.size() - 1; i >= 0; --i)
        takeOutReplaced(static_cast<DocumentItem *>(lines.at(i)));
    emit totalChanged();
}

void DocumentItemModel::deleteRowsOnSave(const QList<int> &positions)
{
    // Positions are turned into lines before anything is removed, since each removal shifts those
    // behind it: after row 1 goes, the former row 2 sits at 1. Repeated positions and those
    // without a line drop out here.
    QList<DocumentItem *> chosen;
    for (int position : positions) {
        DocumentItem *line = at(position);
        if (line && !chosen.contains(line))
            chosen.append(line);
    }
    if (chosen.isEmpty())
        return;
    for (DocumentItem *line : qAsConst(chosen))
        takeOutReplaced(line);
    emit totalChanged();
}

void DocumentItemModel::restoreRowLists(const RowLists &lists)
{
    SyncTableTemplate<DocumentItem>::restoreRowLists(lists);
    // A line that is back in the table must leave the deletion queue, or the next save would
    // delete it from the database while it is still shown.
    for (Record *row : qAsConst(rows))
        m_replaced.removeAll(static_cast<DocumentItem *>(row));
}

// Takes one line out of the table, the id index and the ledger together. A stored line moves to
// m_replaced; a new one is released at once, so callers must not use the pointer afterwards. A
// line that is not in rows is left alone. No totalChanged is sent: that is up to the caller, once
// for the whole operation.
void DocumentItemModel::takeOutReplaced(DocumentItem *row)
{
    const int position = rows.lastIndexOf(row);
    if (position < 0)
        return;
    // Raised before the removal starts and lowered only after endRemoveRows, because rowsRemoved
    // is sent from there and the constructor's slot must still see it.
    ++m_ownChange;
    beginRemoveRows(QModelIndex(), position, position);
    rows.removeAt(position);
    // The entry is erased only if it points to this very line; another line may be registered
    // under the same id.
    auto found = rowsById.find(row->id());
    if (found != rowsById.end() && found.value() == row)
        rowsById.erase(found);
    m_ledger.remove(row);
    m_changed.remove(row);
    if (row->listener() == this)
        row->setListener(nullptr);
    // A stored line leaves the table with the document's next save, inside
    // its transaction: a save that fails loses nothing.
    if (row->state() != Record::New)
        m_replaced.append(row);
    else
        releaseRow(row);
    endRemoveRows();
    --m_ownChange;
}

void DocumentItemModel::appendLine(DocumentItem *line)
{
    const int position = rows.size();
    ++m_ownChange;
    beginInsertRows(QModelIndex(), position, position);
    qDebug() << objectName() << "Add row to model" << line;
    line->addObserver(this);
    // A line with an id is registered under it. One without is marked new and stays out of the
    // index, where several lines with id 0 would overwrite each other.
    if (line->id() != 0)
        rowsById.insert(line->id(), line);
    else
        line->setState(Record::New);
    rows.append(line);
    // rows has already grown by one, so a ledger that was in step is exactly one shorter. If it
    // was not, the line is not booked here and ensureFresh rebuilds everything at the next read.
    if (!m_stale && m_ledger.size() == rows.size() - 1)
        m_ledger.append(line);
    line->setListener(this);
    endInsertRows();
    --m_ownChange;
}

// Adds di, first joining it with an equal line if there is one. The older line gives its quantity
// and discounts to di and is taken out, and di goes to the end, so the joined line moves there
// too. True means di is now in the table; false means it was null or cancelled out and was not
// added.
bool DocumentItemModel::merge(DocumentItem *di)
{
    if (!di)
        return false;
    ensureFresh();
    DocumentItem *equal = nullptr;
    if (di->item()) {
        // The candidates come from the ledger, which is why ensureFresh has to run first. di may
        // itself be among them and is skipped, so it is not joined with itself.
        const QVector<DocumentItem *> candidates = m_ledger.linesOfItem(di->itemId());
        for (DocumentItem *row : candidates) {
            if (row != di && row->item() && equalForMerge(row, di)) {
                equal = row;
                break;
            }
        }
    }
    if (equal) {
        // An existing 2 and an added 3 leave one line of 5; an existing 2 and an added -2 give
        // zero, and no line is left.
        const Decimal sum = Decimal::fromDouble(equal->quantity()) + Decimal::fromDouble(di->quantity());
        if (!sum.isZero())
            di->setQuantity(sum.toDouble());
        di->discounts()->mergeModel(equal->discounts());
        di->recalculate();
        takeOutReplaced(equal);
        if (sum.isZero()) {
            // An addition and an equal return cancel out.
            emit totalChanged();
            return false;
        }
    }
    appendLine(di);
    emit totalChanged();
    return true;
}

// Always makes a line of its own, without looking for an equal one as merge does: adding the same
// item twice gives two lines. An id for which the line finds no item adds nothing, yet
// totalChanged is still sent.
void DocumentItemModel::addItemId(int itemId, double quantity)
{
    auto *line = new DocumentItem;
    line->setItemId(itemId);
    line->setQuantity(quantity);
    if (line->item()) {
        appendLine(line);
    } else {
        delete line;
        qDebug() << objectName() << "Artikal nije dodat " << itemId;
    }
    emit totalChanged();
}

// ------------------------------------------------------------ discounts

void DocumentItemModel::announceRow(int row)
{
    // One changed value can alter the texts and icons of other cells, so the whole row is
    // announced.
    emit dataChanged(index(row, 0), index(row, lastColumn));
}

void DocumentItemModel::applyDiscount(Discount *d, const QModelIndexList &selected)
{
    QList<int> chosen;
    QSet<int> seen;
    // A selection lists cells, so one row can turn up once for each column. Each row is taken
    // once, or it would receive the discount several times.
    for (const QModelIndex &cell : selected) {
        const int row = cell.row();
        if (seen.contains(row))
            continue;
        seen.insert(row);
        DocumentItem *line = at(row);
        if (line && line->acceptsDiscount(d))
            chosen.append(row);
    }
    if (chosen.isEmpty()) {
        qWarning() << objectName() << "Nije odabran artikal za popust";
        return;
    }
    // Selections come in the order of clicking. Sorting makes the lowest selected row in the table
    // the one that takes the rounding remainder.
    std::sort(chosen.begin(), chosen.end());

    // No discount means removal: each chosen line is given null instead.
    if (!d) {
        for (int row : qAsConst(chosen)) {
            DocumentItem *line = at(row);
            qDebug() << objectName() << "Brisanje popusta" << d << " za artikal" << line;
            line->addDiscount(nullptr);
            announceRow(row);
        }
        emit totalChanged();
        return;
    }

    qDebug() << objectName() << "Primjena popusta " << d << " za redove " << chosen;
    const bool onDiscounted = d->apply() == 2;
    QVector<Decimal> bases;
    bases.reserve(chosen.size());
    Decimal sum;
    // All bases are read before the first line is changed. Reading them in the loop below would
    // mix figures from before and after the discount, and the shares would no longer fit the sum.
    for (int row : qAsConst(chosen)) {
        const LineArithmetic::Figures f = at(row)->figures();
        const Decimal base = onDiscounted ? f.total() : f.amount;
        bases.append(base);
        sum += base;
    }
    // The shares are proportions of this sum, so zero cannot be divided by and a negative sum
    // gives no sensible split. The lines are still unchanged here.
    if (sum.sign() <= 0) {
        qWarning() << objectName() << "Ne moze se racunati popust za iznos " << sum.toDouble();
        return;
    }
    const Decimal amount = Decimal::fromDouble(d->amount());
    // Only a discount with an amount of its own is split. With a zero amount every line is given
    // the same discount as it stands.
    const bool fixed = !amount.isZero();
    // The shares add up to the discount's amount in every mode: the last
    // line takes what the others left.
    Decimal remainder = amount;
    for (int i = 0; i < chosen.size(); ++i) {
        const int row = chosen.at(i);
        DocumentItem *line = at(row);
        qDebug() << objectName() << "Primjena popusta" << d << " za stavku " << row << line;
        if (fixed) {
            // The share is worked out in hundredths, rounded to a whole number and scaled back. An
            // amount of 10 over three lines of 20 gives 10 * 20 * 100 / 60 = 333.33, so 333 and
            // then 3.33; the last line takes the remaining 3.34.
            const Decimal share =
                (amount * bases.at(i) * LineArithmetic::hundred()).dividedBy(sum, 0).dividedBy(LineArithmetic::hundred(), 2);
            // Each line gets its share through a copy, so the caller's discount keeps the full
            // amount.
            Discount copy(*d);
            copy.setAmount((i == chosen.size() - 1 ? remainder : share).toDouble());
            remainder -= share;
            line->addDiscount(&copy);
        } else {
            line->addDiscount(d);
        }
        announceRow(row);
    }
    emit totalChanged();
}

void DocumentItemModel::clearEmptyDiscounts()
{
    for (int i = rows.size() - 1; i >= 0; --i)
        static_cast<DocumentItem *>(rows.at(i))->discounts()->clearEmptyDiscounts();
    // An empty table has no last row to name in the signal.
    if (!rows.isEmpty())
        emit dataChanged(index(0, 0), index(rows.size() - 1, lastColumn));
    emit totalChanged();
}

// A row without a line changes nothing and sends no signal; the same holds for setItemTotal and
// setItemQuantity below.
void DocumentItemModel::setItemPrice(double price, int row)
{
    DocumentItem *line = at(row);
    if (!line)
        return;
    line->setPrice(price);
    announceRow(row);
    emit totalChanged();
}

void DocumentItemModel::setItemTotal(double total, int row)
{
    DocumentItem *line = at(row);
    if (!line)
        return;
    line->setTotal(total);
    announceRow(row);
    emit totalChanged();
}

void DocumentItemModel::setItemQuantity(double quantity, int row)
{
    DocumentItem *line = at(row);
    if (!line)
        return;
    line->setQuantity(quantity);
    announceRow(row);
    emit totalChanged();
}

// ------------------------------------------------------------ saving

void DocumentItemModel::dropReplaced()
{
    // Each line leaves the list before it is released, so the list does not hold a pointer already
    // given up.
    while (!m_replaced.isEmpty())
        releaseRow(m_replaced.takeLast());
}

// Deletes the queued lines first, then writes those that need it, and stops at the first failure
// with writeError set. It neither opens nor ends a transaction: the caller does, and then calls
// saveCommitted or saveRolledBack. Until then deleted lines stay in memory and the journal keeps
// what is needed to go back.
bool DocumentItemModel::dbSave()
{
    // A save whose caller never said how its transaction ended counts as
    // committed once the next save starts.
    if (!m_journal.isEmpty() || !m_saved.isEmpty())
        saveCommitted();
    writeError.clear();

    for (DocumentItem *line : qAsConst(m_replaced)) {
        if (line->state() == Record::New)
            continue;
        m_journal.keep(line);
        // The database drops the discount rows with their line (cascade);
        // deleting them first does the same where it does not cascade.
        QSqlQuery discounts = sqlQuery(Baza::instance()->database());
        discounts.prepare(QStringLiteral("DELETE FROM document_item_discount WHERE document_item_id = ?"));
        discounts.addBindValue(line->id());
        if (!execQuery(discounts)) {
            writeError = discounts.lastError().text();
            qCritical() << objectName() << "greska brisanja popusta stavke" << line->id() << writeError;
            return false;
        }
        if (!line->deleteFromTable()) {
            writeError = line->lastError();
            return false;
        }
        // Deleted: a repeated save skips it; a roll back restores the state.
        line->setState(Record::New);
    }

    for (Record *row : qAsConst(rows)) {
        auto *line = static_cast<DocumentItem *>(row);
        if (!line->needsSave())
            continue;
        // Noted before the write, so that a line whose save fails halfway also gets its discount
        // index rebuilt on a roll back.
        m_saved.append(line);
        const int old = line->id();
        if (!line->dbSave(&m_journal)) {
            writeError = line->lastError();
            return false;
        }
        const int now = line->id();
        // An insert gives the line its id: from 0 to 57, say, it is entered under 57. The old
        // entry goes only if it was this line's own.
        if (now != old) {
            if (rowsById.value(old) == line)
                rowsById.remove(old);
            rowsById.insert(now, line);
        }
    }
    return true;
}

void DocumentItemModel::saveCommitted()
{
    for (int i = m_replaced.size() - 1; i >= 0; --i) {
        DocumentItem *line = m_replaced.at(i);
        // Within the queue the new state marks lines that dbSave has deleted. The others are still
        // stored and wait for the next save.
        if (line->state() != Record::New)
            continue;
        m_replaced.removeAt(i);
        line->clearValues();
        releaseRow(line);
    }
    // Removed discount rows are let go only after the commit, since until then a roll back could
    // still need them.
    for (DocumentItem *line : qAsConst(m_saved))
        line->discounts()->releaseDeleted();
    m_journal.clear();
    m_saved.clear();
}

void DocumentItemModel::saveRolledBack()
{
    // Must come first, because the indexes below are built from the restored ids. The deletion
    // queue is left as it is: with their state restored, its lines are deleted again by the next
    // save.
    m_journal.restore();
    // Ids given by the rolled-back inserts are gone again.
    QMap<int, Record *> index;
    for (Record *row : qAsConst(rows)) {
        if (row->id() != 0)
            index.insert(row->id(), row);
    }
    rowsById = index;
    // The discount rows of these lines may have received ids in the same failed save, so their
    // index is rebuilt in the same way. Rows with id 0 stay out of it.
    for (DocumentItem *line : qAsConst(m_saved)) {
        DocumentItemDiscountModel *discounts = line->discounts();
        QMap<int, Record *> discountIndex;
        for (Record *row : qAsConst(discounts->rows)) {
            if (row->id() != 0)
                discountIndex.insert(row->id(), row);
        }
        discounts->rowsById = discountIndex;
    }
    m_saved.clear();
}

// ------------------------------------------------------------ receipt table

int DocumentItemModel::columnCount(const QModelIndex &) const
{
    return lastColumn + 1;
}

QVariant DocumentItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return alignLeft;
    if (role != Qt::DisplayRole)
        return QVariant();
    // The column numbers are shared with display, decoration, toolTip and edit, and data() tests
    // for column 5. Moving a column means changing all of them together.
    const QString lineBreak(QLatin1Char('\n'));
    switch (section) {
    case 0:
        return tr("rbr. šifra") + lineBreak + tr("naziv artikla");
    case 1:
        return tr("količina") + lineBreak + tr("mjera");
    case 2:
        return tr("cijena") + lineBreak + tr("cij.+pdv");
    case 3:
        return tr("popust %") + lineBreak + tr("iznos");
    case 4:
        return tr("porez %") + lineBreak + tr("iznos");
    case 5:
        return tr("ukupno");
    case 6:
        return tr("količina") + lineBreak + tr("za dostavu");
    default:
        return QVariant();
    }
}

Qt::ItemFlags DocumentItemModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = QAbstractItemModel::flags(index);
    return index.column() == lastColumn && !ownerReadOnly() ? base | Qt::ItemIsEditable : base;
}

bool DocumentItemModel::ownerReadOnly() const
{
    // The lines of a closed sale, or of one whose receipt is under way, are
    // what was (or is being) printed: their delivery is not changed either.
    const auto *owner = qobject_cast<const Document *>(parent());
    // A model whose parent is not a Document counts as editable.
    return owner && owner->isReadOnly();
}

bool DocumentItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != lastColumn)
        return false;
    // Asked again although flags() already does, since setData can be called without a look at the
    // flags, or by an editor opened before the document was closed.
    if (ownerReadOnly()) {
        qWarning() << objectName() << "Isporuka stavke nije izmijenjena, dokument se ne moze mijenjati";
        return false;
    }
    DocumentItem *line = at(index.row());
    if (!line)
        return false;
    // A value that is not a number converts to 0, so such input clears the delivery quantity.
    line->setDelivery(value.toDouble());
    emit dataChanged(index, index);
    return true;
}

QVariant DocumentItemModel::display(const DocumentItem *line, int row, int column) const
{
    const QString lineBreak(QLatin1Char('\n'));
    switch (column) {
    case 0:
        return QString::number(row + 1) + QStringLiteral(". ") + line->code() + QLatin1Char(' ') + line->variantText()
               + lineBreak + line->description();
    case 1:
        return fixed(line->quantity(), 3) + lineBreak + line->measure();
    case 2:
        return fixed(line->priceWithoutTax(), 2) + lineBreak + fixed(line->priceWithTax(), 2);
    case 3:
        return fixed(line->discountPercent(), 2) + lineBreak + fixed(line->discount(), 2);
    case 4: {
        // An exempt line shows the code of its exemption in place of the rate and the amount.
        if (line->taxExemptId() != 0)
            return line->taxExemptCode();
        const double rate = line->taxPercent();
        // The digits count the whole number, and trailing zeros drop out: 5.25 fits in three,
        // 17.25 needs four, and 17 stays "17".
        return QString::number(rate, 'g', rate < 10 ? 3 : 4) + QStringLiteral("%") + lineBreak
               + fixed(line->taxAmount(), 2);
    }
    case 5:
        return fixed(line->total(), 2);
    case 6:
        return fixed(line->delivery(), 3) + lineBreak + line->measure();
    default:
        return QVariant();
    }
}

QVariant DocumentItemModel::decoration(DocumentItem *line, int column) const
{
    switch (column) {
    case 0:
        if (line->userId() != 0)
            return lineIcon(sellerIcon);
        break;
    case 1: {
        const Item *item = line->item();
        if (!item || item->typeId() != 1)
            break;
        // Missing data or stock takes precedence over the milder icon below, which only tells that
        // no stock row has been chosen. This runs for each painted cell of the column, hence the
        // short way out in missingFlags.
        if (missingFlags(line) != 0)
            return lineIcon(errorIcon);
        if (line->itemStockId() == 0 && m_stock != 0)
            return lineIcon(unknownIcon);
        break;
    }
    case 2: {
        const Item *item = line->item();
        // Compared as texts of four decimals, so differences beyond those do not raise an icon.
        if (!item || fixed(item->price(), 4) == fixed(line->priceWithTax(), 4))
            break;
        // A line at 4.50 for an item priced 5.00 gets the unknown icon; if the item's own price is
        // practically zero, any differing line price gets the error icon.
        return lineIcon(qAbs(item->price()) <= LineArithmetic::zeroTolerance ? errorIcon : unknownIcon);
    }
    case 3:
        if (line->discountPercent() > 100)
            return lineIcon(errorIcon);
        break;
    case 5:
        if (line->delivery() > 0)
            return lineIcon(deliveryIcon);
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant DocumentItemModel::toolTip(DocumentItem *line, int column) const
{
    const QString lineBreak(QLatin1Char('\n'));
    switch (column) {
    case 0: {
        QString text = QStringLiteral("Id artikla: ") + QString::number(line->itemId());
        if (line->userId() != 0) {
            if (const User *seller = UserModel::instance()->byId(line->userId()))
                text += lineBreak + QStringLiteral("Prodavac: ") + seller->name();
        }
        return text;
    }
    case 1: {
        const QString measure = line->measure();
        QString text = QStringLiteral("Količina:  ") + fixed(line->quantity(), 3) + QLatin1Char(' ') + measure;
        if (line->itemStockId() != 0) {
            if (const auto *stock =
                    static_cast<ItemStock *>(ItemStockModel::instance()->rowsById.value(line->itemStockId()))) {
                text += lineBreak + QStringLiteral("Zalihe:   ")
                        + QString::number(stock->quantity(line->reserve()), 'g', 6) + QStringLiteral(" (")
                        + QString::number(stock->id()) + QLatin1Char(')') + lineBreak + QStringLiteral("Potrebno: ")
                        + QString::number(requiredQuantity(line), 'g', 6);
            }
        }
        // This second figure comes from the model set by setStockByItem, where the key is the item
        // id, unlike the stock row id used just above.
        if (const ItemStockModel *byItem = m_stockByItem.data()) {
            if (const auto *stock = static_cast<ItemStock *>(byItem->rowsById.value(line->itemId()))) {
                text += lineBreak + QStringLiteral("(Stanje zaliha ") + fixed(stock->quantity(line->reserve()), 3)
                        + QLatin1Char(' ') + measure + QLatin1Char(')');
            }
        }
        if (line->delivery() != 0) {
            text += lineBreak + QStringLiteral("(Za isporuku ") + fixed(line->delivery(), 3) + QLatin1Char(' ')
                    + measure + QLatin1Char(')');
        }
        return text;
    }
    case 2:
        return fixed(line->priceWithTax(), 4);
    case 3: {
        QString text;
        for (const Record *record : qAsConst(line->discounts()->rows)) {
            const auto *row = static_cast<const DocumentItemDiscount *>(record);
            text += QString::number(row->discountId()) + QLatin1Char(' ') + row->value(QStringLiteral("name")).toString()
                    + QLatin1Char(' ') + fixed(row->percent(), 2) + QStringLiteral("% ") + fixed(row->amount(), 2)
                    + lineBreak;
        }
        return text;
    }
    case 4:
    case 5:
    case 6:
        return QString();
    default:
        return QVariant();
    }
}

// Gives the bare numbers, not the rounded texts of display: a price of 12.3456 reaches an editor
// whole, although the cell shows 12.35.
QVariant DocumentItemModel::edit(const DocumentItem *line, int column) const
{
    switch (column) {
    case 0:
        return line->itemId();
    case 1:
        return line->quantity();
    case 2:
        return line->priceWithTax();
    case 3:
        return line->discount();
    case 4:
        return line->taxAmount();
    case 5:
        return line->total();
    case 6:
        return line->delivery();
    default:
        return QVariant();
    }
}

QVariant DocumentItemModel::data(const QModelIndex &index, int role) const
{
    // An index from another model, such as a sorting proxy, is refused because its row number may
    // mean a different line here.
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.model() != this)
        return QVariant();
    const int column = index.column();
    if (column > lastColumn)
        return QVariant();
    // Font and alignment depend on the column alone and are answered without fetching the line;
    // unsupported roles end here too.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::DecorationRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        break;
    case Qt::FontRole: {
        QFont font;
        if (column == 5)
            font.setWeight(75);
        return font;
    }
    case Qt::TextAlignmentRole:
        return column == 0 ? alignLeft : alignRight;
    default:
        return QVariant();
    }
    DocumentItem *line = at(index.row());
    if (!line)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return display(line, index.row(), column);
    case Qt::DecorationRole:
        return decoration(line, column);
    case Qt::EditRole:
        return edit(line, column);
    // Only the tooltip role can arrive here, as the first switch let just four roles through.
    default:
        return toolTip(line, column);
    }
}
