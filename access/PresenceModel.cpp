#include "PresenceModel.h"

#include "ActiveMask.h"
#include "SqlCondition.h"

#include <QDebug>

PresenceModel::PresenceModel(QObject *parent)
    : DocumentModel(parent)
{
    setObjectName(QStringLiteral("PresenceModel"));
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
    auto *document = new Document(parent);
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
