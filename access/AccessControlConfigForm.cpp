/*
 * Sets up a bare window in its constructor: fallback object name, starting size, icon and
 * translated title.
 */
#include "AccessControlConfigForm.h"

#include <QIcon>

AccessControlConfigForm::AccessControlConfigForm(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AccessControlConfigForm"));
    resize(816, 644);
    setWindowIcon(QIcon(QStringLiteral(":/RES/network.png")));
    setWindowTitle(tr("Form"));
}
