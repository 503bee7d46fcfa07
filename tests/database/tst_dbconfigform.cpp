/*
 * Pins what the form shows before anyone touches it, and then the exec() result for each of its
 * two buttons, with DialogAnswerer closing the dialog from inside the blocking call.
 */
#include "DBConfigForm.h"
#include "DialogAnswerer.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

class TestDBConfigForm : public QObject
{
    Q_OBJECT

private slots:
    void formAsDesigned()
    {
        DBConfigForm form;
        QCOMPARE(form.windowTitle(), QString("Dialog"));
        QCOMPARE(form.size(), QSize(559, 446));
        QVERIFY(!form.findChild<QRadioButton *>("radioButton")->isChecked());
        QVERIFY(!form.findChild<QRadioButton *>("radioButton_2")->isChecked());
        QCOMPARE(form.findChild<QLineEdit *>("host")->text(), QString("127.0.0.1"));
        auto *port = form.findChild<QSpinBox *>("port");
        QCOMPARE(port->value(), 3306);
        // QSpinBox clamps a value above its maximum, so reading 65537 back proves that the form's
        // maximum is at least that high.
        port->setValue(65537);
        QCOMPARE(port->value(), 65537);
        QCOMPARE(form.findChild<QLineEdit *>("pass")->echoMode(), QLineEdit::Normal);
        for (const char *name : {"name", "user", "pass"})
            QVERIFY(form.findChild<QLineEdit *>(name)->text().isEmpty());

        // Queued before exec(), which does not return until the dialog closes.
        DialogAnswerer::instance()->answer(QString(), "Ok");
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        DialogAnswerer::instance()->answer(QString(), "Cancel");
        QCOMPARE(form.exec(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestDBConfigForm)
#include "tst_dbconfigform.moc"
