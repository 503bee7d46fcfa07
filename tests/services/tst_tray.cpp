/*
 * Tests the tray icon: its menu, the windows it hides and brings back, its icons, and the messages
 * it passes on to the user. Menus, actions and windows reach the tray by path, so a test registers
 * an object with Object::registerObject() before naming its path. Without a system tray, messages
 * end up in the shared ScreenNotices, where a QSignalSpy reads them. The last tests follow a
 * critical log line from CoreMessageHandler through the tray to the notice, and then check
 * ScreenText::fromLog(), the text clean-up, by itself.
 */
#include "CoreMessageHandler.h"
#include "LogCapture.h"
#include "Object.h"
#include "ScreenNotices.h"
#include "ScreenText.h"
#include "SystemTrayIcon.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Turns a menu into a list of texts with "-" for a separator, so that order and content can be
// compared in one step. A submenu appears under its title.
QStringList entries(QMenu *menu)
{
    QStringList result;
    for (QAction *a : menu->actions())
        result << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return result;
}

} // namespace

class TestTray : public QObject
{
    Q_OBJECT

private slots:
    void constructionBuildsMenuAndKeepsRunning()
    {
        // Set to true first, so that the check below proves the constructor turned it off.
        // Otherwise hiding the last window to the tray could end the program.
        QGuiApplication::setQuitOnLastWindowClosed(true);
        // Has to exist before the tray, since the message it looks for is logged by the
        // constructor.
        LogCapture capture;
        capture.setQuiet(true);
        SystemTrayIcon tray;
        // Holds on either kind of desktop: the message is expected exactly when there is no tray.
        QCOMPARE(capture.contains(QtCriticalMsg, "SystemTrayIcon nije dostupan na ovom OS-u"),
                 !QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
        QVERIFY(tray.contextMenu());
        QCOMPARE(entries(tray.contextMenu()), (QStringList{"-", "Prikazi", "Sakrij", "-", "Izadji"}));
        QVERIFY(tray.defaultIcon().isNull());
        QVERIFY(tray.widget().isEmpty());
        QVERIFY(!tray.isVisible());

        QObject parent;
        auto *child = new SystemTrayIcon(&parent);
        QCOMPARE(child->parent(), &parent);
    }

    void menusAndActionsStackOnTop()
    {
        LogCapture capture;
        capture.setQuiet(true);
        SystemTrayIcon tray;
        tray.setObjectName("tray");
        QMenu a("A"), b("B"), c("C");
        Object::registerObject("/menu-a", &a);
        Object::registerObject("/menu-b", &b);
        Object::registerObject("/menu-c", &c);
        tray.addMenu("/menu-a");
        tray.addMenu("/menu-b");
        tray.addMenu("/menu-c");
        // A new entry goes to the front, so A, B, C come out as C, B, A, above the separator that
        // opens the built-in part.
        QCOMPARE(entries(tray.contextMenu()), (QStringList{"C", "B", "A", "-", "Prikazi", "Sakrij", "-", "Izadji"}));

        QAction action("Sinhronizuj");
        Object::registerObject("/sync-action", &action);
        tray.addAction("/sync-action");
        QCOMPARE(entries(tray.contextMenu()).first(), QString("Sinhronizuj"));

        // Missing objects and objects of the wrong kind are refused.
        QWidget notAMenu;
        Object::registerObject("/not-a-menu", &notAMenu);
        // Four calls follow that must leave the menu as it is: an unknown path and a plain widget
        // for addMenu(), then a widget and a menu for addAction(). That makes two critical lines
        // for each method.
        const QStringList before = entries(tray.contextMenu());
        tray.addMenu("/nema");
        tray.addMenu("/not-a-menu");
        tray.addAction("/not-a-menu");
        tray.addAction("/menu-a");
        QCOMPARE(entries(tray.contextMenu()), before);
        QCOMPARE(capture.count(QtCriticalMsg, "\"tray\" Nije pronadjen meni za tray icon (addMenu)  \"/nema\""), 1);
        QCOMPARE(capture.count(QtCriticalMsg, "Nije pronadjen meni za tray icon (addMenu)"), 2);
        QCOMPARE(capture.count(QtCriticalMsg, "Nije pronadjen meni za tray icon (addAction)"), 2);
        // The failed lookup logs a warning of its own, besides the tray's critical line.
        QVERIFY(capture.contains(QtWarningMsg, "Search object error, object with path /nema"));
    }

    void widgetModeShowsAndHidesOneWindow()
    {
        TempWorkDir dir;
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(dir.filePath("icon.png")));

        LogCapture capture;
        capture.setQuiet(true);
        SystemTrayIcon tray;
        QSignalSpy iconSpy(&tray, &SystemTrayIcon::defaultIconChanged);
        tray.setDefaultIcon(dir.filePath("icon.png"));
        QCOMPARE(iconSpy.count(), 1);
        QVERIFY(!tray.icon().isNull());

        auto *window = new QWidget;
        // With this attribute, closing the window would delete it and leave the tray without it.
        // setWidget() has to clear the attribute, and the guard turns null if the window is
        // deleted after all.
        window->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> guard = window;
        Object::registerObject("/gui", window);
        QObject plain;
        Object::registerObject("/plain", &plain);

        QSignalSpy widgetSpy(&tray, &SystemTrayIcon::widgetChanged);
        // A path that finds nothing and one that finds an object of another kind are refused
        // alike, with a critical line and no change signal.
        tray.setWidget("/plain"); // not a widget: refused
        tray.setWidget("/nema");
        QCOMPARE(widgetSpy.count(), 0);
        QCOMPARE(capture.count(QtCriticalMsg, "Nije pronadjen widget za tray icon"), 2);
        tray.setWidget("/gui");
        QCOMPARE(widgetSpy.count(), 1);
        tray.setWidget("/gui");
        QCOMPARE(widgetSpy.count(), 1);
        QVERIFY(!window->testAttribute(Qt::WA_DeleteOnClose));
        // The window takes over the tray's default icon, which was set before the window was
        // known.
        QVERIFY(!window->windowIcon().isNull());

        // The same icon path again: no signal, but the icon is set again.
        window->setWindowIcon(QIcon());
        tray.setDefaultIcon(dir.filePath("icon.png"));
        QCOMPARE(iconSpy.count(), 1);
        QVERIFY(!window->windowIcon().isNull());

        window->show();
        window->close();
        // A window deleted on close goes through deleteLater(), which waits for the event loop.
        // Delivering those events now makes the guard check meaningful; without this line it would
        // pass even for a window about to go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard);
        QVERIFY(window->isHidden());
        tray.showWidgets();
        QVERIFY(window->isVisible());
        tray.hideWidgets();
        QVERIFY(window->isHidden());
        // Once its window is hidden, the tray icon has to be visible.
        QVERIFY(tray.isVisible());
        // The window has no parent and no longer deletes itself on close, so the test deletes it.
        delete window;
    }

    // Without a widget set, the tray works on the program's open windows: hideWidgets() hides and
    // remembers the visible ones, showWidgets() shows those again and forgets them. A window that
    // was not visible is not remembered, so it stays hidden.
    void windowListMode()
    {
        LogCapture capture;
        capture.setQuiet(true);
        SystemTrayIcon tray;
        QWidget one, two, hidden;
        one.show();
        two.show();

        // With nothing to bring back, the call logs one critical line and leaves the unshown
        // window alone.
        tray.showWidgets(); // nothing remembered yet
        QCOMPARE(capture.count(QtCriticalMsg, "\"\""), 1);
        QVERIFY(hidden.isHidden());

        tray.hideWidgets();
        QVERIFY(one.isHidden());
        QVERIFY(two.isHidden());
        tray.showWidgets();
        QVERIFY(one.isVisible());
        QVERIFY(two.isVisible());
        QVERIFY(hidden.isHidden());
        // Hidden directly and not by the tray, so it is on no list and the next showWidgets() must
        // not bring it back.
        one.hide();
        tray.showWidgets(); // the list was emptied
        QVERIFY(one.isHidden());

        // "Sakrij" and "Prikazi" in the menu do the same.
        QAction *hide = tray.contextMenu()->actions().at(2);
        QCOMPARE(hide->text(), QString("Sakrij"));
        hide->trigger();
        QVERIFY(two.isHidden());
        tray.contextMenu()->actions().at(1)->trigger();
        QVERIFY(two.isVisible());
    }

    // Setting an icon path signals only on a real change, so two equal calls count once. The tray
    // takes an icon up when the matching show method is called.
    void iconsByKind()
    {
        SystemTrayIcon tray;
        QSignalSpy active(&tray, &SystemTrayIcon::activeIconChanged);
        QSignalSpy error(&tray, &SystemTrayIcon::errorIconChanged);
        tray.setActiveIcon(":/RES/cloud.png");
        tray.setActiveIcon(":/RES/cloud.png");
        tray.setErrorIcon(":/RES/Error.png");
        QCOMPARE(active.count(), 1);
        QCOMPARE(error.count(), 1);
        QCOMPARE(tray.property("activeIcon").toString(), QString(":/RES/cloud.png"));
        tray.showErrorIcon();
        QVERIFY(!tray.icon().isNull());
        tray.showDefaultIcon(); // no default path: an empty icon
        QVERIFY(tray.icon().isNull());
    }

    // A desktop without a tray (offscreen is one) would show a balloon
    // nowhere: its title and text go to the screen's notices instead.
    void balloonsWithoutTrayBecomeNotices()
    {
        // The test depends on this: with a real tray the messages would be balloons and the
        // notices would stay at zero.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        LogCapture capture;
        capture.setQuiet(true);
        SystemTrayIcon tray;
        tray.setVisible(true);
        // The notices object is shared and the spy counts only from here on, so notices of earlier
        // tests do not matter. One notice carries the title first and the text second.
        QSignalSpy notices(ScreenNotices::instance(), &ScreenNotices::posted);
        tray.showWarningMessage("Fiskalni stampac ne odgovara");
        tray.showCriticalMessage("Baza nije dostupna");
        tray.showInfoMessage("Sinhronizacija gotova");
        QCOMPARE(notices.count(), 3);
        QCOMPARE(notices.at(0), (QVariantList{"Upozorenje", "Fiskalni stampac ne odgovara"}));
        QCOMPARE(notices.at(1), (QVariantList{"Greska", "Baza nije dostupna"}));
        QCOMPARE(notices.at(2), (QVariantList{"Poruka", "Sinhronizacija gotova"}));
    }

    // The installations wire the log's critical lines to the balloons. A
    // log line names its component first and the log's stream quotes its
    // strings: the cashier reads neither, the log keeps both.
    void logLinesReadAsTheCashierReadsThem()
    {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        // Has to be there before the first critical line, since the connection below carries such
        // lines from it to the tray.
        CoreMessageHandler handler;
        SystemTrayIcon tray;
        tray.setVisible(true);
        connect(&handler, &CoreMessageHandler::onCritical, &tray, &SystemTrayIcon::showWarningMessage);
        // The names to be dropped come from live objects: the two widgets are known by object name
        // alone, the printer is also registered.
        QWidget screen;
        screen.setObjectName("Prodaja");
        QWidget search;
        search.setObjectName("DocumentSearchForm");
        Object printer;
        printer.setObjectName("FP700");
        Object::registerObject("/fp-tray-test", &printer);
        QSignalSpy notices(ScreenNotices::instance(), &ScreenNotices::posted);
        // Text of the newest notice. The check for an empty spy keeps last() from being called
        // with nothing in it, and makes a lost message show up as "nothing" in the failure.
        const auto shown = [&notices] { return notices.isEmpty() ? QString("nothing") : notices.last().value(1).toString(); };

        // The stream writes both strings in quotes and escapes the inner quotes and the line
        // break. The notice must lose the outer quotes and the name but get the inner ones and the
        // line break back.
        qCritical() << screen.objectName() << QString::fromUtf8("Kartica \"1234\" nije prihvaćena\nponovite");
        QCOMPARE(shown(), QString::fromUtf8("Kartica \"1234\" nije prihvaćena\nponovite"));
        // The error goes out under the printer's object name, and "FP700" is a single token, so
        // just the error text remains.
        printer.setLastError("NEMA PAPIRA");
        QCOMPARE(shown(), QString("NEMA PAPIRA"));
        // Without quotes the name is simply the first word of the line, and it still has to be
        // recognised and dropped.
        qCritical().noquote() << search.objectName() << QString::fromUtf8("Dokument je već označen kao završen");
        QCOMPARE(shown(), QString::fromUtf8("Dokument je već označen kao završen"));
        qCritical() << QString() << QString("Bez imena");
        QCOMPARE(shown(), QString("Bez imena"));
        // A text that leads with no component's name keeps it; what was
        // logged without quotes keeps its own.
        qCritical() << QString("greska pretrage vrsta dokumenata") << QString("no such table");
        QCOMPARE(shown(), QString("greska pretrage vrsta dokumenata no such table"));
        // These quotes belong to the text itself and not to the stream, so they must survive.
        qCritical().noquote() << "Vrsta \"RACUN\", dokument" << 7;
        QCOMPARE(shown(), QString("Vrsta \"RACUN\", dokument 7"));
        qCritical() << "Proba: stampac bez papira";
        QCOMPARE(shown(), QString("Proba: stampac bez papira"));
        // A name alone is what there is to read.
        qCritical() << screen.objectName();
        QCOMPARE(shown(), QString("Prodaja"));
        QCOMPARE(notices.last().value(0).toString(), QString("Upozorenje"));
        // A port the installation named in words says which port it is.
        Object port;
        // The name has spaces, so it stays and is set off by a colon, unlike the printer's above.
        port.setObjectName("Serijski port za fiskalni");
        Object::registerObject("/fp-port-tray-test", &port);
        port.setLastError("Port ne prima podatke, na slanju ceka 12 bajtova");
        QCOMPARE(shown(), QString("Serijski port za fiskalni: Port ne prima podatke, na slanju ceka 12 bajtova"));
    }

    // Which leading name the cashier reads: one in words stays, set off by
    // ": "; a class's or a window's one-token name goes, as the log's
    // quoting does.
    void leadingNamesInWordsStay_data()
    {
        // One column holds the raw log line, the other the text expected on screen.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        const QString busy = QStringLiteral("Port ne prima podatke, na slanju ceka 12 bajtova");
        QTest::newRow("fiscal port") << "\"Serijski port za fiskalni\" \"" + busy + "\""
                                     << "Serijski port za fiskalni: " + busy;
        QTest::newRow("barcode port") << "\"Serijski port za barcode\" \"" + busy + "\""
                                      << "Serijski port za barcode: " + busy;
        QTest::newRow("pn532 port") << "\"PN532 Port\" \"" + busy + "\"" << "PN532 Port: " + busy;
        // The line reads "PN532 Port Port ne prima...". Where the name ends can only be told from
        // the known names, as neither a space nor the repeated word marks it.
        QTest::newRow("in words, unquoted") << "PN532 Port " + busy << "PN532 Port: " + busy;
        // With no text after the name there is nothing to set off, so no colon is added.
        QTest::newRow("in words, alone") << "\"PN532 Port\"" << "PN532 Port";
        QTest::newRow("class, quoted") << "\"FiscalPrinter\" \"NEMA PAPIRA\"" << "NEMA PAPIRA";
        QTest::newRow("class, unquoted") << "PortMUX Okvir predug, odbacen" << "Okvir predug, odbacen";
        QTest::newRow("window") << "\"Prodaja\" \"Kartica nije prihvaćena\"" << "Kartica nije prihvaćena";
        QTest::newRow("empty name") << "\"\" \"Bez imena\"" << "Bez imena";
        // Neither string is a known name, so both are kept, lose their quotes and are joined by a
        // space.
        QTest::newRow("words of no component") << "\"greska pretrage\" \"no such table\""
                                               << "greska pretrage no such table";
    }

    void leadingNamesInWordsStay()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // Passing the known names in directly keeps this test free of registered objects, windows
        // and the log. The empty name is not among them and is dropped all the same.
        const QSet<QString> live{"Serijski port za fiskalni", "Serijski port za barcode", "PN532 Port",
                                 "FiscalPrinter", "PortMUX", "Prodaja"};
        QCOMPARE(ScreenText::fromLog(message, live), shown);
    }
};

// QTEST_MAIN creates the application object that widgets and menus need before the tests run.
QTEST_MAIN(TestTray)
#include "tst_tray.moc"
