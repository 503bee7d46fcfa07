#include "CompositionWalk.h"

#include "Baza.h"
#include "DialogAnswerer.h"
#include "IODeviceMonitorForm.h"
#include "InstalledTill.h"
#include "ItemPicker.h"
#include "LogCapture.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "MainWindow.h"
#include "ModalHelper.h"
#include "Object.h"
#include "SqlScript.h"
#include "Sync.h"
#include "SubjectPicker.h"
#include "TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// One item to find, as the README's first rows enter it.
const char *const firstItem = R"(
INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21%', 21, 0);
INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (1, 1, 1, '1001', 'Kafa', 1.50, 'kom');
INSERT INTO subject (id, type, name, code) VALUES (77, 'customer', 'Kupac Test', 'K77');
)";

// A screen that is built but cannot be reached says so in one of these ways.
bool saysUnreachable(const QString &text)
{
    static const char *const fragments[] = {"nije dostupna", "nije dostupan u ovoj verziji", "not registered", "ne moze prikljuciti", "se ne moze ukluciti",
                                            "does not exist", "Ne moze se kreirati objekat"};
    for (const char *fragment : fragments) {
        if (text.contains(QLatin1String(fragment), Qt::CaseInsensitive))
            return true;
    }
    return text.contains(QLatin1String("cannot"), Qt::CaseInsensitive)
           && text.contains(QLatin1String("attach"), Qt::CaseInsensitive);
}

// Entries that end the program, its user's session or its database: they
// are the exit of a walk, not a step of it.
bool endsTheRun(const QAction *action)
{
    const QString text = action->text().remove(QLatin1Char('&'));
    return text.startsWith(QLatin1String("Drop ")) || text == QLatin1String("Izlaz") || text == QLatin1String("Odjava")
           || text == QLatin1String("Kraj smjene");
}

// The report library's designer is not part of this build (no package
// carries it): its entry says so in a window of its own, by design.
bool absentByDesign(const QString &text)
{
    return text == QLatin1String("Report designer");
}

// Openers that make their window by class name, with the class they must
// make (the rest of the entries are held to opening some window).
QString expectedClass(const QString &menuTitle, const QString &text)
{
    static const QHash<QString, QString> byText{
        {QStringLiteral("CRC Kalkulator"), QStringLiteral("CrcKalkulator")},
        {QStringLiteral("Object Explorer"), QStringLiteral("ObjectExplorer")},
        {QStringLiteral("Provjera potpisa"), QStringLiteral("FiscalSignatureForm")},
        {QStringLiteral("Pregled prodaje"), QStringLiteral("SalesForShiftForm")},
        {QStringLiteral("Pretraga dokumenata"), QStringLiteral("DocumentSearchForm")},
        {QStringLiteral("Stanje magacina"), QStringLiteral("StoreStockForm")},
        {QStringLiteral("Stanje artikla"), QStringLiteral("ItemStockForm")},
        {QStringLiteral("Kartica artikla"), QStringLiteral("ItemHistoryForm")},
        {QStringLiteral("Izlaz robe"), QStringLiteral("DocumentForm")},
    };
    if (menuTitle == QLatin1String("Port Monitor"))
        return QStringLiteral("IODeviceMonitorForm");
    return byText.value(text);
}

// Buttons of the opened windows that reach a search dialog through a picker.
struct PickerButton {
    const char *window;
    const char *button;
    const char *dialog;
};
const PickerButton pickerButtons[] = {
    {"DocumentSearchForm", "findCustomer", "SubjectSearchForm"},
    {"ItemHistoryForm", "itemSearch", "ItemSearchForm"},
    {"ItemStockForm", "select", "ItemSearchForm"},
    {"ItemBarcodeForm", "search", "ItemSearchForm"},
};

struct Entry {
    QPointer<QAction> action;
    QString menuTitle;
};

void collectMenu(QMenu *menu, QList<Entry> &entries, QSet<QObject *> &seen);

void collectActions(const QList<QAction *> &actions, const QString &title, QList<Entry> &entries, QSet<QObject *> &seen)
{
    for (QAction *action : actions) {
        if (!action || seen.contains(action))
            continue;
        seen.insert(action);
        if (action->menu()) {
            collectMenu(action->menu(), entries, seen);
            continue;
        }
        if (action->isSeparator() || !action->isVisible())
            continue;
        entries.append({action, title});
    }
}

void collectMenu(QMenu *menu, QList<Entry> &entries, QSet<QObject *> &seen)
{
    if (!menu || seen.contains(menu))
        return;
    seen.insert(menu);
    // A menu fills itself when it is about to show.
    emit menu->aboutToShow();
    collectActions(menu->actions(), menu->title(), entries, seen);
}

// Every menu and tool bar the installation built: the main window's menu
// button with the menu components it adopted, every menu component, and
// the tool bars of every window.
QList<Entry> menuEntries()
{
    QList<Entry> entries;
    QSet<QObject *> seen;
    for (QObject *o : Object::objects()) {
        if (auto *window = qobject_cast<MainWindow *>(o); window && window->mainButton())
            collectMenu(window->mainButton()->menu(), entries, seen);
    }
    for (QObject *o : Object::objects())
        collectMenu(qobject_cast<QMenu *>(o), entries, seen);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (QToolBar *bar : top->findChildren<QToolBar *>()) {
            for (QToolButton *button : bar->findChildren<QToolButton *>()) {
                collectMenu(button->menu(), entries, seen);
                // A button may carry its entries as its own actions.
                collectActions(button->actions(), button->text(), entries, seen);
            }
            collectActions(bar->actions(), bar->windowTitle(), entries, seen);
        }
    }
    return entries;
}

bool isComponent(QObject *o)
{
    const QMap<QString, QObject *> objects = Object::objects();
    return std::find(objects.cbegin(), objects.cend(), o) != objects.cend();
}

// Closed loopback addresses for the outside servers, an absent device for
// the serial lines: the installation runs without its peers.
QVariantMap offlineAnswers(const QString &scenario)
{
    QFile script(QStringLiteral(":/sql/sql/QSQLITE/") + scenario + QStringLiteral(".sql"));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    QVariantMap answers = InstalledTill::offline();
    const QRegularExpression url(QStringLiteral("^(https?|wss?)://[^/]+"));
    for (const SqlScript::Variable &v : SqlScript::variables(QString::fromUtf8(script.readAll()))) {
        QString value = v.defaultValue;
        if (url.match(value).hasMatch())
            value.replace(url, QStringLiteral("http://127.0.0.1:1"));
        else if (value.startsWith(QLatin1String("/dev/tty")))
            value = QStringLiteral("/dev/pelkari-nema");
        if (!answers.contains(v.label))
            answers.insert(v.label, value);
    }
    return answers;
}

} // namespace

// ------------------------------------------------------------ WindowRecorder

WindowRecorder::WindowRecorder()
{
    qApp->installEventFilter(this);
}

WindowRecorder::~WindowRecorder()
{
    qApp->removeEventFilter(this);
}

bool WindowRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow())
        return false;
    if (qobject_cast<QMenu *>(widget)) {
        // A menu run with exec() waits for a choice that nobody makes.
        QTimer::singleShot(0, widget, [widget] { widget->close(); });
        return false;
    }
    if (widget->windowType() == Qt::ToolTip || widget->inherits("QTipLabel"))
        return false;
    if (!m_windows.contains(widget)) {
        m_windows.append(widget);
        m_classes.append(QString::fromLatin1(widget->metaObject()->className()));
        m_titles.append(widget->windowTitle());
    }
    // Dialogs are the answerer's; a modal window of another kind is closed.
    if (widget->isModal() && !qobject_cast<QDialog *>(widget))
        QTimer::singleShot(0, widget, [widget] { widget->close(); });
    return false;
}

void WindowRecorder::closeAll()
{
    for (const QPointer<QWidget> &window : qAsConst(m_windows)) {
        if (!window || isComponent(window))
            continue;
        window->close();
        if (window && !window->parent())
            window->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_windows.clear();
    m_classes.clear();
    m_titles.clear();
}

// ----------------------------------------------------------- CompositionTest

CompositionTest::CompositionTest(const QString &scenario)
    : m_scenario(scenario)
{
}

void CompositionTest::initTestCase()
{
    // The program's language and the Montenegrin fiscal entries, as at a
    // start with the default settings.
    QLocale::setDefault(QLocale(QStringLiteral("sr_Latn_ME")));
    const QString file = m_dir.filePath(QStringLiteral("pelkari.sqlite"));
    QVERIFY(InstalledTill::install(file, m_scenario, offlineAnswers(m_scenario)));
    int code = -1;
    TestEnv::run(QStringLiteral("sqlite3"), {file}, QByteArray(firstItem), &code);
    QCOMPARE(code, 0);
    LoginAnswer::login(QStringLiteral("admin"), QStringLiteral("vretz"));
    // A till asks at its start whether to pull everything from the central
    // server: not now.
    DialogAnswerer::instance()->answer(QStringLiteral("fullSync"), QStringLiteral("Odustani"));
    auto *app = new MainApp;
    app->init();
    QVERIFY2(!app->property("error").isValid(), qPrintable(app->property("error").toString()));
    QCoreApplication::processEvents();
    // From here on no person answers: every dialog is refused unless a step
    // queues its own answer.
    DialogAnswerer::instance()->setRejectUnanswered(true);
    const QList<QObject *> screens = Object::objectsOfClass(QStringLiteral("Retail"));
    m_retail = screens.isEmpty() ? nullptr : screens.first();
}

CompositionTest::Outcome CompositionTest::call(QObject *receiver, const char *slot)
{
    Outcome outcome;
    LogCapture log;
    log.setQuiet(true);
    WindowRecorder recorder;
    if (!QMetaObject::invokeMethod(receiver, slot, Qt::DirectConnection))
        outcome.warnings << QStringLiteral("no slot ") + QLatin1String(slot);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    outcome.opened = recorder.classes();
    recorder.closeAll();
    for (const LogCapture::Line &line : log.lines()) {
        if (line.type != QtDebugMsg && line.type != QtInfoMsg && saysUnreachable(line.text))
            outcome.warnings << line.text;
    }
    return outcome;
}

CompositionTest::Outcome CompositionTest::trigger(QAction *action)
{
    Outcome outcome;
    LogCapture log;
    log.setQuiet(true);
    WindowRecorder recorder;
    action->trigger();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    outcome.opened = recorder.classes();
    // The pickers of the windows just opened.
    for (const QPointer<QWidget> &window : recorder.windows()) {
        if (!window)
            continue;
        const QString cls = QString::fromLatin1(window->metaObject()->className());
        for (const PickerButton &p : pickerButtons) {
            if (cls != QLatin1String(p.window))
                continue;
            auto *button = window->findChild<QAbstractButton *>(QLatin1String(p.button));
            if (!button) {
                outcome.warnings << cls + QStringLiteral(" has no button ") + QLatin1String(p.button);
                continue;
            }
            WindowRecorder inner;
            button->click();
            QCoreApplication::processEvents();
            if (!inner.classes().contains(QLatin1String(p.dialog)))
                outcome.warnings << cls + QStringLiteral("::") + QLatin1String(p.button) + QStringLiteral(" opened ")
                                        + inner.classes().join(QLatin1Char(',')) + QStringLiteral(", not ")
                                        + QLatin1String(p.dialog);
            inner.closeAll();
        }
        if (auto *monitor = qobject_cast<IODeviceMonitorForm *>(window.data())) {
            if (monitor->device() != action->parent())
                outcome.warnings << QStringLiteral("the port monitor is attached to another device");
        }
    }
    recorder.closeAll();
    for (const LogCapture::Line &line : log.lines()) {
        if (line.type != QtDebugMsg && line.type != QtInfoMsg && saysUnreachable(line.text))
            outcome.warnings << line.text;
    }
    return outcome;
}

void CompositionTest::everyMenuAndToolBarAction()
{
    const QList<Entry> entries = menuEntries();
    QVERIFY(!entries.isEmpty());
    QStringList faults;
    int walked = 0;
    for (const Entry &entry : entries) {
        if (!entry.action || !entry.action->isEnabled() || endsTheRun(entry.action))
            continue;
        const QString text = entry.action->text().remove(QLatin1Char('&'));
        const QString name = entry.menuTitle + QStringLiteral(" / ") + text;
        const Outcome outcome = trigger(entry.action);
        ++walked;
        const QString expected = expectedClass(entry.menuTitle, text);
        if (!outcome.warnings.isEmpty() && !absentByDesign(text))
            faults << name + QStringLiteral(": ") + outcome.warnings.join(QStringLiteral(" | "));
        if (!expected.isEmpty() && !outcome.opened.contains(expected))
            faults << name + QStringLiteral(": opened ") + outcome.opened.join(QLatin1Char(',')) + QStringLiteral(", not ")
                          + expected;
        qInfo().noquote() << name << "->" << outcome.opened.join(QLatin1Char(','));
    }
    QVERIFY(walked > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void CompositionTest::pickersRunTheSearchDialogs()
{
    WindowRecorder recorder;
    const ItemPicker::Choice item = ItemPicker::choose(QString());
    QVERIFY(!item.accepted);
    const SubjectPicker::Choice subject = SubjectPicker::choose();
    QVERIFY(!subject.accepted);
    QCOMPARE(recorder.classes(), (QStringList{"ItemSearchForm", "SubjectSearchForm"}));
    recorder.closeAll();
}

void CompositionTest::salesScreenOpeners()
{
    if (!m_retail)
        QSKIP("this installation has no sales screen");
    const struct {
        const char *slot;
        const char *window;
        bool onPayments;
    } openers[] = {
        {"searchItem", "ItemSearchForm", false},       // F3
        {"showRemoteStock", "ItemStockForm", false},   // F4
        {"editBarcode", "ItemBarcodeForm", false},     // Ctrl+B
        {"searchCustomer", "SubjectSearchForm", false}, // the customer line
        {"selectGuarantor", "SubjectSearchForm", true}, // the payment panel's guarantor
    };
    QObject *payments = nullptr;
    for (QObject *child : m_retail->findChildren<QObject *>()) {
        if (child->inherits("PaymentsForm")) {
            payments = child;
            break;
        }
    }
    for (const auto &opener : openers) {
        QObject *receiver = opener.onPayments ? payments : m_retail;
        QVERIFY2(receiver, opener.slot);
        const Outcome outcome = call(receiver, opener.slot);
        QVERIFY2(outcome.warnings.isEmpty(), qPrintable(outcome.warnings.join('\n')));
        QVERIFY2(outcome.opened.contains(QLatin1String(opener.window)),
                 qPrintable(QString::fromLatin1(opener.slot) + ": " + outcome.opened.join(',')));
    }
}

void CompositionTest::stockDialogPicksAnItem()
{
    if (!m_retail)
        QSKIP("this installation has no sales screen");
    // A person works the stock dialog here.
    DialogAnswerer::instance()->setRejectUnanswered(false);
    WindowRecorder recorder;
    QVERIFY(QMetaObject::invokeMethod(m_retail, "showRemoteStock", Qt::DirectConnection));
    QWidget *stock = nullptr;
    for (const QPointer<QWidget> &w : recorder.windows()) {
        if (w && w->inherits("ItemStockForm"))
            stock = w;
    }
    QVERIFY(stock);
    // The dialog asks the central server for the stock at once and keeps
    // its buttons locked until the (refused) answer is in.
    auto *select = stock->findChild<QAbstractButton *>(QStringLiteral("select"));
    QVERIFY(select);
    QTRY_VERIFY(select->isEnabled());
    QCOMPARE(select->shortcut(), QKeySequence(Qt::Key_F3));
    // The person: types the name into the search dialog and confirms the
    // first row.
    bool answered = false;
    ModalHelper::onNextModal([&answered](QWidget *dialog) {
        answered = dialog->inherits("ItemSearchForm");
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("name")))
            name->setText(QStringLiteral("Kaf"));
        if (auto *confirm = dialog->findChild<QAbstractButton *>(QStringLiteral("confirm")))
            confirm->click();
        if (dialog->isVisible())
            static_cast<QDialog *>(dialog)->reject();
    });
    select->click();
    QVERIFY(answered);
    // The name field's clear button faded in with the text: Qt's fade is an
    // animation without a parent that ends itself on its next frame once
    // the closed dialog is gone. A person's program lives on; this one is
    // about to end, so the frame is let through.
    QTest::qWait(200);
    bool shown = false;
    for (QLabel *label : stock->findChildren<QLabel *>())
        shown = shown || label->text() == QLatin1String("Kafa");
    QVERIFY2(shown, "the chosen item is not in the stock dialog");
    recorder.closeAll();
    DialogAnswerer::instance()->setRejectUnanswered(true);
}

// The program's own end: exchanges with the central server still under way
// are given up before the pool is waited for.
void CompositionTest::cleanupTestCase()
{
    Sync::abandonExchanges();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DialogAnswerer::instance()->setRejectUnanswered(false);
}
