// The till's window as a cashier meets it on a 1366×768 screen: the "pos"
// installation composed by the main window after the login, with the sales
// screen's totals, F10 and the receipt's line names in view.
#include "ActionLineEdit.h"
#include "Baza.h"
#include "InstalledTill.h"
#include "LineTableView.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "MainWindow.h"
#include "NumpadLineEdit.h"
#include "Object.h"
#include "Retail.h"
#include "RetailForm.h"
#include "TempWorkDir.h"
#include "TestEnv.h"
#include "TimeSource.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// The README's first rows, with a name as long as names at a till get.
const char *const firstItem = R"(
INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21%', 21, 0);
INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (1, 1, 1, '1001', 'Kafa espresso sa mlijekom', 1.50, 'kom');
INSERT INTO document_type (id, name, type, customer, stock, item, payment, code, report, fiscal, sync, active)
  VALUES (1, 'Prodaja', 'invoice', 0, 0, 1, 1, 1, 0, 0, 0, 1);
INSERT INTO payment_type (id, name, fiscal_id, `change`) VALUES (1, 'Gotovina', 0, 1);
)";

// Whether the widget is shown and lies wholly inside the window.
bool inView(QWidget *widget, QWidget *window)
{
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return widget->isVisible() && !widget->size().isEmpty() && window->rect().contains(inWindow);
}

} // namespace

class TestTillScreen : public QObject
{
    Q_OBJECT

    TempWorkDir m_dir;
    MainWindow *m_window = nullptr;
    Retail *m_screen = nullptr;

private slots:
    void initTestCase()
    {
        // Midday: the till's morning pull (6 to 10 o'clock) would ask first.
        TimeSource::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
        const QString file = m_dir.filePath("pelkari.sqlite");
        QVERIFY(InstalledTill::install(file, "pos", InstalledTill::offline()));
        int code = -1;
        TestEnv::run("sqlite3", {file}, firstItem, &code);
        QCOMPARE(code, 0);
        LoginAnswer::login("admin", "vretz");
        auto *app = new MainApp;
        app->init();
        QVERIFY2(!app->property("error").isValid(), qPrintable(app->property("error").toString()));
        m_window = qobject_cast<MainWindow *>(Object::findObject("/gui"));
        m_screen = qobject_cast<Retail *>(Object::findObject("/gui/tab/1h/1retail"));
        QVERIFY(m_window && m_screen);
    }

    void totalsAndCloseInView_data()
    {
        QTest::addColumn<QString>("redLine");
        QTest::newRow("a sale") << QString();
        // The red line a till without document types shows under the search line.
        QTest::newRow("no document type line")
            << QString::fromUtf8("Nije definisana nijedna vrsta dokumenta: prodaja nije moguća dok se ne unese vrsta dokumenta");
    }

    // The work area of 1366×768 less a task bar and the title bar.
    void totalsAndCloseInView()
    {
        QFETCH(QString, redLine);
        m_screen->setLastError(redLine);
        const QSize room(1366, 768 - 40 - 30);
        QVERIFY2(m_window->minimumSizeHint().boundedTo(room) == m_window->minimumSizeHint(),
                 qPrintable(QString("%1x%2").arg(m_window->minimumSizeHint().width()).arg(m_window->minimumSizeHint().height())));
        m_window->resize(room);
        m_window->show();
        QTRY_COMPARE(m_window->size(), room);
        QVERIFY(inView(m_screen->form()->ukupno, m_window));
        QVERIFY(inView(m_screen->form()->printDocument, m_window));
        QVERIFY(inView(m_screen->form()->searchString, m_window));
        auto *vostrana = m_window->findChild<QToolButton *>("Vostrana");
        QVERIFY(vostrana);
        QCOMPARE(vostrana->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QVERIFY(inView(vostrana, m_window));
        QCOMPARE(m_screen->form()->lastError->isVisible(), !redLine.isEmpty());
        m_screen->setLastError(QString());
    }

    // Tool buttons and the sales screen's tabs show a picture or words,
    // and say what they are in a tool tip or their text, also while a
    // picture is missing from the program's resources.
    void everyControlSaysSomething()
    {
        m_window->show();
        const auto picture = [](const QIcon &icon) { return !icon.isNull() && !icon.availableSizes().isEmpty(); };
        for (QToolButton *button : m_window->findChildren<QToolButton *>()) {
            // Arrows (a tab bar's scroll buttons) are pictures of their own,
            // and a field's action picture goes with the field's own words.
            if (!button->isVisibleTo(m_window) || button->arrowType() != Qt::NoArrow
                || qobject_cast<QLineEdit *>(button->parentWidget()))
                continue;
            const bool words = !button->text().trimmed().isEmpty() && button->toolButtonStyle() != Qt::ToolButtonIconOnly;
            QVERIFY2(picture(button->icon()) || words, qPrintable(button->objectName() + " " + button->text() + " in "
                                + (button->parentWidget() ? button->parentWidget()->objectName() + " "
                                                                + button->parentWidget()->metaObject()->className()
                                                          : QString())));
        }
        QTabWidget *tabs = m_screen->form()->documentTab;
        for (int i = 0; i < tabs->count(); ++i) {
            QVERIFY2(picture(tabs->tabIcon(i)) || !tabs->tabText(i).isEmpty(), qPrintable(QString::number(i)));
            QVERIFY2(!tabs->tabToolTip(i).isEmpty() || !tabs->tabText(i).isEmpty(), qPrintable(QString::number(i)));
        }
        auto *users = m_window->findChild<QToolButton *>("Korisnici / Smjene");
        QVERIFY(users);
        QCOMPARE(users->text(), QString("Korisnici / Smjene"));
    }

    // A line shows its item's name and its figures uncut, also after a
    // quantity of four digits.
    void lineShowsNameAndFigures()
    {
        for (const char *typed : {"1001", "1000*1001"}) {
            m_screen->form()->searchString->setText(typed);
            QTest::keyClick(m_screen->form()->searchString, Qt::Key_Return);
        }
        LineTableView *table = m_screen->form()->itemsTable;
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QCoreApplication::processEvents();
        const QFontMetrics metrics(table->font(), table);
        // Room for the text inside a cell: the delegate's margins off.
        const auto fits = [&](int column, const QString &text) {
            const int room = table->columnWidth(column) - 8;
            return metrics.horizontalAdvance(text) <= room;
        };
        const QStringList name = table->model()->index(0, 0).data().toString().split('\n');
        QCOMPARE(name.value(1), QString("Kafa espresso sa mlijekom"));
        QVERIFY2(fits(0, name.value(1)), qPrintable(QString::number(table->columnWidth(0))));
        for (int column = 1; column <= 5; ++column) {
            for (const QString &part : table->model()->index(0, column).data().toString().split('\n'))
                QVERIFY2(fits(column, part), qPrintable(QString("%1: %2").arg(column).arg(part)));
        }
        // Two text lines a row.
        QVERIFY(table->rowHeight(0) >= 2 * metrics.lineSpacing());
    }
};

QTEST_MAIN(TestTillScreen)
#include "tst_tillscreen.moc"
