/*
 * Resolves a document's driver, vehicle and trailer to cached subjects and hands out their names
 * and codes. A lookup goes from the column name through subjectOf to the rows of SubjectModel, and
 * the name and code forms pass its result to two helpers that turn a null subject into an empty
 * string.
 */
#include "Presence.h"

#include "Subject.h"
#include "SubjectModel.h"

Presence::Presence(QObject *parent)
    : Document(parent)
{
}

Presence::~Presence() = default;

Subject *Presence::subjectOf(const Record *document, const QString &column)
{
    if (!document)
        return nullptr;
    // A column without a usable number converts to 0, so the one test below covers missing, NULL
    // and 0 alike.
    const int id = document->value(column).toInt();
    if (id == 0)
        return nullptr;
    // The cast is unchecked: it relies on SubjectModel holding Subject rows, and leaves the null
    // of an unknown id as null.
    return static_cast<Subject *>(SubjectModel::instance()->rowsById.value(id));
}

Subject *Presence::driver(const Record *document)
{
    return subjectOf(document, QStringLiteral("driver_id"));
}

Subject *Presence::vehicle(const Record *document)
{
    return subjectOf(document, QStringLiteral("vehicle_id"));
}

Subject *Presence::trailer(const Record *document)
{
    return subjectOf(document, QStringLiteral("trailer_id"));
}

static QString presenceSubjectName(const Subject *subject)
{
    return subject ? subject->name() : QString();
}

static QString presenceSubjectCode(const Subject *subject)
{
    return subject ? subject->code() : QString();
}

QString Presence::driverName(const Record *document)
{
    return presenceSubjectName(driver(document));
}

QString Presence::vehicleName(const Record *document)
{
    return presenceSubjectName(vehicle(document));
}

QString Presence::trailerName(const Record *document)
{
    return presenceSubjectName(trailer(document));
}

QString Presence::vehicleCode(const Record *document)
{
    return presenceSubjectCode(vehicle(document));
}

QString Presence::trailerCode(const Record *document)
{
    return presenceSubjectCode(trailer(document));
}
