#include "CompositionWalk.h"

#include "ActionLineEdit.h"
#include "Baza.h"
#include "Contact.h"
#include "DbFixture.h"
#include "DeliveryAddressForm.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentType.h"
#include "DocumentTypeModel.h"
#include "Installment.h"
#include "InstallmentModel.h"
#include "IODeviceMonitorForm.h"
#include "InstalledTill.h"
#include "ItemPicker.h"
#include "JobCenter.h"
#include "Launcher.h"
#include "LogCapture.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "MainWindow.h"
#include "ModalHelper.h"
#include "NumpadLineEdit.h"
#include "PaymentsForm.h"
#include "PaymentTypeModel.h"
#include "Object.h"
#include "Retail.h"
#include "RetailForm.h"
#include "ScreenNotices.h"
#include "SqlQuery.h"
#include "SqlScript.h"
#include "SubjectPicker.h"
#include "Sync.h"
#include "TestEnv.h"
#include "TimeSource.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QMenu>
#include <QMessageBox>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

namespace {

// The shop's document type that takes lines, payments and installments.
constexpr int saleType = 901;

// A shop as the README's first rows make it, and what a sale may carry: a
// customer, a refund reason, a tax exemption, a second document type, the
// payment kinds of the payment keys with two card terminals, a picture
// still to be downloaded, and a place to deliver to where the scenario has
// none. High ids leave a scenario's own rows alone.
const char *const shop = R"(
INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21%', 21, 0);
INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (1, 1, 1, '1001', 'Kafa', 1.50, 'kom');
INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (2, 1, 1, '1002', 'Čaj', 1.20, 'kom');
INSERT INTO subject (id, type, name, code) VALUES (77, 'customer', 'Kupac Test', 'K77');
INSERT INTO document_type (id, name, type, customer, stock, item, payment, code, report, fiscal, sync, installment, active)
  VALUES (901, 'Prodaja', 'invoice', 0, 0, 1, 1, 901, 0, 0, 0, 1, 1);
INSERT INTO document_type (id, name, type, customer, stock, item, payment, code, report, fiscal, sync, active)
  VALUES (902, 'Ponuda', 'offer', 0, 0, 1, 0, 902, 0, 0, 0, 1);
INSERT INTO payment_type (id, name, fiscal_id, `change`) VALUES (901, 'Gotovina', 0, 1);
INSERT INTO payment_type (id, name, fiscal_id, terminal) VALUES (902, 'Kartica', 3, 1);
INSERT INTO payment_terminal (id, name) VALUES (901, 'Terminal A');
INSERT INTO payment_terminal (id, name) VALUES (902, 'Terminal B');
INSERT INTO payment_type (id, name, fiscal_id) VALUES (903, 'Virman', 5);
INSERT INTO document_option (id, document_type_id, name) VALUES (901, 901, 'Povrat robe');
INSERT INTO tax_exempt (id, code, name) VALUES (901, 'OSL-1', 'Oslobođeno');
INSERT INTO file (id, name, size, path, version, updated) VALUES (901, 'logo.png', 0, 'logo.png', 1, 0);
INSERT INTO country (id, name, iso_alpha_2, iso_alpha_3) SELECT 901, 'Crna Gora', 'ME', 'MNE' FROM (SELECT 1) AS one
  WHERE NOT EXISTS (SELECT 1 FROM country WHERE iso_alpha_2 = 'ME');
INSERT INTO city (id, country_id, name) SELECT 901, (SELECT id FROM country WHERE iso_alpha_2 = 'ME'), 'Podgorica'
  FROM (SELECT 1) AS one WHERE NOT EXISTS (SELECT 1 FROM city WHERE name = 'Podgorica');
)";

// The addresses a script writes as they stand, not as questions the
// installer asks: the walk keeps off the outside servers there too.
const char *const closedPeers = R"(
UPDATE object_property SET value = REPLACE(value, 'https://pelkari.me', 'http://127.0.0.1:1') WHERE value LIKE '%://pelkari.me%';
)";

// Entries whose work is to do nothing: they pass without showing anything.
const char *const doNothing[] = {
    // The user menu's password entry: the program has no password dialog.
    "Korisnici / Smjene / Promjena lozinke",
    // The fiscal printer menu's own drawer entry opens a ticket printer's
    // drawer; with a fiscal printer bound (only then the menu holds a
    // second drawer entry, the printer's "Otvori fioku za novac") it does
    // nothing.
    "Fiskalni štampac / Fioka za novac (Fioka za novac)",
    // The synchronisation menu's sales history, getHistory(), does nothing.
    "Sinhronizacija / Istorija prodaje",
    // The SMS form's search and settings buttons have no action.
    "SMSForm / search",
    "SMSForm / settings",
    // Pictures beside the sales screen's fields, connected to nothing: the
    // change, the amount paid and the total, the payment amount and the
    // guarantor's state, the installment count and amount.
    "Prodaja / change / #1",
    "Prodaja / payed / #1",
    "Prodaja / ukupno / #1",
    "Prodaja / received / Iznos za uplatu",
    "Prodaja / guarantor / Garant za plaćanje",
    "Prodaja / count / #2",
    "Prodaja / amount / #2",
    "Prodaja / description / Opis dokumenta (interna upotreba)",
    "Prodaja / company / Preduzeće",
    "Prodaja / store / Odaberi magacin/loakciju",
    // "Štampaj" on the open-documents list with one document chosen (the
    // list chooses the current one when it shows) does nothing further;
    // with none chosen it says so on the message line.
    "Prodaja / printOpenDocument / Štampaj",
};

template<size_t N>
bool listed(const char *const (&list)[N], const QString &name)
{
    return std::any_of(std::begin(list), std::end(list), [&](const char *entry) { return name == QString::fromUtf8(entry); });
}

// Entries a person reaches after a step of their own, with that step.
void chooseCardPayment(Retail *screen)
{
    // The terminal list shows for a kind paid through a terminal.
    if (auto *kinds = screen->form()->paymentsForm->findChild<QComboBox *>(QStringLiteral("placanjeComboBox")))
        kinds->setCurrentIndex(kinds->findText(QStringLiteral("Kartica")));
}
void typeDeliveryAddress(Retail *screen)
{
    // A delivery address is saved, or its edits taken back, after typing it.
    QWidget *panel = screen->form()->deliveryForm;
    if (auto *name = panel->findChild<QLineEdit *>(QStringLiteral("name")))
        name->setText(QStringLiteral("Kupac Test"));
    if (auto *address = panel->findChild<QPlainTextEdit *>(QStringLiteral("address")))
        address->setPlainText(QStringLiteral("Njegoševa 1"));
}
// The description is saved after typing it.
const char *const walkDescription = "Opis iz obilaska";
void typeDescription(Retail *screen)
{
    screen->form()->description->setText(QString::fromUtf8(walkDescription));
}
const struct {
    const char *name;
    void (*step)(Retail *);
} stepsBefore[] = {
    {"Prodaja / Izbor plaćanja / F4", chooseCardPayment},
    {"Prodaja / revert / [Ctrl+Z] Poništi Izmjene", typeDeliveryAddress},
    {"Prodaja / save / [Ctrl+S] Sačuvaj", typeDeliveryAddress},
    {"Prodaja / description / Sačuvaj dokument", typeDescription},
};

// Entries whose work a person does not see at once, with what they leave.
bool defaultPlaceStored()
{
    // The chosen city and country preselect every address panel built later.
    const QSettings settings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat);
    return settings.contains(QStringLiteral("country/id")) && settings.contains(QStringLiteral("city/id"));
}
bool descriptionStored()
{
    const QList<QObject *> screens = Object::objectsOfClass(QStringLiteral("Retail"));
    auto *screen = screens.isEmpty() ? nullptr : qobject_cast<Retail *>(screens.first());
    Document *document = screen ? screen->document() : nullptr;
    if (!document)
        return false;
    QSqlQuery query = sqlQuery();
    query.prepare(QStringLiteral("SELECT description FROM document WHERE id = ?"));
    query.addBindValue(document->id());
    return query.exec() && query.next() && query.value(0).toString() == QString::fromUtf8(walkDescription);
}
const struct {
    const char *name;
    bool (*done)();
} quietEntries[] = {
    {"Prodaja / saveDefault / ...", defaultPlaceStored},
    {"Prodaja / description / Sačuvaj dokument", descriptionStored},
};

// A screen that is built but cannot be reached says so in one of these ways.
bool saysUnreachable(const QString &text)
{
    static const char *const fragments[] = {"nije dostupna", "nije dostupan u ovoj verziji", "not registered", "ne moze prikljuciti", "se ne moze ukluciti",
                                            "does not exist", "Ne moze se kreirati objekat", "Cannot create instance"};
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
// make (the rest of the entries are held to showing something).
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
        // A widget in a tool bar is used as itself (its menus are walked);
        // its action only places it.
        if (action->isSeparator() || !action->isVisible() || qobject_cast<QWidgetAction *>(action))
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

// The installation's own windows a person has in front of them.
QList<QWidget *> componentWindows()
{
    QList<QWidget *> windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && isComponent(top))
            windows << top;
    }
    return windows;
}

// What a person sees of a window, widget by widget: the texts, the pages
// and the rows of the lists shown. Status bars are read as messages.
void describe(QWidget *widget, QStringList &state)
{
    if (!widget->isVisible() || qobject_cast<QStatusBar *>(widget))
        return;
    QString line = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(':') + widget->objectName();
    if (auto *label = qobject_cast<QLabel *>(widget))
        line += QLatin1Char('=') + label->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        line += QLatin1Char('=') + edit->text();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        line += QLatin1Char('=') + plain->toPlainText();
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        line += QLatin1Char('=') + button->text() + (button->isChecked() ? QStringLiteral(" [x]") : QString());
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        line += QLatin1Char('=') + combo->currentText();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        line += QLatin1Char('=') + spin->text();
    else if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        line += QStringLiteral(" rows ") + QString::number(view->model() ? view->model()->rowCount() : -1)
                + QStringLiteral(" chosen ")
                + QString::number(view->selectionModel() ? view->selectionModel()->selectedIndexes().size() : 0);
    else if (auto *stack = qobject_cast<QStackedWidget *>(widget))
        line += QStringLiteral(" page ") + QString::number(stack->currentIndex());
    else if (auto *tabs = qobject_cast<QTabWidget *>(widget))
        line += QStringLiteral(" tab ") + QString::number(tabs->currentIndex());
    state << line;
    for (QObject *child : widget->children()) {
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
            describe(static_cast<QWidget *>(child), state);
    }
}

QStringList screenState()
{
    QStringList state;
    const QList<QWidget *> windows = componentWindows();
    for (QWidget *window : windows)
        describe(window, state);
    // Where the keyboard goes shows too (a cursor, a frame).
    for (QWidget *window : windows) {
        if (QWidget *focus = window->focusWidget())
            state << QStringLiteral("focus:") + focus->objectName();
    }
    return state;
}

// The texts of the status bars: the bar's own message and its labels.
QHash<QObject *, QString> statusTexts()
{
    QHash<QObject *, QString> texts;
    for (QWidget *window : componentWindows()) {
        for (QStatusBar *bar : window->findChildren<QStatusBar *>()) {
            texts.insert(bar, bar->currentMessage());
            for (QLabel *label : bar->findChildren<QLabel *>())
                texts.insert(label, label->text());
        }
    }
    return texts;
}

// Closed loopback addresses for the outside servers, an absent device for
// the serial lines: the installation runs without its peers.
QVariantMap offlineAnswers(const QString &engine, const QString &scenario)
{
    QVariantMap answers = InstalledTill::offline();
    const QRegularExpression url(QStringLiteral("^(https?|wss?)://[^/]+"));
    for (const SqlScript::Variable &v : SqlScript::variables(InstalledTill::scriptText(engine, scenario))) {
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

// How a person names a menu or tool bar entry: its text, else its tool tip
// (a tool bar button with a picture only), else its object name.
QString menuEntryName(const QAction *action)
{
    QString text = action->text().remove(QLatin1Char('&'));
    if (text.isEmpty())
        text = action->toolTip();
    if (text.isEmpty())
        text = QLatin1Char('<') + action->objectName() + QStringLiteral(" of ")
               + (action->parent() ? action->parent()->objectName() : QString()) + QLatin1Char('>');
    return text.simplified();
}

// How a person names an entry of the sales screen: its text, else its tool
// tip, else its key, else its place among the field's pictures ("#1").
QString entryName(QAction *action, QWidget *host)
{
    QString text = action->text().remove(QLatin1Char('&'));
    if (text.isEmpty())
        text = action->toolTip();
    if (text.isEmpty())
        text = action->shortcut().toString();
    if (text.isEmpty())
        text = QLatin1Char('#') + QString::number(host->actions().indexOf(action) + 1);
    return text.simplified();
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

// --------------------------------------------------------------- ScreenWatch

ScreenWatch::ScreenWatch()
    : m_state(screenState())
    , m_statusTexts(statusTexts())
{
    for (QObject *o : Object::objectsOfClass(QStringLiteral("Retail"))) {
        if (auto *screen = qobject_cast<Retail *>(o)) {
            connect(screen, &Retail::lastErrorChanged, this, [this](const QString &text) {
                if (!text.isEmpty())
                    m_messages << text;
            });
        }
    }
    const auto notice = [this](const QString &, const QString &text) {
        if (!text.isEmpty())
            m_notices << text;
    };
    connect(ScreenNotices::instance(), &ScreenNotices::posted, this, notice);
    if (JobCenter *center = JobCenter::current())
        connect(center, &JobCenter::backgroundJobFinished, this, notice);
}

QStringList ScreenWatch::messages() const
{
    QStringList shown = m_messages;
    const QHash<QObject *, QString> now = statusTexts();
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!it.value().isEmpty() && it.value() != m_statusTexts.value(it.key()))
            shown << it.value();
    }
    // A notice counts where a status bar shows it.
    for (const QString &notice : m_notices) {
        const bool inBar = std::any_of(now.cbegin(), now.cend(), [&](const QString &text) { return text.contains(notice); });
        if (inBar && !shown.contains(notice))
            shown << notice;
    }
    return shown;
}

bool ScreenWatch::changed() const
{
    return screenState() != m_state;
}

// ----------------------------------------------------------------- WorkWatch

WorkWatch::WorkWatch()
{
    // The states by which a component says it is at work; a device's come
    // from its own thread, queued.
    static const char *const states[] = {"busy", "waitingResponse"};
    const QMetaMethod changed = metaObject()->method(metaObject()->indexOfSlot("stateChanged(bool)"));
    for (QObject *component : Object::objects()) {
        const QMetaObject *meta = component->metaObject();
        for (const char *state : states) {
            const QMetaProperty property = meta->property(meta->indexOfProperty(state));
            if (!property.isValid() || !property.hasNotifySignal() || property.notifySignal().parameterCount() != 1)
                continue;
            connect(component, property.notifySignal(), this, changed);
            if (property.read(component).toBool())
                m_working.insert({component, property.notifySignalIndex()});
        }
    }
}

QStringList WorkWatch::names() const
{
    QStringList names;
    for (const auto &state : m_working)
        names << state.first->objectName();
    return names;
}

void WorkWatch::stateChanged(bool working)
{
    const QPair<QObject *, int> state{sender(), senderSignalIndex()};
    if (working)
        m_working.insert(state);
    else
        m_working.remove(state);
}

// ----------------------------------------------------------- CompositionTest

CompositionTest::CompositionTest(const QString &scenario, Engine engine)
    : m_scenario(scenario)
    , m_engine(engine)
{
}

CompositionTest::~CompositionTest() = default;

QString CompositionTest::Outcome::describe() const
{
    QStringList parts;
    if (!opened.isEmpty())
        parts << opened.join(QLatin1Char(','));
    if (!messages.isEmpty())
        parts << QLatin1Char('"') + messages.join(QStringLiteral("\" \"")) + QLatin1Char('"');
    if (changed)
        parts << QStringLiteral("screen changed");
    if (kept)
        parts << QStringLiteral("already shown");
    return parts.join(QStringLiteral("; "));
}

void CompositionTest::initTestCase()
{
    // The program's language and the Montenegrin fiscal entries, as at a
    // start with the default settings.
    QLocale::setDefault(QLocale(QStringLiteral("sr_Latn_ME")));
    int code = -1;
    if (m_engine == Mysql) {
        REQUIRE_MYSQL();
        m_mysql.reset(new TestEnv::MysqlDatabase(QStringLiteral("walk")));
        QVERIFY(m_mysql->isValid());
        DbFixture::useMysqlServer(m_mysql->name(), TestEnv::mysqlUser(), TestEnv::mysqlPassword());
        QVERIFY(Baza::instance()->database().isOpen());
        QVERIFY(Baza::instance()->dbExecFile(QStringLiteral(":/sql/sql/QMYSQL.sql")));
        QVERIFY2(InstalledTill::installHere(m_scenario, offlineAnswers(Baza::dbType, m_scenario)),
                 qPrintable(Baza::instance()->lastError()));
        TestEnv::run(QStringLiteral("mariadb"), TestEnv::mariadbClientArgs(m_mysql->name()), QByteArray(shop) + closedPeers, &code);
    } else {
        const QString file = m_dir.filePath(QStringLiteral("pelkari.sqlite"));
        QVERIFY(InstalledTill::install(file, m_scenario, offlineAnswers(QStringLiteral("QSQLITE"), m_scenario)));
        TestEnv::runSqlite({file}, QByteArray(shop) + closedPeers, &code);
    }
    QCOMPARE(code, 0);
    // The calculator is an outside program: a stand-in notes that it was
    // started.
    Launcher::setCalculator(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("echo > '%1'").arg(m_dir.filePath(QStringLiteral("calculator")))});
    LoginAnswer::login(QStringLiteral("admin"), QStringLiteral("vretz"));
    // A till asks at its start whether to pull everything from the central
    // server: not now.
    DialogAnswerer::instance()->answer(QStringLiteral("fullSync"), QStringLiteral("Odustani"));
    LogCapture start;
    start.setQuiet(true);
    // The job centre comes before the program's components, as main makes
    // it: jobs get their windows, background failures the status bar.
    JobCenter::instance();
    auto *app = new MainApp;
    app->init();
    QVERIFY2(!app->property("error").isValid(), qPrintable(app->property("error").toString()));
    QCoreApplication::processEvents();
    // An installation with a login lets its administrator in.
    QVERIFY2(LoginAnswer::lastSeen().error.isEmpty(), qPrintable(LoginAnswer::lastSeen().error));
    // Without a login the answer is not kept for the walk's own login
    // entries: they are refused like every dialog nobody expects.
    LoginAnswer::withdraw();
    // An update manager without an address of its own asks its built-in
    // server: the closed port here.
    for (QObject *updater : Object::objectsOfClass(QStringLiteral("Updater"))) {
        if (!updater->property("url").toString().startsWith(QLatin1String("http://127.0.0.1")))
            updater->setProperty("url", QStringLiteral("http://127.0.0.1:1/update.php"));
    }
    // Every component the tables name was made.
    QStringList unmade;
    for (const LogCapture::Line &line : start.lines()) {
        if (line.type != QtDebugMsg && line.type != QtInfoMsg && saysUnreachable(line.text))
            unmade << line.text;
    }
    QVERIFY2(unmade.isEmpty(), qPrintable(unmade.join('\n')));
    // From here on no person answers: every dialog is refused unless a step
    // queues its own answer.
    DialogAnswerer::instance()->setRejectUnanswered(true);
    m_work.reset(new WorkWatch);
    const QList<QObject *> screens = Object::objectsOfClass(QStringLiteral("Retail"));
    m_retail = screens.isEmpty() ? nullptr : qobject_cast<Retail *>(screens.first());
}

CompositionTest::Outcome CompositionTest::run(const std::function<void()> &step, bool mayShowNothing,
                                              const std::function<void(const QList<QPointer<QWidget>> &, Outcome &)> &inspect)
{
    Outcome outcome;
    // The program's own message handler goes on routing what it hears
    // (warnings to the tray or, without one, to the status bar).
    LogCapture log;
    WindowRecorder recorder;
    ScreenWatch watch;
    step();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // The answer of a device or a server comes later: the walk waits as a
    // person does, until the work has ended, and a moment beyond when
    // nothing has shown yet.
    awaitWork([&] {
        return mayShowNothing || !recorder.classes().isEmpty() || !watch.messages().isEmpty() || watch.changed();
    });
    outcome.opened = recorder.classes();
    outcome.messages = watch.messages();
    outcome.changed = watch.changed();
    if (inspect)
        inspect(recorder.windows(), outcome);
    recorder.closeAll();
    // Work the closed windows leave ends here, so that what it shows is not
    // taken for the next entry's.
    awaitWork([] { return true; });
    for (const LogCapture::Line &line : log.lines()) {
        if (line.type == QtDebugMsg || line.type == QtInfoMsg)
            continue;
        if (saysUnreachable(line.text))
            outcome.warnings << line.text;
        else
            outcome.logged << line.text.simplified().left(160);
    }
    return outcome;
}

void CompositionTest::awaitWork(const std::function<bool()> &answered)
{
    // A device's reply deadlines run on the program's clock: while a
    // component waits for its device the clock is moved on, a second at a
    // turn, so that the answer or the time-out (a command's half minute of
    // retries, a receipt's minute) comes in a moment. It is not held at
    // some bound: a clock that stood still would leave a deadline ahead
    // for ever. Once the work has ended the real time returns.
    bool moved = false;
    bool worked = false;
    QElapsedTimer idle;
    idle.start();
    const bool ended = QTest::qWaitFor(
        [&] {
            const bool waiting = m_work && m_work->busy();
            if (waiting) {
                TimeSource::advance(1000);
                moved = true;
            }
            if (waiting || QThreadPool::globalInstance()->activeThreadCount() > 0) {
                worked = true;
                idle.restart();
                return false;
            }
            // What the ended work shows comes queued: a moment for it.
            if (answered())
                return !worked || idle.elapsed() > 100;
            return idle.elapsed() > 200;
        },
        15000);
    if (moved)
        TimeSource::reset();
    if (!ended)
        qWarning().noquote() << "Still at work after the wait:" << (m_work ? m_work->names().join(QLatin1Char(',')) : QString())
                             << QThreadPool::globalInstance()->activeThreadCount() << "pool threads";
    QCoreApplication::processEvents();
}

CompositionTest::Outcome CompositionTest::call(QObject *receiver, const char *slot)
{
    bool called = false;
    Outcome outcome = run([&] { called = QMetaObject::invokeMethod(receiver, slot, Qt::DirectConnection); });
    if (!called)
        outcome.warnings << QStringLiteral("no slot ") + QLatin1String(slot);
    return outcome;
}

CompositionTest::Outcome CompositionTest::trigger(QAction *action, bool mayShowNothing)
{
    return run([action] { action->trigger(); }, mayShowNothing,
               [action](const QList<QPointer<QWidget>> &windows, Outcome &outcome) {
                   // The pickers of the windows just opened.
                   for (const QPointer<QWidget> &window : windows) {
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
                               outcome.warnings << cls + QStringLiteral("::") + QLatin1String(p.button)
                                                       + QStringLiteral(" opened ") + inner.classes().join(QLatin1Char(','))
                                                       + QStringLiteral(", not ") + QLatin1String(p.dialog);
                           inner.closeAll();
                       }
                       if (auto *monitor = qobject_cast<IODeviceMonitorForm *>(window.data())) {
                           if (monitor->device() != action->parent())
                               outcome.warnings << QStringLiteral("the port monitor is attached to another device");
                       }
                   }
               });
}

void CompositionTest::stepBefore(const QString &name)
{
    for (const auto &before : stepsBefore) {
        if (name == QString::fromUtf8(before.name))
            before.step(m_retail);
    }
    QCoreApplication::processEvents();
}

bool CompositionTest::isQuiet(const QString &name)
{
    return std::any_of(std::begin(quietEntries), std::end(quietEntries),
                       [&](const auto &quiet) { return name == QString::fromUtf8(quiet.name); });
}

QString CompositionTest::judge(const QString &name, const Outcome &outcome)
{
    qInfo().noquote() << name << "->" << outcome.describe();
    for (const auto &quiet : quietEntries) {
        if (name == QString::fromUtf8(quiet.name))
            return quiet.done() ? QString() : name + QStringLiteral(": left nothing of its work");
    }
    if (!outcome.warnings.isEmpty())
        return name + QStringLiteral(": ") + outcome.warnings.join(QStringLiteral(" | "));
    // What went wrong where nobody sees it is in the log: said with the fault.
    const QString logged = outcome.logged.isEmpty() ? QString()
                                                    : QStringLiteral(" (logged: ") + outcome.logged.join(QStringLiteral(" | "))
                                                          + QLatin1Char(')');
    if (!outcome.shows() && !listed(doNothing, name))
        return name + QStringLiteral(": shows nothing") + logged;
    return QString();
}

void CompositionTest::everyMenuAndToolBarAction()
{
    const QList<Entry> entries = menuEntries();
    if (entries.isEmpty() && Object::objectsOfClass(QStringLiteral("MainWindow")).isEmpty())
        QSKIP("this installation has no main window: its own windows are walked");
    QVERIFY(!entries.isEmpty());
    // Two entries of a menu may read alike (the menu's own drawer and the
    // printer's): both are named with their status tips as well.
    QHash<QString, int> alike;
    for (const Entry &entry : entries) {
        if (entry.action)
            ++alike[entry.menuTitle + QStringLiteral(" / ") + menuEntryName(entry.action)];
    }
    QStringList faults;
    const QString calculator = m_dir.filePath(QStringLiteral("calculator"));
    for (const Entry &entry : entries) {
        if (!entry.action || !entry.action->isEnabled() || endsTheRun(entry.action))
            continue;
        const QString text = entry.action->text().remove(QLatin1Char('&'));
        QString name = entry.menuTitle + QStringLiteral(" / ") + menuEntryName(entry.action);
        const QString tip = entry.action->statusTip();
        if (alike.value(name) > 1 && !tip.isEmpty())
            name += QStringLiteral(" (") + tip + QLatin1Char(')');
        const bool silent = listed(doNothing, name);
        const bool chosen = entry.action->isCheckable() && entry.action->isChecked();
        QFile::remove(calculator);
        Outcome outcome = trigger(entry.action, silent || chosen);
        outcome.kept = chosen && entry.action && entry.action->isChecked();
        // An outside program shows its own window, not one of this process.
        if (QTest::qWaitFor([&] { return QFile::exists(calculator); }, outcome.shows() || silent ? 0 : 1000))
            outcome.opened << QStringLiteral("(outside program)");
        if (absentByDesign(text))
            outcome.warnings.clear();
        const QString fault = judge(name, outcome);
        if (!fault.isEmpty())
            faults << fault;
        const QString expected = expectedClass(entry.menuTitle, text);
        if (!expected.isEmpty() && !outcome.opened.contains(expected))
            faults << name + QStringLiteral(": opened ") + outcome.opened.join(QLatin1Char(',')) + QStringLiteral(", not ")
                          + expected;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void CompositionTest::ownWindowButtons()
{
    if (!Object::objectsOfClass(QStringLiteral("MainWindow")).isEmpty())
        QSKIP("the main window's entries are its menus and tool bars");
    const QList<QWidget *> windows = componentWindows();
    QVERIFY2(!windows.isEmpty(), "the installation shows no window");
    QStringList faults;
    for (QWidget *window : windows) {
        const QList<QAbstractButton *> found = window->findChildren<QAbstractButton *>();
        for (const QPointer<QAbstractButton> &button : QList<QPointer<QAbstractButton>>(found.cbegin(), found.cend())) {
            // A person writes something before choosing what to do with it.
            for (QTextEdit *text : window->findChildren<QTextEdit *>()) {
                if (text->toPlainText().isEmpty())
                    text->setPlainText(QStringLiteral("Proba"));
            }
            for (QLineEdit *line : window->findChildren<QLineEdit *>()) {
                if (line->text().isEmpty() && !line->isReadOnly())
                    line->setText(QStringLiteral("067123456"));
            }
            QCoreApplication::processEvents();
            if (!button || !button->isVisible() || !button->isEnabled())
                continue;
            QString label = button->text().isEmpty() ? button->toolTip() : button->text();
            if (label.isEmpty())
                label = button->objectName();
            const QString name = window->objectName() + QStringLiteral(" / ") + label.simplified();
            const QString fault = judge(name, run([button] { button->click(); }, listed(doNothing, name)));
            if (!fault.isEmpty())
                faults << fault;
        }
    }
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

void CompositionTest::prepareSale(QWidget *host)
{
    Retail *screen = m_retail;
    // A sale just closed may hold the screen while its receipt is under way.
    QTRY_VERIFY_WITH_TIMEOUT(screen->isEnabled(), 10000);
    Document *document = screen->document();
    if (!document || document->isReadOnly()) {
        screen->on_insert_clicked();
        document = screen->document();
    }
    QVERIFY(document);
    if (document->typeId() != saleType)
        screen->changeDocumentType(saleType);
    if (document->documentItemModel()->rowCount() < 2) {
        screen->searchItem(QStringLiteral("1001"));
        screen->searchItem(QStringLiteral("1002"));
    }
    QVERIFY2(document->documentItemModel()->rowCount() >= 2, qPrintable(screen->lastError()));
    if (!document->customerId())
        document->setCustomerId(77);
    if (!document->contact()) {
        auto *contact = new Contact;
        contact->setValue(QStringLiteral("name"), QStringLiteral("Kontakt Test"));
        document->setContact(contact);
    }
    if (!document->documentOptionId())
        document->setDocumentOptionId(901);
    if (!document->taxExemptId())
        document->setTaxExemptId(901);
    if (document->documentGraphModel()->rowCount() == 0) {
        auto *link = new DocumentGraph;
        link->setParentId(document->id());
        link->setChildId(document->id());
        link->setLayer(QStringLiteral("veza"));
        link->setValue(QStringLiteral("name"), QStringLiteral("Veza"));
        link->setWeight(1);
        link->setVersion(1);
        document->documentGraphModel()->addRow(link);
    }
    if (document->documentPaymentModel()->rowCount() == 0) {
        auto *cash = new DocumentPayment;
        cash->setPaymentType(PaymentTypeModel::instance()->type(901));
        cash->setPrice(0.5);
        cash->setReceived(0.5);
        document->documentPaymentModel()->addRow(cash);
    }
    if (document->installmentModel()->rowCount() == 0) {
        auto *installment = new Installment;
        installment->setValue(QStringLiteral("amount"), 1.0);
        installment->setValue(QStringLiteral("due_date"), QDateTime::currentDateTime().addMonths(1));
        document->installmentModel()->addRow(installment);
    }
    screen->saveDocument();
    screen->defaultFocus();
    RetailForm *form = screen->form();
    form->itemsTable->selectRow(0);
    if (auto *payments = form->paymentsForm->findChild<QTableView *>(QStringLiteral("payments")))
        payments->selectRow(0);
    form->graphTable->setCurrentIndex(form->graphTable->model()->index(0, 0));
    // The page where the entry is, up to the main window, as a person
    // opens it first.
    for (QWidget *w = host; w && !w->isWindow(); w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
    screen->setLastError(QString());
    QCoreApplication::processEvents();
}

void CompositionTest::salesScreenEntries()
{
    if (!m_retail)
        QSKIP("this installation has no sales screen");
    struct ScreenEntry {
        QPointer<QAction> action;
        QPointer<QWidget> host;
    };
    QList<ScreenEntry> entries;
    QSet<QAction *> seen;
    std::function<void(QAction *, QWidget *)> add = [&](QAction *action, QWidget *host) {
        if (!action || action->isSeparator() || seen.contains(action))
            return;
        seen.insert(action);
        if (action->menu()) {
            emit action->menu()->aboutToShow();
            for (QAction *entry : action->menu()->actions())
                add(entry, host);
            return;
        }
        entries.append({action, host});
    };
    QList<QWidget *> widgets{m_retail};
    widgets += m_retail->findChildren<QWidget *>();
    for (QWidget *widget : qAsConst(widgets)) {
        for (QAction *action : widget->actions())
            add(action, widget);
        if (auto *button = qobject_cast<QToolButton *>(widget); button && button->menu()) {
            emit button->menu()->aboutToShow();
            for (QAction *action : button->menu()->actions())
                add(action, button);
        }
    }
    QVERIFY(!entries.isEmpty());

    QStringList faults;
    const QString screenName = m_retail->objectName();
    for (const ScreenEntry &entry : qAsConst(entries)) {
        if (!entry.action || !entry.host)
            continue;
        prepareSale(entry.host);
        if (QTest::currentTestFailed())
            return;
        // Reached only where a person sees it: a field the document does not
        // use (a payment reference) stays hidden with its actions.
        if (!entry.action->isEnabled() || !entry.action->isVisible() || !entry.host->isVisible())
            continue;
        QString name = screenName + QStringLiteral(" / ");
        if (entry.host != m_retail)
            name += entry.host->objectName() + QStringLiteral(" / ");
        name += entryName(entry.action, entry.host);
        stepBefore(name);
        const QString fault = judge(name, trigger(entry.action, listed(doNothing, name)));
        if (!fault.isEmpty())
            faults << fault;
    }

    // The screen's own buttons: new document, clear, the open documents and
    // their page, the link buttons, the panels' buttons. A button with a
    // menu is its menu's entries; a field's icon is its action, walked above.
    // The page of receipts is left out: nothing on the screen shows it.
    QWidget *receiptsPage = m_retail->findChild<QWidget *>(QStringLiteral("nonFiscalDocuments"));
    const QList<QAbstractButton *> found = m_retail->findChildren<QAbstractButton *>();
    for (const QPointer<QAbstractButton> &button : QList<QPointer<QAbstractButton>>(found.cbegin(), found.cend())) {
        // Qt's own parts of a field, a tab bar or a table are no entries.
        if (!button || button->inherits("QLineEditIconButton") || button->inherits("QTableCornerButton")
            || qobject_cast<QTabBar *>(button->parentWidget())
            || (receiptsPage && receiptsPage->isAncestorOf(button)))
            continue;
        if (auto *tool = qobject_cast<QToolButton *>(button.data()); tool && tool->menu())
            continue;
        prepareSale(button);
        if (QTest::currentTestFailed())
            return;
        if (!button || !button->isVisible() || !button->isEnabled())
            continue;
        QString label = button->text().isEmpty() ? button->toolTip() : button->text();
        const QString name = screenName + QStringLiteral(" / ") + button->objectName() + QStringLiteral(" / ") + label.simplified();
        stepBefore(name);
        const QString fault =
            judge(name, run([button] { button->click(); }, listed(doNothing, name) || isQuiet(name)));
        if (!fault.isEmpty())
            faults << fault;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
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
        {"insertDocumentGraph", "DocumentGraphEdit", false}, // a new link, made by meta-type name
        {"selectGuarantor", "SubjectSearchForm", true}, // the payment panel's guarantor
        {"paymentWizzard", "PaymentWizardForm", true},  // configuration only, made by meta-type name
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
        prepareSale(m_retail);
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
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("name"))) {
            // The clear button would fade in with the text: Qt's fade is an
            // animation without a parent that frees itself only on a later
            // frame, which a loaded machine may not give this test before it
            // ends (a leak report under the sanitizer). A person's program
            // lives on; here the button stays off.
            name->setClearButtonEnabled(false);
            name->setText(QStringLiteral("Kaf"));
        }
        if (auto *confirm = dialog->findChild<QAbstractButton *>(QStringLiteral("confirm")))
            confirm->click();
        if (dialog->isVisible())
            static_cast<QDialog *>(dialog)->reject();
    });
    select->click();
    QVERIFY(answered);
    const auto shown = [stock] {
        for (QLabel *label : stock->findChildren<QLabel *>()) {
            if (label->text() == QLatin1String("Kafa"))
                return true;
        }
        return false;
    };
    QTRY_VERIFY2(shown(), "the chosen item is not in the stock dialog");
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
