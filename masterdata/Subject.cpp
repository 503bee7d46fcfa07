/*
 * Gives typed access to a subject's columns and follows its relations through the shared models.
 * The identity type is looked up by id in IdentityTypeModel; parents come from SubjectGraphModel
 * as ids and are resolved in SubjectModel, and ancestors() repeats that step level by level. The
 * returned pointers are the models' own rows, so callers must not delete them.
 */
#include "Subject.h"

#include "IdentityType.h"
#include "IdentityTypeModel.h"
#include "SubjectGraph.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"

#include <QMultiMap>
#include <QSet>

const QString Subject::activeStatus = QStringLiteral("aktivan");

Subject::Subject()
{
    m_tableName = QStringLiteral("subject");
}

Subject::~Subject() = default;

QString Subject::type() const { return value(QStringLiteral("type")).toString(); }
QString Subject::code() const { return value(QStringLiteral("code")).toString(); }
QString Subject::address() const { return value(QStringLiteral("address")).toString(); }
QString Subject::status() const { return value(QStringLiteral("status")).toString(); }
QString Subject::vat() const { return value(QStringLiteral("vat")).toString(); }
int Subject::typeId() const { return value(QStringLiteral("type_id")).toInt(); }
int Subject::identityTypeId() const { return value(QStringLiteral("identity_type_id")).toInt(); }
int Subject::dueDays() const { return value(QStringLiteral("due_days")).toInt(); }

IdentityType *Subject::identityType() const
{
    const int id = identityTypeId();
    // A null or non-numeric column reads as 0, which stands for no identity type. An id the model
    // does not hold gives nullptr as well.
    if (id == 0)
        return nullptr;
    return static_cast<IdentityType *>(IdentityTypeModel::instance()->rowsById.value(id));
}

QJsonObject Subject::toJson() const
{
    QJsonObject object = Record::toJson();
    // Without a known identity type the key is left out, not written as empty.
    if (const IdentityType *type = identityType())
        object.insert(QStringLiteral("identity_type_code"), type->code());
    return object;
}

QMap<int, Subject *> Subject::parents(const Subject *subject, const QString &layer)
{
    QMultiMap<QString, QVariant> criteria;
    criteria.insert(QStringLiteral("layer"), layer);
    criteria.insert(QStringLiteral("child_id"), subject->id());
    QMap<int, Subject *> result;
    SubjectModel *subjects = SubjectModel::instance();
    const QMap<int, SubjectGraph *> relations = SubjectGraphModel::instance()->filter(criteria);
    for (const SubjectGraph *relation : relations) {
        // A relation whose parent is not among the loaded subjects is skipped. The map is keyed by
        // id, so two relations to the same parent give one entry.
        if (Record *parent = subjects->rowsById.value(relation->parentId()))
            result.insert(parent->id(), static_cast<Subject *>(parent));
    }
    return result;
}

// If 1 has parent 2 and 2 has parent 3, depth 1 gives {2}, depth 2 gives {2, 3} and depth 0
// nothing.
QMap<int, Subject *> Subject::ancestors(const Subject *subject, const QString &layer, int depth)
{
    // Level by level, each subject walked once: the same subjects as
    // walking every parent to the depth left, and a cycle ends.
    QMap<int, Subject *> result;
    QList<const Subject *> level{subject};
    QSet<const Subject *> walked{subject};
    for (int step = 0; step < depth && !level.isEmpty(); ++step) {
        QList<const Subject *> next;
        for (const Subject *current : qAsConst(level)) {
            const QMap<int, Subject *> found = parents(current, layer);
            for (Subject *parent : found) {
                // Inserted before the walked check, so in a cycle the starting subject can appear
                // among its own ancestors; it is just not walked again.
                result.insert(parent->id(), parent);
                if (!walked.contains(parent)) {
                    walked.insert(parent);
                    next.append(parent);
                }
            }
        }
        level = next;
    }
    return result;
}

bool isChanged(const Subject *a, const Subject *b)
{
    // The question is meant for two copies of one subject, so different ids answer false.
    if (a->id() != b->id())
        return false;
    if (a->version() != b->version())
        return true;
    static const char *const texts[] = {"name", "code", "address", "type", "status", "vat"};
    // Compared as text, so a null column and an empty one count as equal.
    for (const char *column : texts) {
        if (a->value(QLatin1String(column)).toString() != b->value(QLatin1String(column)).toString())
            return true;
    }
    return a->dueDays() != b->dueDays();
}

QDebug operator<<(QDebug debug, const Subject *subject)
{
    // Restores the stream's spacing on return, so nospace() does not affect what the caller writes
    // next.
    QDebugStateSaver saver(debug);
    if (!subject)
        return debug << "Subjekat: nullptr";
    debug.nospace() << "Subjekat: " << subject->id() << " - " << subject->name();
    return debug;
}
