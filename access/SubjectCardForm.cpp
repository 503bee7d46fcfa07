/*
 * Builds a small window around one table view, placed at fixed coordinates without a layout, so
 * resizing does not move it.
 */
#include "SubjectCardForm.h"

#include <QTableView>

SubjectCardForm::SubjectCardForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SubjectCardForm"));
    resize(400, 300);
    setWindowTitle(tr("Form"));
    m_tableView = new QTableView(this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setGeometry(30, 20, 281, 421);
}
