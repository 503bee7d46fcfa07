/*
 * Registers a check on the next modal dialog; a failed check returns from the lambda before *told
 * is written.
 */
#include "FailureBox.h"

#include "ModalHelper.h"

#include <QMessageBox>
#include <QtTest>

void readFailureBox(QString *told)
{
    ModalHelper::onNextModal([told](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        QCOMPARE(box->objectName(), QStringLiteral("commandFailed"));
        *told = box->text();
        box->accept();
    });
}
