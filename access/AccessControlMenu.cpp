/*
 * Builds a menu of two entries and opens a fresh window for each trigger. The card holder form is
 * linked in directly, while the reports form is looked up by class name at run time and may be
 * absent.
 */
#include "AccessControlMenu.h"

#include "AccessControlAdministrationForm.h"
#include "Object.h"

#include <QAction>
#include <QDebug>

AccessControlMenu::AccessControlMenu(QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("accessControlMenu"));
    auto *administration = new QAction(tr("Administracija"), this);
    administration->setObjectName(QStringLiteral("actionAccessControlAdministration"));
    connect(administration, &QAction::triggered, this, &AccessControlMenu::menuAdministration);
    addAction(administration);
    auto *reports = new QAction(tr("Izvještaji"), this);
    reports->setObjectName(QStringLiteral("actionAccessControlSumByLocation"));
    connect(reports, &QAction::triggered, this, &AccessControlMenu::menuSumByLocation);
    addAction(reports);
}

void AccessControlMenu::menuAdministration()
{
    QObject *application = Object::findObject(QStringLiteral("/"));
    auto *form = new AccessControlAdministrationForm;
    // Connected by signature text because the root object is known here only as a QObject; the
    // connection ends when the form is destroyed.
    if (application)
        connect(application, SIGNAL(clipboardTextChanged(QString)), form, SLOT(cardRead(QString)));
    form->show();
}

void AccessControlMenu::menuSumByLocation()
{
    // The reports by location are their own component, made by class name.
    const QMetaObject *report = Object::metaObjectOfClass(QStringLiteral("SumByLocationForm"));
    // newInstance() gives null unless the class has an invokable constructor taking a QWidget
    // pointer.
    QObject *made = report ? report->newInstance(Q_ARG(QWidget *, nullptr)) : nullptr;
    auto *form = qobject_cast<QWidget *>(made);
    if (!form) {
        // Frees an object that was made but is no widget; deleting null does nothing.
        delete made;
        qCritical() << objectName() << "Izvjestaji po lokacijama nisu dostupni (SumByLocationForm)";
        return;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}
