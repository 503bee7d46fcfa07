/*
 * Loads the open presence documents, creates and closes them, and answers who is present and how
 * many are in an area. Two lazy indexes serve those questions: customerPresence fills the one by
 * customer and countAll the one by area. Signals of the model drop both by lowering their flags,
 * while the hashes keep their contents. addPresence and removePresence use this: they note the
 * flags, change the rows, patch the hashes and raise the flags again, which avoids a rebuild on
 * each passage.
 */
#include "PresenceModel.h"

#include "ActiveMask.h"
#include "MasterDataResources.h"
#include "Presence.h"
#include "PresenceResources.h"
#include "SqlCondition.h"
#include "Subject.h"

#include <QDebug>
#include <QIcon>

PresenceModel::PresenceModel(QObject *parent)
    : DocumentModel(parent)
{
    setObjectName(QStringLiteral("PresenceModel"));
    PresenceResources::ensure();
    MasterDataResources::ensure();
    // Every way rows can change lowers the flags, including changes made through the base class,
    // so that the next question rebuilds its index instead of meeting pointers to rows that have
    // gone.
    connect(this, &QAbstractItemModel::modelReset, this, &PresenceModel::dropIndex);
    connect(this, &QAbstractItemModel::rowsInserted, this, &PresenceModel::dropIndex);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &PresenceModel::dropIndex);
    connect(this, &QAbstractItemModel::rowsMoved, this, &PresenceModel::dropIndex);
    connect(this, &QAbstractItemModel::layoutChanged, this, &PresenceModel::dropIndex);
    connect(this, &QAbstractItemModel::dataChanged, this, &PresenceModel::dropIndex);
}

PresenceModel::~PresenceModel()
{
    // The base class empties the rows after this part is gone: its signals
    // must not reach the index any more.
    disconnect(this, nullptr, this, nullptr);
}

// Both early returns come before resetToIndex, so a bad mask or a failed query does not replace
// the rows with an empty set.
bool PresenceModel::load()
{
    bool isNumber = false;
    const int active = ActiveMask::number(&isNumber);
    if (!isNumber) {
        qWarning() << objectName() << "Maska aktivnih zapisa nije broj:" << ActiveMask::text();
        return false;
    }
    QList<Document *> loaded;
    const SqlCondition condition(QStringLiteral("type_id"), SqlCondition::Equal, presenceTypeId);
    if (!selectDocuments(condition, QStringLiteral(" AND status = 'open' and active = ? ORDER BY id DESC"), {active},
                         &loaded, "Greska ucitavanja dokumenata prisustva"))
        return false;
    QMap<int, Record *> index;
    for (Document *document : qAsConst(loaded))
        enter(index, document);
    resetToIndex(index);
    return true;
}

Document *PresenceModel::customerPresence(int subjectId) const
{
    // Documents without a customer are indexed under 0 as well; asking for 0 must not find one of
    // them.
    if (subjectId == 0)
        return nullptr;
    if (!m_indexed) {
        // Dropping the index only lowered the flag, so the old lists are still here and would be
        // doubled without this.
        m_byCustomer.clear();
        for (Record *row : rows) {
            auto *document = static_cast<Document *>(row);
            m_byCustomer[document->customerId()].append(document);
        }
        m_indexed = true;
    }
    // Customer and status can be changed on the document itself without a signal from the model,
    // so the index only proposes candidates and the document decides.
    for (Document *document : m_byCustomer.value(subjectId)) {
        if (document->customerId() == subjectId && document->status() == QLatin1String("open"))
            return document;
    }
    return nullptr;
}

void PresenceModel::addPresence(Document *document)
{
    // Both flags must be read before addRow, whose rowsInserted signal lowers them. An index that
    // was not valid before stays dropped, since patching it would leave out the other rows.
    const bool indexed = m_indexed;
    const bool counted = m_counted;
    addRow(document, false);
    if (indexed) {
        m_byCustomer[document->customerId()].append(document);
        m_indexed = true;
    }
    if (counted) {
        // Raised before recount, which does nothing while the flag is down.
        m_counted = true;
        recount(document);
    }
}

// The order is free here because recount takes the old area from m_countedIn, not from the
// document. Moving a document from area 3 to 5 with counts 2 and 0 leaves 1 and 1.
void PresenceModel::relocate(Document *document, int locationId)
{
    document->setLocationId(locationId);
    recount(document);
}

void PresenceModel::countAll() const
{
    m_occupied.clear();
    m_countedIn.clear();
    for (Record *row : rows) {
        auto *document = static_cast<Document *>(row);
        if (document->status() == QLatin1String("open")) {
            const int area = document->locationId();
            ++m_occupied[area];
            m_countedIn.insert(document, area);
        }
    }
    m_counted = true;
}

void PresenceModel::recount(const Document *document)
{
    if (!m_counted)
        return;
    // Taking the document out first makes a repeated call harmless: it is never counted twice.
    forget(document);
    // The pointer is compared, not just the id, so another object with the same id is not counted
    // in place of the model's row.
    if (rowsById.value(document->id()) == document && document->status() == QLatin1String("open")) {
        const int area = document->locationId();
        ++m_occupied[area];
        m_countedIn.insert(document, area);
    }
}

void PresenceModel::forget(const Document *document)
{
    const auto counted = m_countedIn.find(document);
    if (counted == m_countedIn.end())
        return;
    // The area stored at counting time is used, since the document may already name another one
    // or, after removePresence, may no longer exist.
    --m_occupied[counted.value()];
    m_countedIn.erase(counted);
}

void PresenceModel::removePresence(Document *document)
{
    // The row may be deleted as it leaves: only its address is used after.
    const bool indexed = m_indexed;
    const bool counted = m_counted;
    // The customer has to be read while the document is certain to exist. The iterator outlives
    // the removal because dropIndex leaves the hash alone.
    const auto listed = m_byCustomer.find(document->customerId());
    removeRow(document->id());
    // If the document was not in the list of its present customer, the index is out of step and
    // stays dropped, to be rebuilt by the next customerPresence.
    if (indexed && listed != m_byCustomer.end() && listed.value().removeOne(document))
        m_indexed = true;
    if (counted) {
        m_counted = true;
        forget(document);
    }
}

int PresenceModel::occupied(int areaId) const
{
    if (!m_counted)
        countAll();
    // An area without an entry reads as 0.
    return m_occupied.value(areaId);
}

Document *PresenceModel::createPresence(QObject *parent, int subjectId, int locationId, const QDateTime &issued,
                                        const QString &type)
{
    auto *document = new Presence(parent);
    // Set as a column, not through setTypeId: an installation without a
    // document type of this id still creates what load() finds again.
    document->setValue(QStringLiteral("type_id"), presenceTypeId);
    document->setType(type);
    document->setIssueDate(issued);
    document->setCustomerId(subjectId);
    document->setLocationId(locationId);
    // The opening area is kept as supplier, apart from the location: a document opened in 4 and
    // relocated to 9 has location 9 but is still numbered for 4.
    document->setSupplierId(locationId);
    document->setStatus(QStringLiteral("open"));
    // The same mask that load() filters by, so the saved document is found again under it.
    document->setActive(ActiveMask::number());
    return document;
}

namespace {

void markClosed(Document *document, int leftAreaId)
{
    document->setStatus(QStringLiteral("ok"));
    // The area being left is only a fallback: with supplier 4 and left area 9 the supplier stays
    // 4, with supplier 0 it becomes 9.
    if (document->supplierId() == 0)
        document->setSupplierId(leftAreaId);
}

} // namespace

// The area counts are not touched here; the document leaves them through removePresence.
bool PresenceModel::closePresence(Document *document, int leftAreaId)
{
    markClosed(document, leftAreaId);
    return document->generateNumber();
}

void PresenceModel::setEditLocations(QString editLocations)
{
    // Joining restores the exact text that was split, so the comparison is reliable: "12,,7" gives
    // three parts and joins to "12,,7" again, and setting it twice emits once.
    if (editLocationsText() == editLocations)
        return;
    m_editLocations = editLocations.split(QLatin1Char(','));
    emit editLocationsChanged(editLocationsText());
}

bool PresenceModel::editsLocation(const Document *document) const
{
    const Subject *location = document->location();
    return location && m_editLocations.contains(location->code());
}

QString PresenceModel::locationIconPath(const Document *document) const
{
    Subject *location = document ? document->location() : nullptr;
    // A location with an empty property gets no icon at all; white is the colour only when the
    // property is filled but names none. An edited location with the colour red gives
    // ":/color/star_red.png".
    if (!location || location->value(QStringLiteral("property")).toString().isEmpty())
        return QString();
    const QString shape = editsLocation(document) ? QStringLiteral("star") : QStringLiteral("box");
    const QString colour = location->jsonProperty(QStringLiteral("color"), QStringLiteral("white")).toString();
    return QStringLiteral(":/color/") + shape + QLatin1Char('_') + colour + QStringLiteral(".png");
}

int PresenceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant PresenceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Document *document = at(index.row());
    if (!document)
        return QVariant();
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    if (role == Qt::DecorationRole) {
        if (index.column() == 2) {
            const QString path = locationIconPath(document);
            return path.isEmpty() ? QVariant() : QVariant(QIcon(path));
        }
        // Marks a document whose customer is the company itself.
        if (index.column() == 5 && document->customerId() == document->companyId())
            return QIcon(QStringLiteral(":/RES/home.png"));
        return QVariant();
    }
    if (!text)
        return QVariant();
    switch (index.column()) {
    case 0: return editsLocation(document) ? 1 : 0;
    case 1: return QString::number(document->id());
    case 2: {
        const Subject *location = document->location();
        return QString::number(document->locationId()) + QLatin1Char(' ') + (location ? location->name() : QString());
    }
    case 3: return document->issueDate();
    case 4: return Presence::vehicleCode(document);
    case 5: return document->customerName();
    default: return QVariant();
    }
}

QVariant PresenceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section is checked before it indexes the array below. The 6 must agree with columnCount,
    // the array and the cases in data().
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 6)
        return QVariant();
    static const char *const headers[] = {"edit", "id", "lokacija", "vrijeme ulaza", "vozilo", "zaposleni"};
    return QString::fromLatin1(headers[section]);
}

// Status and supplier change in memory before the number is drawn, and nothing here sets them back
// on failure, so a caller that rolls back db has to deal with the document too.
bool PresenceModel::closePresenceInTransaction(Document *document, int leftAreaId, const QSqlDatabase &db)
{
    markClosed(document, leftAreaId);
    return document->generateNumberInTransaction(db);
}
