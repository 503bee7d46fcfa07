/*
 * Shows the last line of the keypad that setViewee finds, and can feed it a typed one through
 * testData, which setViewee connects to the keypad's read slot.
 */
#include "KeyPadForm.h"

#include "FormViewee.h"
#include "KeyPadResources.h"
#include "ui_KeyPadForm.h"

#include <QInputDialog>

// The comma expression makes the icons known before setupUi builds the widgets that use them.
KeyPadForm::KeyPadForm(QWidget *parent)
    : QWidget(parent)
    , ui((KeyPadResources::ensure(), new Ui::KeyPadForm))
{
    ui->setupUi(this);
    ui->test->hide();
}

KeyPadForm::~KeyPadForm()
{
    delete ui;
}

void KeyPadForm::setViewee(QString viewee)
{
    QObject *keyPad = findViewee(this, viewee, QStringLiteral("KeyPad"));
    if (!keyPad)
        return;
    ui->text->clear();
    ui->group->setTitle(keyPad->objectName());
    connect(keyPad, SIGNAL(inputString(QString)), ui->text, SLOT(setText(QString)));
    connect(this, SIGNAL(testData(QByteArray)), keyPad, SLOT(read(QByteArray)));
}

void KeyPadForm::on_test_clicked()
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, tr("QInputDialog::testInput()"), tr("Tekst:"),
                                               QLineEdit::Normal, QString(), &ok);
    // The CR ends the line; without it the keypad would hold the text as pending and report
    // nothing.
    if (ok && !text.isEmpty())
        emit testData((text + QLatin1Char('\r')).toUtf8());
}
