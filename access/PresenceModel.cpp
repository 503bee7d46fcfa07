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
}

PresenceModel::~PresenceModel() = default;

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
    if (subjectId == 0)
        return nullptr;
    for (Record *row : rows) {
        auto *document = static_cast<Document *>(row);
        if (document->customerId() == subjectId && document->status() == QLatin1String("open"))
            return document;
    }
    return nullptr;
}

int PresenceModel::occupied(int areaId) const
{
    int count = 0;
    for (Record *row : rows) {
        auto *document = static_cast<Document *>(row);
        if (document->locationId() == areaId && document->status() == QLatin1String("open"))
            ++count;
    }
    return count;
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
    document->setSupplierId(locationId);
    document->setStatus(QStringLiteral("open"));
    document->setActive(ActiveMask::number());
    return document;
}

bool PresenceModel::closePresence(Document *document, int leftAreaId)
{
    document->setStatus(QStringLiteral("ok"));
    if (document->supplierId() == 0)
        document->setSupplierId(leftAreaId);
    return document->generateNumber();
}

void PresenceModel::setEditLocations(QString editLocations)
{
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
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 6)
        return QVariant();
    static const char *const headers[] = {"edit", "id", "lokacija", "vrijeme ulaza", "vozilo", "zaposleni"};
    return QString::fromLatin1(headers[section]);
}
