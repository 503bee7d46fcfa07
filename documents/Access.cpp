/*
 * Maps an access event onto named columns through Record's value and setValue. The integer columns
 * share two helpers that turn 0 into NULL and NULL back into 0, so callers work with plain
 * integers. Names are not taken from the row: subjectName and name look the ids up in the shared
 * SubjectModel and give a fallback when the id is not there.
 */
#include "Access.h"

#include "Subject.h"
#include "SubjectModel.h"
#include "TimeSource.h"

Access::Access()
{
    m_tableName = QStringLiteral("access");
}

Access::~Access() = default;

QDateTime Access::accessTime()
{
    if (!contains(QStringLiteral("access_time")))
        dbLoad(id());
    const QVariant raw = value(QStringLiteral("access_time"));
    qDebug() << "access_time" << raw;
    return raw.toDateTime();
}

void Access::setAccessTime(const QDateTime &at)
{
    // An invalid time is stored as NULL, which accessTime gives back as an invalid QDateTime.
    setValue(QStringLiteral("access_time"), at.isValid() ? QVariant(at) : QVariant());
}

void Access::setDuration(int seconds)
{
    if (seconds != 0) {
        setValue(QStringLiteral("duration"), seconds);
        return;
    }
    // accessTime may read the row from the database first. An event at 08:00:00 measured at
    // 08:01:30 gets 90; without a valid access time the duration is 0.
    const QDateTime since = accessTime();
    const qint64 elapsed = since.isValid() ? since.secsTo(TimeSource::now()) : 0;
    setValue(QStringLiteral("duration"), elapsed);
}

int Access::intColumn(const QString &column) const
{
    return value(column).toInt();
}

void Access::setIdColumn(const QString &column, int id)
{
    setValue(column, id == 0 ? QVariant() : QVariant(id));
}

int Access::enterAreaId() const { return intColumn(QStringLiteral("enter_area_id")); }
int Access::leaveAreaId() const { return intColumn(QStringLiteral("leave_area_id")); }
int Access::checkpointId() const { return intColumn(QStringLiteral("checkpoint_id")); }
int Access::subjectId() const { return intColumn(QStringLiteral("subject_id")); }
int Access::choiceId() const { return intColumn(QStringLiteral("choice_id")); }

void Access::setEnterAreaId(int id) { setIdColumn(QStringLiteral("enter_area_id"), id); }
void Access::setLeaveAreaId(int id) { setIdColumn(QStringLiteral("leave_area_id"), id); }
void Access::setCheckpointId(int id) { setIdColumn(QStringLiteral("checkpoint_id"), id); }
void Access::setSubjectId(int id) { setIdColumn(QStringLiteral("subject_id"), id); }
void Access::setChoiceId(int id) { setIdColumn(QStringLiteral("choice_id"), id); }
void Access::setCardId(int id) { setIdColumn(QStringLiteral("card_id"), id); }
void Access::setDocumentId(int id) { setIdColumn(QStringLiteral("document_id"), id); }
void Access::setRemoteId(int id) { setIdColumn(QStringLiteral("remote_id"), id); }
// Goes through setIdColumn too, so source 0 is stored as NULL.
void Access::setClockSource(int source) { setIdColumn(QStringLiteral("clock_source"), source); }
void Access::setAccessId(int id) { setIdColumn(QStringLiteral("access_id"), id); }

void Access::setCardType(const QString &type)
{
    setValue(QStringLiteral("card_type"), type.isEmpty() ? QVariant() : QVariant(type));
}

void Access::setCardCode(const QString &code)
{
    setValue(QStringLiteral("card_code"), code.isEmpty() ? QVariant() : QVariant(code));
}

void Access::setGranted(bool granted)
{
    setValue(QStringLiteral("granted"), granted ? 1 : 0);
}

bool Access::isGranted() const
{
    return value(QStringLiteral("granted")).toInt() != 0;
}

bool Access::isDenied() const
{
    const QVariant granted = value(QStringLiteral("granted"));
    // toInt gives 0 for NULL as well, so the null test keeps an undecided row from counting as
    // denied.
    return !granted.isNull() && granted.toInt() == 0;
}

QString Access::subjectName() const
{
    const int id = subjectId();
    // value() gives null for an id that is not in the model, so unset and unknown subjects share
    // one text.
    const Record *subject = id == 0 ? nullptr : SubjectModel::instance()->rowsById.value(id);
    return subject ? subject->name() : QStringLiteral("(NEPOZNAT SUBJEKAT)");
}

QString Access::name() const
{
    const int id = enterAreaId();
    // The cast is unchecked and relies on the rows of SubjectModel being Subject objects; areas
    // are looked up in the same model as subjects.
    const auto *area = static_cast<const Subject *>(id == 0 ? nullptr : SubjectModel::instance()->rowsById.value(id));
    if (!area)
        return QString();
    return area->code() + QLatin1Char(' ') + area->name();
}
