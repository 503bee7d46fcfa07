/*
 * Looks the component up first and checks its class second, logging either failure under the
 * form's name, so a caller has only null to test for.
 */
#include "FormViewee.h"

#include "Object.h"

#include <QDebug>

QObject *findViewee(const QObject *form, const QString &viewee, const QString &className)
{
    QObject *found = Object::findObject(viewee, QString());
    if (!found) {
        qCritical().noquote() << form->objectName() + QStringLiteral(": ") + viewee + QStringLiteral(" nije pronadjen");
        return nullptr;
    }
    // Without a class name, whatever component was found is accepted.
    if (!className.isEmpty() && !Object::answers(found, className)) {
        qCritical().noquote() << form->objectName() + QStringLiteral(": ") + found->objectName()
                + QStringLiteral(" nije klase ") + className + QLatin1Char(',');
        return nullptr;
    }
    return found;
}
