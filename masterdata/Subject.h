#pragma once

#include "Record.h"

#include <QDebug>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>

class IdentityType;

// A party or place kept by name (table "subject"): customers, suppliers,
// the installation's store, locations, and the persons, groups, areas and
// checkpoints of access control.
class Subject : public Record
{
public:
    // The one word for an active subject: the schema's default and what
    // access control lets pass.
    static const QString activeStatus;

    Subject();
    ~Subject() override;

    QString type() const;
    QString code() const;
    QString address() const;
    QString status() const;
    QString vat() const;
    int typeId() const;
    int identityTypeId() const;
    int dueDays() const;
    IdentityType *identityType() const;

    // The row's JSON with the code of its identity type, when it has one.
    QJsonObject toJson() const override;

    // Relations of a subject in one layer of the subject graph.
    static QMap<int, Subject *> parents(const Subject *subject, const QString &layer);
    static QMap<int, Subject *> ancestors(const Subject *subject, const QString &layer, int depth);
};

// Whether b carries a change of a (same id; another version or content).
bool isChanged(const Subject *a, const Subject *b);

QDebug operator<<(QDebug debug, const Subject *subject);

Q_DECLARE_METATYPE(Subject *)
