#include "WindowRound.h"

#include "Baza.h"
#include "ClosedWindow.h"
#include "DialogAnswerer.h"
#include "InstalledTill.h"
#include "StoredTime.h"
#include "JobCenter.h"
#include "ModelChanges.h"
#include "ModalHelper.h"
#include "Object.h"
#include "ResidentMemory.h"
#include "TimeSource.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVariant>

#include <algorithm>
#include <functional>

namespace {

// Longer than any action of the slowest build at a million documents.
constexpr qint64 patience = 30 * 60 * 1000;

const QStringList windowNames{"admin-document", "admin-document_item", "goods-issue", "sales-review",
                              "document-search", "item-card", "item-search"};

QAction *menuEntry(const QString &text)
{
    auto *menu = qobject_cast<QMenu *>(Object::findObject(QStringLiteral("/pos-menu")));
    for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QAction *namedAction(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *action = top->findChild<QAction *>(name))
            return action;
    }
    return nullptr;
}

QWidget *shownWindow(const char *className, const QString &name = QString())
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits(className) && top->isVisible() && (name.isEmpty() || top->objectName() == name))
            return top;
    }
    return nullptr;
}

// A widget of the window by its object name that is not inside `inner`
// (a form embedded in the window whose widgets carry the same names).
template<class T>
T *outside(QWidget *window, const QString &name, const QWidget *inner)
{
    for (T *found : window->findChildren<T *>(name)) {
        if (!inner || !inner->isAncestorOf(found))
            return found;
    }
    return nullptr;
}

int columnTitled(const QAbstractItemView *view, const QString &title)
{
    const QAbstractItemModel *model = view->model();
    for (int column = 0; model && column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString().compare(title, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

int rowsOf(const QAbstractItemView *view)
{
    return view && view->model() ? view->model()->rowCount() : 0;
}

qint64 median(QList<qint64> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

qint64 until(const std::function<bool()> &done, const QElapsedTimer &timer)
{
    while (!done()) {
        if (timer.elapsed() > patience)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return timer.elapsed();
}

} // namespace

QStringList WindowRound::windows()
{
    return windowNames;
}

QString WindowRound::title(const QString &window)
{
    static const QMap<QString, QString> titles{
        {"admin-document", "Administracija Baze: document"},
        {"admin-document_item", "Administracija Baze: document_item"},
        {"goods-issue", "Izlaz robe"},
        {"sales-review", "Pregled prodaje"},
        {"document-search", "Pretraga dokumenata"},
        {"item-card", "Kartica artikla"},
        {"item-search", "Pretraga artikala (F3)"}};
    return titles.value(window, window);
}

QString WindowRound::startTill(const QString &file, const QDateTime &now)
{
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = file;
    TimeSource::setNow(now);
    // Should the start count as a morning one, it asks to pull everything.
    DialogAnswerer::instance()->answer(QStringLiteral("fullSync"), QStringLiteral("Odustani"));
    JobCenter::instance();
    const QString error = InstalledTill::start();
    // What the start left queued (the push thread's empty run, the status
    // bar) happens before any window is measured.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    DialogAnswerer::instance()->clear();
    // A message box nobody answers would hold a round for ever.
    DialogAnswerer::instance()->setRejectUnanswered(true);
    return error;
}

WindowRound::WindowRound(const QDateTime &now)
    : m_now(now)
{
}

QJsonObject WindowRound::run(const QString &window)
{
    m_figures = QJsonObject();
    if (window == QLatin1String("admin-document"))
        administration(QStringLiteral("document"), QStringLiteral("code"), QStringLiteral("R9"));
    else if (window == QLatin1String("admin-document_item"))
        administration(QStringLiteral("document_item"), QStringLiteral("description"), QStringLiteral("99"));
    else if (window == QLatin1String("goods-issue"))
        goodsIssue();
    else if (window == QLatin1String("sales-review"))
        salesReview();
    else if (window == QLatin1String("document-search"))
        documentSearch();
    else if (window == QLatin1String("item-card"))
        itemCard();
    else if (window == QLatin1String("item-search"))
        itemSearch();
    else
        fail(QStringLiteral("no window %1").arg(window));
    return m_figures;
}

QDateTime WindowRound::yearStart() const
{
    return QDateTime(m_now.date().addDays(-365), QTime(0, 0));
}

QDateTime WindowRound::dayEnd() const
{
    return QDateTime(m_now.date().addDays(1), QTime(0, 0));
}

QVariant WindowRound::oldestOfYear() const
{
    return value(QStringLiteral("SELECT MIN(id) FROM document WHERE issue_date >= ? AND issue_date < ?"), yearBound());
}

QWidget *WindowRound::openFromMenu(const QString &entry, const char *className, QElapsedTimer *timer)
{
    QAction *action = menuEntry(entry);
    if (!action) {
        fail(QStringLiteral("no menu entry \"%1\"").arg(entry));
        return nullptr;
    }
    memoryBeforeOpen();
    timer->start();
    action->trigger();
    QWidget *window = shownWindow(className);
    if (!window)
        fail(QStringLiteral("%1 not shown").arg(QLatin1String(className)));
    return window;
}

QVariantList WindowRound::yearBound() const
{
    return {StoredTime::text(yearStart()), StoredTime::text(dayEnd())};
}

QVariant WindowRound::value(const QString &sql, const QVariantList &bound) const
{
    QSqlQuery query(Baza::instance()->database());
    query.prepare(sql);
    for (const QVariant &v : bound)
        query.addBindValue(v);
    QVariant result;
    if (query.exec() && query.next())
        result = query.value(0);
    query.finish();
    return result;
}

bool WindowRound::fail(const QString &why)
{
    if (!m_figures.contains(QLatin1String("error")))
        m_figures.insert(QStringLiteral("error"), why);
    return false;
}

void WindowRound::memoryBeforeOpen()
{
    m_before = ResidentMemory::megabytes();
}

void WindowRound::memoryShown()
{
    m_figures.insert(QStringLiteral("added"), ResidentMemory::megabytes() - m_before);
}

void WindowRound::press(QAbstractButton *button, QAbstractItemView *view, const QString &figure)
{
    const ModelChanges changes(view);
    QElapsedTimer timer;
    timer.start();
    button->click();
    m_figures.insert(figure, untilShown(view, timer, &changes));
}

void WindowRound::close(QWidget *window)
{
    ClosedWindow::close(window);
    m_figures.insert(QStringLiteral("kept"), ResidentMemory::megabytes() - m_before);
}

qint64 WindowRound::untilShown(QAbstractItemView *view, const QElapsedTimer &timer)
{
    return untilShown(view, timer, nullptr);
}

qint64 WindowRound::untilShown(QAbstractItemView *view, const QElapsedTimer &timer, const ModelChanges *changes)
{
    const qint64 shown = until([view, changes] { return rowsOf(view) > 0 && (!changes || changes->seen()); }, timer);
    if (shown < 0)
        return -1;
    // The rows as they reach the screen: the view's pending paint.
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    return timer.elapsed();
}

void WindowRound::sort(QAbstractItemView *view, const QString &title, bool descending, const QVariant &expected)
{
    auto *table = qobject_cast<QTableView *>(view);
    const int column = table ? columnTitled(view, title) : -1;
    if (column < 0)
        return void(fail(QStringLiteral("no column %1").arg(title)));
    // Ids and amounts alike: an amount is a sum of doubles in SQL.
    const auto firstIsExpected = [view, column, expected] {
        return qAbs(view->model()->index(0, column).data(Qt::EditRole).toDouble() - expected.toDouble()) < 0.005;
    };
    const ModelChanges changes(view);
    QElapsedTimer timer;
    timer.start();
    // What a click on the header does, with or without sorting enabled. A
    // list already in that order may say nothing: its first row is then
    // the one wanted.
    table->sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    const qint64 sorted = until(
        [&] { return rowsOf(view) > 0 && (changes.seen() || firstIsExpected()); }, timer);
    if (sorted >= 0) {
        view->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    m_figures.insert(QStringLiteral("sort"), sorted < 0 ? sorted : timer.elapsed());
    m_figures.insert(QStringLiteral("sortAll"), rowsOf(view) > 0 && firstIsExpected());
}

// "Administracija Baze" → the table: its record list opened, sorted by id,
// the record form's refresh on the first record, and a filter typed key by
// key. The list filters by "name", which the sales tables lack: it is set
// to one of their own text columns first, as an installation sets it.
void WindowRound::administration(const QString &table, const QString &filterField, const QString &typed)
{
    QAction *entry = namedAction(QStringLiteral("tableAdministrationMenu_") + table);
    if (!entry)
        return void(fail(QStringLiteral("no menu entry for %1").arg(table)));
    const QVariant newest = value(QStringLiteral("SELECT MAX(id) FROM ") + table);

    memoryBeforeOpen();
    QElapsedTimer timer;
    timer.start();
    entry->trigger();
    QWidget *window = shownWindow("TableAdministrationForm", QStringLiteral("tableAdministrationForm_") + table);
    QWidget *list = window ? window->findChild<QWidget *>(QStringLiteral("recordSelectForm")) : nullptr;
    auto *view = list ? list->findChild<QTableView *>(QStringLiteral("table")) : nullptr;
    if (!view)
        return void(fail(QStringLiteral("no record list")));
    m_figures.insert(QStringLiteral("open"), untilShown(view, timer));
    m_figures.insert(QStringLiteral("rows"), rowsOf(view));
    memoryShown();

    sort(view, QStringLiteral("id"), true, newest);
    const int idColumn = columnTitled(view, QStringLiteral("id"));

    view->setCurrentIndex(view->model()->index(0, idColumn));
    QCoreApplication::processEvents();
    QWidget *record = window->findChild<QWidget *>(QStringLiteral("recordEditForm"));
    auto *refresh = record ? record->findChild<QPushButton *>(QStringLiteral("refresh")) : nullptr;
    if (refresh) {
        const ModelChanges changes(view);
        timer.restart();
        refresh->click();
        m_figures.insert(QStringLiteral("refresh"), untilShown(view, timer, &changes));
    }

    list->setProperty("filterField", filterField);
    QCoreApplication::processEvents();
    auto *filter = list->findChild<QLineEdit *>(QStringLiteral("filter"));
    if (filter) {
        filter->setFocus();
        qint64 slowest = 0;
        for (const QChar key : typed) {
            const ModelChanges changes(view);
            timer.restart();
            QTest::keyClicks(filter, QString(key));
            const qint64 shown = untilShown(view, timer, &changes);
            slowest = shown < 0 ? shown : qMax(slowest, shown);
        }
        m_figures.insert(QStringLiteral("filter"), slowest);
        m_figures.insert(QStringLiteral("filterRows"), rowsOf(view));
    }
    close(window);
}

// "Izlaz robe": the document browser shows the first document in its
// form; "next" steps to the following one. It lists the documents that
// have a customer and a supplier (its relations join them).
void WindowRound::goodsIssue()
{
    QElapsedTimer timer;
    QWidget *window = openFromMenu(QStringLiteral("Izlaz robe"), "DocumentForm", &timer);
    auto *id = window ? window->findChild<QLineEdit *>(QStringLiteral("id")) : nullptr;
    auto *next = window ? window->findChild<QPushButton *>(QStringLiteral("next")) : nullptr;
    if (!id || !next)
        return void(fail(QStringLiteral("no document form")));
    m_figures.insert(QStringLiteral("open"), until([id] { return !id->text().isEmpty(); }, timer));
    memoryShown();
    const QString shown = id->text();
    m_figures.insert(QStringLiteral("rows"), shown.isEmpty() ? 0 : 1);
    timer.restart();
    next->click();
    m_figures.insert(QStringLiteral("next"), until([id, shown] { return id->text() != shown; }, timer));
    close(window);
}

// A document list that opened over today: the period typed a year back
// (the start date, which moves the end a day after it, then the end date)
// and the list sorted by its id, the oldest of the year first.
void WindowRound::documentYear(QAbstractItemView *view, QDateTimeEdit *start, QDateTimeEdit *end,
                               QElapsedTimer &opened, const QVariant &oldest)
{
    m_figures.insert(QStringLiteral("today"), untilShown(view, opened));
    m_figures.insert(QStringLiteral("todayRows"), rowsOf(view));

    start->setDateTime(yearStart());
    QCoreApplication::processEvents();
    const ModelChanges changes(view);
    QElapsedTimer timer;
    timer.start();
    end->setDateTime(dayEnd());
    m_figures.insert(QStringLiteral("open"), untilShown(view, timer, &changes));
    m_figures.insert(QStringLiteral("rows"), rowsOf(view));
    memoryShown();

    sort(view, QStringLiteral("ID"), false, oldest);
}

// "Pregled prodaje": opens over today; the period then typed a year back
// (the start date, then the end date), the document list sorted by its id,
// and "Osvježi".
void WindowRound::salesReview()
{
    const QVariant oldest = oldestOfYear();
    QElapsedTimer timer;
    QWidget *window = openFromMenu(QStringLiteral("Pregled prodaje"), "SalesForShiftForm", &timer);
    QWidget *documents = window ? window->findChild<QWidget *>(QStringLiteral("documentSearchForm")) : nullptr;
    auto *view = documents ? documents->findChild<QTableView *>(QStringLiteral("tableView")) : nullptr;
    QWidget *period = window ? window->findChild<QWidget *>(QStringLiteral("tab_3")) : nullptr;
    auto *start = period ? period->findChild<QDateTimeEdit *>(QStringLiteral("dtStart")) : nullptr;
    auto *end = period ? period->findChild<QDateTimeEdit *>(QStringLiteral("dtEnd")) : nullptr;
    if (!view || !start || !end)
        return void(fail(QStringLiteral("no document list or period")));
    documentYear(view, start, end, timer, oldest);

    if (auto *refresh = outside<QToolButton>(window, QStringLiteral("filter"), documents))
        press(refresh, view, QStringLiteral("refresh"));
    close(window);
}

// "Pretraga dokumenata": opens over today; the period typed a year back,
// sorted by id, a lowest total typed and "filtriraj" pressed, pressed
// again.
void WindowRound::documentSearch()
{
    const QVariant oldest = oldestOfYear();
    QElapsedTimer timer;
    QWidget *window = openFromMenu(QStringLiteral("Pretraga dokumenata"), "DocumentSearchForm", &timer);
    auto *view = window ? window->findChild<QTableView *>(QStringLiteral("tableView")) : nullptr;
    auto *start = window ? window->findChild<QDateTimeEdit *>(QStringLiteral("dtStart")) : nullptr;
    auto *end = window ? window->findChild<QDateTimeEdit *>(QStringLiteral("dtEnd")) : nullptr;
    auto *lowest = window ? window->findChild<QLineEdit *>(QStringLiteral("priceMin")) : nullptr;
    auto *filter = window ? window->findChild<QToolButton *>(QStringLiteral("filter")) : nullptr;
    if (!view || !start || !end || !lowest || !filter)
        return void(fail(QStringLiteral("no document list or filter")));
    documentYear(view, start, end, timer, oldest);

    lowest->setText(QStringLiteral("500"));
    press(filter, view, QStringLiteral("filter"));
    m_figures.insert(QStringLiteral("filterRows"), rowsOf(view));
    press(filter, view, QStringLiteral("refresh"));
    close(window);
}

// "Kartica artikla" of all items: the period typed a year back and
// "prikaži" pressed, sorted by the amount (the largest first), "prikaži"
// pressed again.
void WindowRound::itemCard()
{
    const QVariant largest =
        value(QStringLiteral("SELECT MAX(di.quantity * di.price - di.discount) FROM document_item di INNER JOIN document d "
                             "ON d.id = di.document_id WHERE d.issue_date >= ? AND d.issue_date < ? AND d.status = 'ok' "
                             "AND di.quantity <> 0"),
              yearBound());
    QElapsedTimer timer;
    QWidget *window = openFromMenu(QStringLiteral("Kartica artikla"), "ItemHistoryForm", &timer);
    auto *view = window ? window->findChild<QTableView *>(QStringLiteral("tableView")) : nullptr;
    auto *start = window ? window->findChild<QDateTimeEdit *>(QStringLiteral("dtStart")) : nullptr;
    auto *end = window ? window->findChild<QDateTimeEdit *>(QStringLiteral("dtEnd")) : nullptr;
    auto *show = window ? window->findChild<QToolButton *>(QStringLiteral("showHistory")) : nullptr;
    if (!view || !start || !end || !show)
        return void(fail(QStringLiteral("no history list or period")));
    start->setDateTime(yearStart());
    end->setDateTime(dayEnd());
    QCoreApplication::processEvents();
    press(show, view, QStringLiteral("open"));
    m_figures.insert(QStringLiteral("rows"), rowsOf(view));
    memoryShown();

    sort(view, QStringLiteral("iznos"), true, largest);

    press(show, view, QStringLiteral("refresh"));
    close(window);
}

// The sales screen's advanced item search (F3), a modal dialog: a broad
// name typed key by key, every item matching each time.
void WindowRound::itemSearch()
{
    auto *screen = qobject_cast<QWidget *>(Object::findObject(QStringLiteral("/gui/tab/1h/1retail")));
    QAction *advanced = nullptr;
    for (QAction *action : screen ? screen->findChildren<QAction *>() : QList<QAction *>()) {
        if (action->shortcut() == QKeySequence(Qt::Key_F3))
            advanced = action;
    }
    if (!advanced)
        return void(fail(QStringLiteral("no F3 on the sales screen")));

    memoryBeforeOpen();
    QElapsedTimer timer;
    // The dialog runs its own event loop: the keys are typed from inside it.
    ModalHelper::onNextModal([this, &timer](QWidget *dialog) {
        m_figures.insert(QStringLiteral("open"), timer.elapsed());
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("name"));
        auto *view = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
        if (!name || !view) {
            fail(QStringLiteral("no name field or result list"));
            dialog->close();
            return;
        }
        QList<qint64> keys;
        QElapsedTimer key;
        for (const QChar typed : QStringLiteral("Artikal")) {
            const ModelChanges changes(view);
            key.start();
            QTest::keyClicks(name, QString(typed));
            keys << untilShown(view, key, &changes);
        }
        m_figures.insert(QStringLiteral("firstKey"), keys.first());
        m_figures.insert(QStringLiteral("keystroke"), median(keys));
        m_figures.insert(QStringLiteral("slowestKey"), *std::max_element(keys.begin(), keys.end()));
        m_figures.insert(QStringLiteral("rows"), rowsOf(view));
        memoryShown();
        dialog->close();
    });
    // The search is a dialog of its own the answerer must leave alone.
    DialogAnswerer::instance()->setRejectUnanswered(false);
    timer.start();
    advanced->trigger();
    DialogAnswerer::instance()->setRejectUnanswered(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    m_figures.insert(QStringLiteral("kept"), ResidentMemory::megabytes() - m_before);
}
