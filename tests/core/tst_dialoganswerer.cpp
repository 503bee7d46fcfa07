/*
 * Runs modal dialogs unattended: answers are queued on the shared DialogAnswerer before exec(),
 * which would otherwise block waiting for a user. An answer names a dialog and either a button or
 * a result code. Both slots use the same instance, so each one undoes its leftovers at the end.
 */
#include "DialogAnswerer.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

class TestDialogAnswerer : public QObject
{
    Q_OBJECT

private slots:
    void answersByNameAndButton()
    {
        auto *answerer = DialogAnswerer::instance();
        answerer->answer("confirm", "No");
        QMessageBox box(QMessageBox::Question, "t", "sure?", QMessageBox::Yes | QMessageBox::No);
        box.setObjectName("confirm");
        QCOMPARE(box.exec(), int(QMessageBox::No));
        QCOMPARE(answerer->pending(), 0);

        answerer->answer(QString(), "Sačuvaj");
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *save = new QPushButton("Sačuvaj", &dialog);
        layout->addWidget(save);
        connect(save, &QPushButton::clicked, &dialog, [&] { dialog.done(7); });
        QCOMPARE(dialog.exec(), 7);

        // Two answers are queued and only the one for "plain" fits, so the unmatched one stays
        // pending until clear().
        answerer->answerResult("other", QDialog::Accepted);
        answerer->answerResult("plain", QDialog::Accepted);
        QDialog plain;
        plain.setObjectName("plain");
        QCOMPARE(plain.exec(), int(QDialog::Accepted));
        QCOMPARE(answerer->pending(), 1);
        answerer->clear();
        QVERIFY(answerer->answered().contains("plain"));
    }

    void rejectsUnattended()
    {
        auto *answerer = DialogAnswerer::instance();
        answerer->setRejectUnanswered(true);
        QDialog dialog;
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        // Only accepted is connected, so a click on Cancel would not close the dialog; the
        // rejection must come from the answerer. A queued answer takes precedence over it.
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        answerer->answer(QString(), "Ok");
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        answerer->setRejectUnanswered(false);
    }
};

QTEST_MAIN(TestDialogAnswerer)
#include "tst_dialoganswerer.moc"
