/*
 * Tests the windows that show log messages: a coloured log view, a popup for critical texts and a
 * list of user messages. A message raised with qWarning or its siblings goes to the current
 * handler, whose signals reach the forms, and the helpers below read the result out of the child
 * widgets. The log view and the popup find their handler under "/log" while they are built, so a
 * test registers the handler first and makes the form after it. Tests that make a handler delete
 * it at their end, so the next one starts with its own.
 */
#include "CoreMessageHandler.h"
#include "LogOnly.h"
#include "MessageHandler.h"
#include "MessageLoggerForm.h"
#include "MessagePopupForm.h"
#include "TempWorkDir.h"
#include "UserMessagesForm.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <QtTest>

namespace {

// The child is found by object name; if the form renames it this is null, and the helpers below
// use it unchecked.
QTextEdit *view(MessageLoggerForm &form)
{
    return form.findChild<QTextEdit *>("textEdit");
}

// Cuts off the time, which is the part before the first tab: "14:03:07.045\tupozorenje" gives
// "upozorenje". Empty blocks are skipped because a cleared QTextDocument still holds one.
QStringList shownLines(MessageLoggerForm &form)
{
    QStringList result;
    for (QTextBlock b = view(form)->document()->begin(); b.isValid(); b = b.next()) {
        if (!b.text().isEmpty())
            result << b.text().section('\t', 1);
    }
    return result;
}

// Takes the colour of the first fragment of the first line that ends with the text. Without such a
// line the colour is invalid and equals none of the expected ones, so the comparison fails.
QColor colourOf(MessageLoggerForm &form, const QString &text)
{
    for (QTextBlock b = view(form)->document()->begin(); b.isValid(); b = b.next()) {
        if (b.text().endsWith(text))
            return b.begin().fragment().charFormat().foreground().color();
    }
    return QColor();
}

// Reads the rows in display order. A model of another type gives an empty list, just as an empty
// model does.
QStringList listed(QWidget &form)
{
    auto *model = qobject_cast<QStringListModel *>(form.findChild<QListView *>("listView")->model());
    return model ? model->stringList() : QStringList();
}

} // namespace

class TestMessageWindows : public QObject
{
    Q_OBJECT

private slots:
    void loggerShowsChosenLevelsInColour()
    {
        auto *handler = new CoreMessageHandler;
        Object::registerObject("/log", handler);
        MessageLoggerForm form;
        QCOMPARE(form.windowTitle(), QString("Sistemske Poruke"));
        form.setObjectName("Poruke");
        QCOMPARE(form.windowTitle(), QString("Poruke"));

        qDebug("skriveno");
        qWarning("upozorenje");
        qInfo("informacija");
        qCritical("greska <b>x</b> &amp;");
        // 7 lies outside the QtMsgType values, so no box governs it: the line is shown all the
        // same, in a colour of its own.
        handler->handleMessage(QtMsgType(7), QMessageLogContext(), "cudno");
        // The debug line is absent because its box starts unchecked. The markup has to come back
        // letter for letter, which fails if the view takes texts as HTML.
        QCOMPARE(shownLines(form), (QStringList{"upozorenje", "informacija", "greska <b>x</b> &amp;", "cudno"}));
        QCOMPARE(colourOf(form, "upozorenje"), QColor(Qt::black));
        QCOMPARE(colourOf(form, "informacija"), QColor(Qt::darkGreen));
        QCOMPARE(colourOf(form, "&amp;"), QColor(Qt::red));
        QCOMPARE(colourOf(form, "cudno"), QColor(Qt::magenta));
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\tupozorenje$")
                    .match(view(form)->document()->findBlockByNumber(0).text()).hasMatch());

        // Unchecked boxes drop their levels; checking later brings nothing back.
        form.findChild<QCheckBox *>("debug")->setChecked(true);
        for (const char *box : {"popup", "window"})
            form.findChild<QCheckBox *>(box)->setChecked(false);
        qWarning("nevidljivo");
        qCritical("nevidljivo");
        qDebug("programer");
        handler->handleMessage(QtMsgType(6), QMessageLogContext(), "uvijek");
        // Skips the four lines shown before the boxes changed; neither "nevidljivo" may follow
        // them.
        QCOMPARE(shownLines(form).mid(4), (QStringList{"programer", "uvijek"}));
        QCOMPARE(colourOf(form, "programer"), QColor(Qt::darkGray));

        // F5 and the button both empty the view; the boxes keep their state.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QTest::keyClick(&form, Qt::Key_F5);
        QVERIFY(view(form)->document()->toPlainText().isEmpty());
        // Gives the button something to clear, as the view is already empty after F5. The line
        // gets in only because the debug box is still checked.
        qDebug("opet");
        form.findChild<QPushButton *>("pushButton")->click();
        QVERIFY(view(form)->document()->toPlainText().isEmpty());
        QVERIFY(form.findChild<QCheckBox *>("debug")->isChecked());
        delete handler;
    }

    void loggerKeepsThousandLines()
    {
        auto *handler = new CoreMessageHandler;
        Object::registerObject("/log", handler);
        MessageLoggerForm form;
        // Calls the slot directly, without the handler. One line over the limit pushes out the
        // oldest, leaving "linija 2" to "linija 1001".
        for (int i = 1; i <= 1001; ++i)
            form.newMessage(QtWarningMsg, QString("linija %1").arg(i));
        const QStringList lines = shownLines(form);
        QCOMPARE(lines.size(), 1000);
        QCOMPARE(lines.first(), QString("linija 2"));
        QCOMPARE(lines.last(), QString("linija 1001"));
        delete handler;
    }

    void loggerResizeRule()
    {
        MessageLoggerForm form;
        form.resize(600, 400);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *actions = form.findChild<QWidget *>("actions");
        QCOMPARE(view(form)->size(), QSize(600, 400));
        QCOMPARE(actions->y(), 20);
        // The panel keeps 20 pixels from the top and right edges: its right end is at 580 for a
        // width of 600, and at 480 for 500.
        QCOMPARE(actions->x() + actions->width(), 600 - 20);
        form.resize(500, 300);
        // Resizing a window already on screen may take effect only once events are processed,
        // hence the retry; the panel is checked after it.
        QTRY_COMPARE(view(form)->size(), QSize(500, 300));
        QCOMPARE(actions->x() + actions->width(), 500 - 20);

        // The panel is faint until the mouse is over it.
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(actions->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), 0.25);
        // Sent by hand, so the result does not depend on where the real pointer is. sendEvent
        // returns after delivery, so the opacity can be read at once.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(actions, &enter);
        QCOMPARE(effect->opacity(), 1.0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(actions, &leave);
        QCOMPARE(effect->opacity(), 0.25);
    }

    void formBuiltBeforeHandlerStaysEmpty()
    {
        // Both forms are built while no handler of this test exists, and registering one later
        // does not connect them.
        MessageLoggerForm early;
        MessagePopupForm earlyPopup;
        auto *handler = new MessageHandler; // writes a file: keep it in a sandbox
        Object::registerObject("/log", handler);
        qWarning("nakon forme");
        qCritical("nakon forme");
        QVERIFY(shownLines(early).isEmpty());
        QVERIFY(earlyPopup.messages().isEmpty());
        QVERIFY(!earlyPopup.isVisible());
        delete handler;
    }

    void popupListsEachTextOnceNewestFirst()
    {
        auto *handler = new MessageHandler;
        Object::registerObject("/log", handler);
        MessagePopupForm popup;
        QCOMPARE(popup.windowTitle(), QString("Form"));
        QVERIFY(popup.windowFlags() & Qt::WindowStaysOnTopHint);
        qWarning("samo upozorenje");
        QVERIFY(!popup.isVisible());

        // Notes for the log alone pop nothing up, raised here or queued from
        // a worker; the log view shows them.
        MessageLoggerForm logger;
        qCCritical(logOnly) << "HITNO NAPRAVITI ovdje";
        QThread *worker = QThread::create([] { qCCritical(logOnly) << "HITNO NAPRAVITI u niti"; });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        // The worker's line is queued to this thread, so the retry has to run the event loop
        // before it shows. Checking the popup earlier would prove nothing about the queued note.
        QTRY_VERIFY(shownLines(logger).contains("HITNO NAPRAVITI u niti"));
        QVERIFY(shownLines(logger).contains("HITNO NAPRAVITI ovdje"));
        QVERIFY(!popup.isVisible());
        QVERIFY(popup.messages().isEmpty());

        qCritical("A");
        QVERIFY(popup.isVisible());
        qCritical("B");
        popup.showMinimized();
        QVERIFY(popup.windowState() & Qt::WindowMinimized);
        // A repeat moves its text to the top instead of adding a row: the list was B, A and
        // becomes A, B.
        qCritical("A");
        QCOMPARE(listed(popup), (QStringList{"A", "B"}));
        QVERIFY(popup.windowState() & Qt::WindowMinimized); // a repeat does not restore
        qCritical("<i>C</i>");
        QVERIFY(!(popup.windowState() & Qt::WindowMinimized)); // a new text does
        QCOMPARE(listed(popup).first(), QString("<i>C</i>"));

        // The clear button closes the window, then forgets the texts.
        popup.findChild<QPushButton *>("clear")->click();
        QVERIFY(!popup.isVisible());
        QVERIFY(popup.messages().isEmpty());
        qCritical("D");
        QVERIFY(popup.isVisible());
        // D standing alone shows that the earlier texts were forgotten and not just hidden with
        // the window.
        QCOMPARE(listed(popup), QStringList{"D"});
        delete handler;
    }

    void popupIgnoresPlainCoreHandler()
    {
        // The popup takes messages only from a MessageHandler, even though this plain handler is
        // registered under the same name; the log view accepts either.
        auto *handler = new CoreMessageHandler;
        Object::registerObject("/log", handler);
        MessagePopupForm popup;
        MessageLoggerForm logger;
        qCritical("greska");
        QVERIFY(!popup.isVisible());
        QVERIFY(popup.messages().isEmpty());
        QCOMPARE(shownLines(logger), QStringList{"greska"});
        delete handler;
    }

    void userMessages()
    {
        UserMessagesForm form;
        QCOMPARE(form.windowTitle(), QString("Greške"));
        QCOMPARE(form.findChild<QPushButton *>("clear")->text(), QString("Obriši sve greške"));
        qCritical("ne dolazi sam");
        QVERIFY(!form.isVisible());
        // Wired to the log by a configuration, it leaves out notes for the
        // log alone.
        auto *handler = new CoreMessageHandler;
        // This form does not look up "/log" itself, so the connection is made here.
        connect(handler, &CoreMessageHandler::onCritical, &form, &UserMessagesForm::newMessage);
        qCCritical(logOnly) << "HITNO NAPRAVITI";
        QVERIFY(!form.isVisible());
        qCritical("stampac ne odgovara");
        QCOMPARE(listed(form), QStringList{"stampac ne odgovara"});
        delete handler;
        form.clearMessages();
        form.newMessage("X");
        form.newMessage("Y");
        // As in the popup, the repeated X moves ahead of Y; without the move the list would read
        // Y, X.
        form.newMessage("X");
        QVERIFY(form.isVisible());
        QCOMPARE(listed(form), (QStringList{"X", "Y"}));
        form.findChild<QPushButton *>("clear")->click();
        QVERIFY(!form.isVisible());
        QVERIFY(form.messages().isEmpty());
    }

private:
    // Lives as long as the test object, so the log files written by the MessageHandlers of
    // different tests all land in this one folder.
    TempWorkDir m_dir;
};

QTEST_MAIN(TestMessageWindows)
#include "tst_messagewindows.moc"
