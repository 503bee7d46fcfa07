#pragma once

#include "Document.h"

class Subject;

// A presence document: a subject inside an area of the site, open while it
// is there and closed when it leaves. Besides the document it knows the
// driver, vehicle and trailer of a presence; their columns exist only on
// installations whose document table has them, elsewhere only in
// documents received as JSON.
//
// The lookups read document columns only, so the static forms serve any
// document row (the presence model holds plain documents too).
class Presence : public Document
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit Presence(QObject *parent = nullptr);
    ~Presence() override;

    Subject *driver() const { return driver(this); }
    Subject *vehicle() const { return vehicle(this); }
    Subject *trailer() const { return trailer(this); }
    QString driverName() const { return driverName(this); }
    QString vehicleName() const { return vehicleName(this); }
    QString trailerName() const { return trailerName(this); }
    QString vehicleCode() const { return vehicleCode(this); }
    QString trailerCode() const { return trailerCode(this); }

    static Subject *driver(const Record *document);
    static Subject *vehicle(const Record *document);
    static Subject *trailer(const Record *document);
    static QString driverName(const Record *document);
    static QString vehicleName(const Record *document);
    static QString trailerName(const Record *document);
    static QString vehicleCode(const Record *document);
    static QString trailerCode(const Record *document);

    // The cached subject a column of the document names; null when the
    // column is missing, NULL, 0 or the subject is not cached.
    static Subject *subjectOf(const Record *document, const QString &column);
};
