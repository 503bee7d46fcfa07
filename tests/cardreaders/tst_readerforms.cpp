// The reader monitor and the dialog that waits for a card, offscreen.
#include "Card.h"
#include "CardReaderForm.h"
#include "CardReaderHEX.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "Object.h"
#include "Port.h"
#include "ReadCardForm.h"
#include "ReaderFixture.h"

#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// Stands in for the access side's card view, which the monitor makes by
// class name: it records what it was asked to show.
class CardForm : public QWidget
{
    Q_OBJECT
public:
    // Q_INVOKABLE lets the class's meta-object construct the widget. Without it, registering the
    // static meta-object in cardViewOfAccessControl would not be enough to make one at run time.
    Q_INVOKABLE explicit CardForm(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }
    QList<QPair<Card *, bool>> shown;
public slots:
    // The presence flag is copied at call time, because the card behind the pointer changes later.
    // The same card can thus appear twice, once with true and once with false. A null card is
    // recorded with false.
    void setCard(Card *c) { shown.append({c, c && c->present}); }
};

namespace {

// The group box is found by object name and used unchecked, so the form passed in must have a
// QGroupBox child named "group".
QString title(QWidget *form)
{
    return form->findChild<QGroupBox *>("group")->title();
}

QString timeText(QWidget *form)
{
    return form->findChild<QLabel *>("time")->text();
}

} // namespace

class TestReaderForms : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in declaration order, so CardForm is not yet registered here and the
    // card view is a plain QLabel. Moving this test below cardViewOfAccessControl would put that
    // at risk.
    void monitorFollowsItsReader()
    {
        READER_FIXTURE(db);
        CardReaderHEX reader;
        reader.setObjectName("Ulaz 1");
        reader.setChecksum(false);
        // The reader must be registered before setViewee, which finds it by this path.
        Object::registerObject("/form-reader", &reader);
        CardReaderForm form;
        // The form is not shown, so isVisible() would be false for any child. isHidden() tells
        // whether the button itself was hidden.
        QVERIFY(form.findChild<QToolButton *>("test")->isHidden());
        QCOMPARE(title(&form), QString("Forma nije konfigurisana!"));
        QVERIFY(timeText(&form).isEmpty());
        form.setViewee("/form-reader");
        QCOMPARE(title(&form), QString("Ulaz 1"));

        auto *view = qobject_cast<QLabel *>(form.cardView());
        QVERIFY(view);
        QCOMPARE(view->objectName(), QString("cardForm"));
        QCOMPARE(view->maximumSize(), QSize(500, 200));
        reader.read("k5511");
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d, Broj kartica u polju: 1$").match(timeText(&form)).hasMatch());
        QVERIFY(view->text().contains("5511"));
        QVERIFY(view->isEnabled());
        // A card that left stays on view, greyed out.
        reader.setRetention(0);
        // With the retention at 0 the check lets the card go at once, so the test needs neither a
        // wait nor a fixed clock.
        reader.checkRetention();
        QVERIFY(timeText(&form).endsWith(", Broj kartica u polju: 0"));
        QVERIFY(view->text().contains("5511"));
        QVERIFY(!view->isEnabled());
    }

    // A path that leads to an object of another class and a path that leads nowhere are reported
    // with different texts. Both leave the form in its unconfigured state.
    void wrongViewee()
    {
        Port port;
        port.setObjectName("portA");
        Object::registerObject("/form-port", &port);
        CardReaderForm form;
        form.setObjectName("monitor");
        LogCapture log;
        form.setViewee("/form-port");
        QVERIFY(log.contains(QtCriticalMsg, " nije klase CardReader,"));
        QVERIFY(log.contains(QtCriticalMsg, "portA"));
        form.setViewee("/form-missing");
        QVERIFY(log.contains(QtCriticalMsg, " nije pronadjen"));
        QVERIFY(log.contains(QtCriticalMsg, "/form-missing"));
        QCOMPARE(title(&form), QString("Forma nije konfigurisana!"));
    }

    void cardViewOfAccessControl()
    {
        READER_FIXTURE(db);
        Object::registerClass(&CardForm::staticMetaObject);
        CardReaderHEX reader;
        reader.setChecksum(false);
        CardReaderForm form;
        auto *view = qobject_cast<CardForm *>(form.cardView());
        QVERIFY(view);
        QCOMPARE(view->objectName(), QString("cardForm"));
        QCOMPARE(view->maximumSize(), QSize(500, 200));
        form.setCardReader(&reader);
        // Set before the read, so that one read brings the card in and lets it go again: the view
        // is told {card, true} and then {card, false}.
        reader.setRetention(0);
        reader.read("k77");
        // Looked up only after the read, since the read is what makes the card. The code is "77":
        // the leading k of the line is not part of it.
        Card *card = ReaderFixture::card("77", "mifare");
        QVERIFY(card);
        QCOMPARE(view->shown, (QList<QPair<Card *, bool>>{{card, true}, {card, false}}));
    }

    void testEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("codes");
        // The rows separate the two conditions for a code: the dialog must be accepted and the
        // text must not be empty. The cancelled row types a valid text, so only the rejection can
        // hold it back.
        QTest::newRow("text") << "T-1" << true << QStringList{"T-1"};
        QTest::newRow("empty") << "" << true << QStringList{};
        QTest::newRow("cancelled") << "T-1" << false << QStringList{};
    }

    void testEntry()
    {
        QFETCH(QString, text);
        QFETCH(bool, confirm);
        QFETCH(QStringList, codes);
        READER_FIXTURE(db);
        CardReaderHEX reader;
        CardReaderForm form;
        form.setCardReader(&reader);
        QSignalSpy detected(&reader, &CardReader::codeDetected);
        QString titleSeen, labelSeen;
        // Installed before the slot is called, because the modal dialog blocks the call until this
        // handler closes it. A QVERIFY that fails in here leaves only the lambda; the captured
        // texts then stay empty and the comparisons below fail as well.
        ModalHelper::onNextModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            QVERIFY(dialog);
            titleSeen = dialog->windowTitle();
            labelSeen = dialog->labelText();
            dialog->setTextValue(text);
            if (confirm)
                dialog->accept();
            else
                dialog->reject();
        });
        // Called by name through the meta-object, so renaming the slot shows up here at run time
        // and not when compiling.
        QVERIFY(QMetaObject::invokeMethod(&form, "on_test_clicked"));
        QCOMPARE(titleSeen, QString("QInputDialog::testInput()"));
        QCOMPARE(labelSeen, QString("Tekst:"));
        QStringList seen;
        for (const auto &args : detected)
            seen << args.at(0).toString();
        QCOMPARE(seen, codes);
    }

    void dialogWaitsForTheLastReader()
    {
        READER_FIXTURE(db);
        CardReaderHEX first, last;
        first.setChecksum(false);
        last.setChecksum(false);
        last.setObjectName("zadnji");
        // This path is registered first but sorts after "/rc/a". The dialog still picks it, so
        // "last" goes by path and not by the time of registration.
        Object::registerObject("/rc/b", &last);
        Object::registerObject("/rc/a", &first);
        ReadCardForm dialog;
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Primakntite karticu čitaču "));
        QCOMPARE(title(dialog.findChild<CardReaderForm *>("widget")), QString("zadnji"));
        dialog.show();
        // A card at the other reader must neither close the dialog nor be stored in it.
        first.read("k1");
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.card);
        // A card the reader has just made for an unknown code closes it too.
        last.read("k2");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.card);
        QCOMPARE(dialog.card->code(), QString("2"));
        QVERIFY(dialog.card->id() < 0);
    }

    // The readers of the earlier tests were locals and are gone by now, so the dialog finds none
    // to watch. It must still open unconfigured and without a card.
    void dialogWithoutReader()
    {
        ReadCardForm dialog;
        QCOMPARE(title(dialog.findChild<CardReaderForm *>("widget")), QString("Forma nije konfigurisana!"));
        QVERIFY(!dialog.card);
    }
};

// The .moc include below is needed because classes with Q_OBJECT are defined in this source file
// and not in a header.
QTEST_MAIN(TestReaderForms)
#include "tst_readerforms.moc"
