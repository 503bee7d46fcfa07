/*
 * Checks an inspector window that lists an object's signals, slots and properties from its
 * meta-object and lets a user emit, call and set them. Tests build a target and a GenericWidget,
 * then find buttons by signature and edits by property name. Methods with parameters open a modal
 * dialog, so the answer is queued before the click: a filter on the application fills the lines
 * when the dialog shows, and the answerer presses the button. That filter and the answerer are
 * shared by the tests, and init() resets them before each one.
 */
#include "AdminRight.h"
#include "DialogAnswerer.h"
#include "GenericWidget.h"
#include "LogCapture.h"
#include "Probe.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest>

// Types into the argument dialog's lines when it shows; the answerer then
// presses its button.
class ArgumentTyper : public QObject
{
    Q_OBJECT
public:
    QStringList texts;
    int shown = 0;
    // -1 tells a dialog that never showed from one without lines.
    int lines = -1;
    bool startedEmpty = true;
    QString title;

protected:
    // Sees the events of the whole application, so it picks the dialog by its object name. Whether
    // the lines start empty is read before they are written, and the event is passed on so that
    // the dialog still shows.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == "GenericWidgetArguments") {
            auto *dialog = static_cast<QDialog *>(watched);
            ++shown;
            title = dialog->windowTitle();
            const auto edits = dialog->findChildren<QLineEdit *>();
            lines = edits.size();
            for (int i = 0; i < edits.size(); ++i) {
                startedEmpty = startedEmpty && edits.at(i)->text().isEmpty();
                // value(i) gives an empty string past the end of texts, so a dialog with more
                // lines than expected is still filled and then caught by the line count.
                edits.at(i)->setText(texts.value(i));
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

class SecretProbe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)

public:
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; emit passwordChanged(password); }

signals:
    void passwordChanged(QString password);

private:
    QString m_password = QStringLiteral("Tajna-42");
};

class TestGenericWidget : public QObject
{
    Q_OBJECT

    QStringList panelTexts(QLayout *panel)
    {
        QStringList out;
        for (int i = 0; i < panel->count(); ++i) {
            // A spacer has no widget and gives null, which qobject_cast takes; spacers and line
            // edits are left out, so the property panel yields its names alone.
            QWidget *w = panel->itemAt(i)->widget();
            if (auto *label = qobject_cast<QLabel *>(w))
                out << label->text();
            else if (auto *button = qobject_cast<QPushButton *>(w))
                out << button->text();
        }
        return out;
    }

    // Searches all three panels for the exact text and gives null when there is none, which some
    // tests use to prove absence.
    QPushButton *button(GenericWidget &widget, const QString &text)
    {
        const auto buttons = widget.findChildren<QPushButton *>();
        for (QPushButton *b : buttons) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    ArgumentTyper typer;

private slots:
    void initTestCase()
    {
        AdminRight::setGranted(true);
        // The window title shows the thread's object name, so it is set here to a known one.
        QThread::currentThread()->setObjectName("MainThread");
        // Dialogs without a queued answer are rejected instead of blocking the run; the rejected
        // row below relies on it.
        DialogAnswerer::instance()->setRejectUnanswered(true);
        // On the application, because the inspector creates its dialogs itself and no test holds a
        // pointer to them beforehand.
        qApp->installEventFilter(&typer);
    }

    void init()
    {
        // An answer left unused by one test could otherwise press a button in the next.
        DialogAnswerer::instance()->clear();
        typer.texts.clear();
        typer.shown = 0;
        typer.lines = -1;
        typer.startedEmpty = true;
    }

    void panelsFromMetaObject()
    {
        Probe probe;
        probe.setObjectName("POS");
        GenericWidget widget;
        QCOMPARE(widget.windowTitle(), QString("Form"));
        widget.setObject(&probe);
        QCOMPARE(widget.windowTitle(), QString("POS (MainThread)"));
        QVERIFY(widget.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(widget.findChild<QTabWidget *>("tabWidget")->currentIndex(), 0);

        auto *wSignals = widget.findChild<QVBoxLayout *>("wSignals");
        const QStringList signalTexts = panelTexts(wSignals);
        // The class name heads the panel and inherited signals come first. destroyed is listed
        // twice because its parameter has a default, which the meta-object records as a second
        // signature.
        QCOMPARE(signalTexts.mid(0, 4),
                 QStringList({"Probe", "destroyed(QObject*)", "destroyed()", "objectNameChanged(QString)"}));
        QVERIFY(signalTexts.contains("levelChanged(int,int)"));
        // An object pointer cannot be typed in as text, so these two are listed but disabled.
        QVERIFY(!button(widget, "destroyed(QObject*)")->isEnabled());
        QVERIFY(!button(widget, "pointed(QObject*)")->isEnabled());
        QVERIFY(button(widget, "sent(int)")->isEnabled());
        QVERIFY(button(widget, "sent(int)")->isCheckable());
        QVERIFY(wSignals->itemAt(wSignals->count() - 1)->spacerItem());

        const QStringList slotTexts = panelTexts(widget.findChild<QVBoxLayout *>("wSlots"));
        QCOMPARE(slotTexts.first(), QString("Probe"));
        QVERIFY(slotTexts.contains("deleteLater()"));
        QVERIFY(slotTexts.contains("take(int,QString,double)"));
        QVERIFY(!slotTexts.contains("pinged()"));
        QVERIFY(!button(widget, "take(int,QString,double)")->isCheckable());

        const QStringList propertyTexts = panelTexts(widget.findChild<QVBoxLayout *>("wProperties"));
        QCOMPARE(propertyTexts, QStringList({"objectName", "count", "icon", "open", "level", "small", "ratio"}));
        QCOMPARE(widget.findChild<QLineEdit *>("count")->text(), QString("3"));
        QCOMPARE(widget.findChild<QLineEdit *>("icon")->text(), QString("kasa"));
        QCOMPARE(widget.findChild<QLineEdit *>("objectName")->text(), QString("POS"));

        // A second object replaces every panel.
        QObject plain;
        plain.setObjectName("plain");
        widget.setObject(&plain);
        QCOMPARE(panelTexts(widget.findChild<QVBoxLayout *>("wProperties")), QStringList({"objectName"}));
        QVERIFY(!button(widget, "sent(int)"));
        QCOMPARE(widget.findChildren<QLineEdit *>().size(), 4); // three filters and objectName
    }

    void editsFollowChangeSignals()
    {
        Probe probe;
        GenericWidget widget;
        widget.setObject(&probe);
        auto edit = [&](const char *name) { return widget.findChild<QLineEdit *>(name)->text(); };

        probe.setIcon("blagajna");
        probe.setCount(42);
        probe.setOpen(true);
        probe.setObjectName("renamed");
        QCOMPARE(edit("icon"), QString("blagajna"));
        QCOMPARE(edit("count"), QString("42"));
        QCOMPARE(edit("open"), QString("true"));
        QCOMPARE(edit("objectName"), QString("renamed"));

        // Parameters that fit no setter still keep the edit current.
        probe.setLevel(7);
        probe.setSmall(9);
        QCOMPARE(edit("level"), QString("7"));
        QCOMPARE(edit("small"), QString("9"));

        // Two matching change signals: nothing follows.
        probe.setRatio(0.75);
        // The property now holds 0.75 while the edit keeps the 0.5 it was built with.
        QCOMPARE(edit("ratio"), QString("0.5"));
    }

    void enterSetsProperty()
    {
        Probe probe;
        probe.setObjectName("old");
        GenericWidget widget;
        widget.setObject(&probe);
        auto *name = widget.findChild<QLineEdit *>("objectName");
        name->setText("novo");
        // setText alone changes nothing in the object; Return commits the line.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(probe.objectName(), QString("novo"));

        auto *count = widget.findChild<QLineEdit *>("count");
        count->setText("17");
        QTest::keyClick(count, Qt::Key_Return);
        QCOMPARE(probe.count(), 17);

        LogCapture log;
        count->setText("abc");
        QTest::keyClick(count, Qt::Key_Return);
        // abc does not convert to int, so the write is refused and the 17 from before stays.
        QCOMPARE(probe.count(), 17);
        QVERIFY(log.contains(QtCriticalMsg, "pogresna osobina"));
        // setProperty adds a dynamic property when the name is not declared, so an empty list
        // shows that the refused write created none.
        QVERIFY(probe.dynamicPropertyNames().isEmpty());
    }

    void signalButtons()
    {
        Probe probe;
        GenericWidget widget;
        widget.setObject(&probe);

        QSignalSpy pinged(&probe, &Probe::pinged);
        QPushButton *ping = button(widget, "pinged()");
        ping->click();
        QCOMPARE(pinged.count(), 1);
        QVERIFY(!ping->isChecked()); // the click and the emission each flip it
        QCOMPARE(typer.shown, 0);

        // One emission from outside flips the button once and leaves it checked, so the button
        // shows that the signal came.
        emit probe.sent(1);
        QPushButton *sent = button(widget, "sent(int)");
        QVERIFY(sent->isChecked());

        // Created after the emission above, so it counts the button's alone.
        QSignalSpy spy(&probe, &Probe::sent);
        typer.texts = QStringList{"7"};
        // Queued before the click, which does not return until the dialog is closed.
        DialogAnswerer::instance()->answer("GenericWidgetArguments", "OK");
        sent->click();
        QCOMPARE(typer.shown, 1);
        QCOMPARE(typer.title, QString("sent(int)"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 7);
    }

    void slotCallsWithTypedArguments_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QVariantList>("expected");
        QTest::addColumn<QString>("logged");

        // Quotes, spaces and a percent sign have to arrive unchanged.
        QTest::newRow("typed") << "take(int,QString,double)" << QStringList{"12", "a 'b' %", "2.5"} << "OK"
                               << QVariantList{12, QString("a 'b' %"), 2.5} << "pozivam metod ";
        QTest::newRow("variant") << "takeVariant(QVariant)" << QStringList{"x"} << "OK"
                                 << QVariantList{QString("x")} << "pozivam metod ";
        // One argument that does not convert stops the whole call, though the other two would.
        QTest::newRow("not a number") << "take(int,QString,double)" << QStringList{"abc", "s", "1"} << "OK"
                                      << QVariantList() << "unable to convert string to ";
        // QPoint has no conversion from a string, so the call is dropped whatever is typed.
        QTest::newRow("no conversion") << "takePoint(QPoint)" << QStringList{"1,2"} << "OK" << QVariantList()
                                       << "unable to convert string to ";
        QTest::newRow("rejected") << "take(int,QString,double)" << QStringList{"1", "s", "1"} << "Cancel"
                                  << QVariantList() << QString();
    }

    void slotCallsWithTypedArguments()
    {
        QFETCH(QString, signature);
        QFETCH(QStringList, texts);
        QFETCH(QString, answer);
        QFETCH(QVariantList, expected);
        QFETCH(QString, logged);

        Probe probe;
        GenericWidget widget;
        widget.setObject(&probe);
        LogCapture log;
        typer.texts = texts;
        if (answer == "OK")
            DialogAnswerer::instance()->answer("GenericWidgetArguments", answer);
        // Otherwise the unattended answerer rejects the dialog.
        button(widget, signature)->click();
        QCOMPARE(typer.shown, 1);
        QCOMPARE(typer.lines, texts.size());
        QVERIFY(typer.startedEmpty);
        QCOMPARE(typer.title, signature);
        if (expected.isEmpty()) {
            QVERIFY(probe.calls.isEmpty());
        } else {
            QCOMPARE(probe.calls.size(), 1);
            QCOMPARE(probe.calls.first(), expected);
        }
        if (!logged.isEmpty())
            QVERIFY2(log.contains(QtDebugMsg, logged), qPrintable(log.dump()));
    }

    void slotWithoutParametersCalledAtOnce()
    {
        Probe probe;
        GenericWidget widget;
        widget.setObject(&probe);
        button(widget, "reset()")->click();
        QCOMPARE(typer.shown, 0);
        QCOMPARE(probe.calls, QList<QVariantList>{QVariantList{QString("reset")}});
    }

    void filters()
    {
        Probe probe;
        GenericWidget widget;
        widget.setObject(&probe);

        // Filters match a part of the signature without regard to case. isHidden is asked because
        // the window is never shown, and isVisible would be false throughout.
        widget.findChild<QLineEdit *>("filterSignals")->setText("CHANGED");
        QVERIFY(!button(widget, "objectNameChanged(QString)")->isHidden());
        QVERIFY(!button(widget, "levelChanged(int,int)")->isHidden());
        QVERIFY(button(widget, "pinged()")->isHidden());
        widget.findChild<QLineEdit *>("filterSignals")->clear();
        QVERIFY(!button(widget, "pinged()")->isHidden());

        widget.findChild<QLineEdit *>("filterSlots")->setText("TAKE");
        QVERIFY(!button(widget, "takePoint(QPoint)")->isHidden());
        QVERIFY(button(widget, "reset()")->isHidden());

        auto *properties = widget.findChild<QVBoxLayout *>("wProperties");
        widget.findChild<QLineEdit *>("filterProperties")->setText("Cou");
        QVERIFY(!widget.findChild<QLineEdit *>("count")->isHidden());
        QVERIFY(widget.findChild<QLineEdit *>("icon")->isHidden());
        // A name and its edit have to go together, or a label would stand beside nothing.
        for (int i = 0; i < properties->count(); ++i) {
            if (auto *label = qobject_cast<QLabel *>(properties->itemAt(i)->widget()))
                QCOMPARE(label->isHidden(), label->text() != "count");
        }
        // Header labels stay.
        const auto labels = widget.findChildren<QLabel *>();
        int headers = 0;
        for (QLabel *label : labels) {
            if (label->text() == "Probe") {
                ++headers;
                QVERIFY(!label->isHidden());
            }
        }
        // One in the signal panel and one in the slot panel; the property panel has no class
        // header.
        QCOMPARE(headers, 2);
    }

    void targetGoneLeavesInspectorSafe()
    {
        auto *probe = new Probe;
        GenericWidget widget;
        widget.setObject(probe);
        // Both are fetched while the object lives; the inspector keeps them after the delete, so
        // they can still be used.
        QLineEdit *count = widget.findChild<QLineEdit *>("count");
        QPushButton *reset = button(widget, "reset()");
        delete probe;
        LogCapture log;
        count->setText("5");
        QTest::keyClick(count, Qt::Key_Return);
        // The write to the deleted object ends in the same message as a refused value.
        QVERIFY(log.contains(QtCriticalMsg, "pogresna osobina"));
        reset->click();
        QCOMPARE(typer.shown, 0);
    }

    // A pass phrase can be typed in but is not shown.
    void passPhraseHidden()
    {
        Probe probe;
        GenericWidget widget;
        widget.setObject(&probe);
        QCOMPARE(widget.findChild<QLineEdit *>("icon")->echoMode(), QLineEdit::Normal);
        SecretProbe secret;
        // The same window takes the second object, so the echo mode has to follow the property and
        // not the window.
        widget.setObject(&secret);
        QLineEdit *edit = widget.findChild<QLineEdit *>("password");
        QVERIFY(edit);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        edit->setText("nova");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(secret.password(), QString("nova"));
    }
};

QTEST_MAIN(TestGenericWidget)
#include "tst_genericwidget.moc"
