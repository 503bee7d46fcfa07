/*
 * Places a single line edit at a fixed position and connects nothing to it; whoever uses the form
 * works through lineEdit().
 */
#include "CardSearchForm.h"

#include <QLineEdit>

CardSearchForm::CardSearchForm(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CardSearchForm"));
    resize(337, 390);
    setWindowTitle(tr("Form"));
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_lineEdit->setGeometry(10, 10, 311, 22);
}
