/*
 * Sends the typed text to the database as one statement and puts the outcome, a row count or the
 * driver's error, into the response field.
 */
#include "SQLForm.h"

#include "AdminRight.h"
#include "ui_SQLForm.h"

#include "SqlQuery.h"

#include <QSqlError>
#include <QSqlQuery>

SQLForm::SQLForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SQLForm)
{
    const QString name = objectName();
    ui->setupUi(this);
    // setupUi names the form; keep a name the creator already gave it.
    if (!name.isEmpty())
        setObjectName(name);
    AdminRight::guard(this);
}

// show() and hide() both end up here, so the right is asked for on either route.
void SQLForm::setVisible(bool visible)
{
    QWidget::setVisible(AdminRight::visibleAllowed(this, visible));
}

SQLForm::SQLForm()
    : SQLForm(nullptr)
{
}

SQLForm::~SQLForm()
{
    delete ui;
}

void SQLForm::on_pushButton_clicked()
{
    ui->response->setText(QStringLiteral("Radim...."));
    // The query blocks the event loop; without an immediate repaint the progress text would not
    // appear before the result replaced it.
    ui->response->repaint();
    QSqlQuery query = sqlQuery();
    if (query.exec(ui->sql->toPlainText()))
        ui->response->setText(QStringLiteral("Upit izvršen za %1 zapisa").arg(query.numRowsAffected()));
    else
        ui->response->setText(QStringLiteral("Greska: ") + query.lastError().text());
}
