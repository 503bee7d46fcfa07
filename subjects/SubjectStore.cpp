#include "SubjectStore.h"

#include "Object.h"
#include "Subject.h"
#include "SubjectModel.h"

#include <QDebug>
#include <QMetaObject>

QObject *SubjectStore::core()
{
    return Object::objectsOfClass(QStringLiteral("PosCore")).value(0, nullptr);
}

bool SubjectStore::insert(Subject *subject, QString *reason)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!subject)
        return fail(QStringLiteral("Nema subjekta"));
    if (QObject *pos = core()) {
        // Called by name: the core's own subclasses (the synchronising core)
        // override the slot, and the call reaches their version.
        bool stored = false;
        if (!QMetaObject::invokeMethod(pos, "insertSubject", Qt::DirectConnection, Q_RETURN_ARG(bool, stored),
                                       Q_ARG(Subject *, subject))) {
            qCritical().noquote() << pos->objectName() << "Subjekat nije unesen, jezgro ne prima subjekte";
            return fail(QStringLiteral("Kasa ne prima subjekte"));
        }
        // A core that hands the subject to the central server stores
        // nothing here while the server does not answer; it says why.
        if (!stored)
            return fail(pos->property("lastError").toString());
        return true;
    }
    if (!subject->dbSave()) {
        qCritical().noquote() << "Subjekat nije unesen u bazu " << subject;
        return fail(subject->lastError());
    }
    SubjectModel::instance()->addRow(subject);
    return true;
}
