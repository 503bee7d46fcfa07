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

bool SubjectStore::insert(Subject *subject)
{
    if (!subject)
        return false;
    if (QObject *pos = core()) {
        // Called by name: the core's own subclasses (the synchronising core)
        // override the slot, and the call reaches their version.
        bool stored = false;
        if (!QMetaObject::invokeMethod(pos, "insertSubject", Qt::DirectConnection, Q_RETURN_ARG(bool, stored),
                                       Q_ARG(Subject *, subject))) {
            qCritical().noquote() << pos->objectName() << "Subjekat nije unesen, jezgro ne prima subjekte";
            return false;
        }
        return stored;
    }
    if (!subject->dbSave()) {
        qCritical().noquote() << "Subjekat nije unesen u bazu " << subject;
        return false;
    }
    SubjectModel::instance()->addRow(subject);
    return true;
}
