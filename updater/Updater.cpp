#include "Updater.h"

#include "ActiveIcon.h"
#include "Baza.h"
#include "MigrationTable.h"
#include "ObjectModel.h"
#include "ObjectPropertiesForm.h"
#include "SchemaUpgrade.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "UpdateRun.h"
#include "UpdaterResources.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

namespace {
Updater *singleton = nullptr;

bool guiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

Updater::Updater(QObject *parent)
    : Object(parent)
    , m_url(QString::fromLatin1(defaultUrl))
{
    UpdaterResources::ensure();
    m_icon = new ActiveIcon;
    setAppVersion(QString::fromLatin1(buildVersion));
    loadMigrations();
    updateDbVersion();
    if (guiApplication())
        m_icon->setIcon(QIcon(QStringLiteral(":/RES/gear.png")));
    if (singleton)
        qCritical() << objectName() << "Vec postoji instanca Updater, zasto je kreirana nova?";
    else
        singleton = this;
}

Updater::~Updater()
{
    // The program keeps its updater for good; a test may not.
    if (singleton == this)
        singleton = nullptr;
    delete m_icon;
}

Updater *Updater::instance()
{
    if (!singleton)
        new Updater;
    return singleton;
}

bool Updater::hasInstance()
{
    return singleton != nullptr;
}

// --- versions

QString Updater::dbVersion() const
{
    return m_migrations.isEmpty() ? QStringLiteral("0") : m_migrations.lastKey();
}

QString Updater::version() const
{
    const QString db = dbVersion();
    return m_appVersion < db ? db : m_appVersion;
}

bool Updater::canApply(QString v)
{
    return dbVersion() < v;
}

QString Updater::appVersionString()
{
    QString text = m_appVersion.mid(3);
    text.chop(6);
    if (text.isEmpty())
        return m_appVersion;
    return text.insert(1, QLatin1Char('.'));
}

void Updater::setUrl(QString url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged(m_url);
}

void Updater::setScenario(QString scenario)
{
    if (m_scenario == scenario)
        return;
    m_scenario = scenario;
    emit scenarioChanged(m_scenario);
}

void Updater::setUuid(QString uuid)
{
    if (m_uuid == uuid)
        return;
    m_uuid = uuid;
    emit uuidChanged(m_uuid);
}

void Updater::setAppVersion(QString appVersion)
{
    if (m_appVersion == appVersion)
        return;
    m_appVersion = appVersion;
    emit appVersionChanged(m_appVersion);
}

// --- device description

QJsonObject Updater::jsonObjectInit()
{
    const bool develop = guiApplication() && (QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    const QString program = QCoreApplication::applicationFilePath();
    QJsonObject app;
    app.insert(QStringLiteral("qt"), QStringLiteral("5.12.10"));
    app.insert(QStringLiteral("architecture"), QSysInfo::buildCpuArchitecture());
    app.insert(QStringLiteral("version"), m_appVersion);
    app.insert(QStringLiteral("modified"), QFileInfo(program).lastModified().toString(QStringLiteral("yyyyMMddHHmmss")));
    app.insert(QStringLiteral("directory"), QDir::currentPath());
    app.insert(QStringLiteral("file"), program);

    QJsonObject db;
    db.insert(QStringLiteral("driver"), Baza::dbType);
    db.insert(QStringLiteral("version"), dbVersion());

    QJsonObject os;
    os.insert(QStringLiteral("product"), QSysInfo::productType());
    os.insert(QStringLiteral("name"), QSysInfo::prettyProductName());
    os.insert(QStringLiteral("architecture"), QSysInfo::currentCpuArchitecture());

    QJsonObject device;
    device.insert(QStringLiteral("app"), app);
    device.insert(QStringLiteral("db"), db);
    device.insert(QStringLiteral("os"), os);
    const QList<QObject *> printers = Object::objectsOfClass(QStringLiteral("FiscalPrinter"));
    if (printers.size() == 1) {
        QJsonObject fp;
        fp.insert(QStringLiteral("class"), QString::fromLatin1(printers.first()->metaObject()->className()));
        device.insert(QStringLiteral("fp"), fp);
    }
    device.insert(QStringLiteral("version"), version());
    device.insert(QStringLiteral("scenario"), develop ? QStringLiteral("develop") : m_scenario);
    device.insert(QStringLiteral("platform"), QStringLiteral("windows"));
    device.insert(QStringLiteral("uuid"), m_uuid);
    return device;
}

// --- tool bar and the windows it opens

QToolBar *Updater::createToolBar()
{
    auto *bar = new QToolBar;
    bar->setWindowTitle(objectName());
    bar->setToolTip(objectName());
    auto *button = new QToolButton(bar);
    struct Entry {
        const char *icon;
        const char *text;
        const char *tip;
        const char *slot;
    };
    static const Entry entries[] = {
        {":/RES/Upgrade.png", QT_TRANSLATE_NOOP("Updater", "Provjera verzije"),
         QT_TRANSLATE_NOOP("Updater", "Da li je dostupna nova verzija aplikacije"), SLOT(update())},
        {":/RES/Info.png", QT_TRANSLATE_NOOP("Updater", "O programu"), QT_TRANSLATE_NOOP("Updater", "Informacije o aplikaciji"),
         SLOT(about())},
        {":/RES/Settings.png", QT_TRANSLATE_NOOP("Updater", "Parametri sistema"),
         QT_TRANSLATE_NOOP("Updater", "Parametri sistema"), SLOT(settings())},
    };
    for (const Entry &e : entries) {
        auto *action = new QAction(QIcon(QString::fromLatin1(e.icon)), QCoreApplication::translate("Updater", e.text), button);
        action->setStatusTip(QCoreApplication::translate("Updater", e.tip));
        connect(action, SIGNAL(triggered()), this, e.slot);
        button->addAction(action);
    }
    connect(m_icon, &ActiveIcon::iconChanged, button, &QToolButton::setIcon);
    button->setContextMenuPolicy(Qt::ActionsContextMenu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setIcon(m_icon->icon());
    button->setText(QStringLiteral("Update manager"));
    button->setObjectName(QStringLiteral("Update manager"));
    bar->addWidget(button);
    return bar;
}

void Updater::about()
{
    // The about dialog belongs to the application, which is built on top of
    // this library: it is made by its registered class name.
    QObject *made = ObjectModel::createInstance(QStringLiteral("AboutVostrana"));
    auto *dialog = qobject_cast<QDialog *>(made);
    if (!dialog) {
        delete made;
        return;
    }
    dialog->exec();
    delete dialog;
}

void Updater::settings()
{
    auto *form = new ObjectPropertiesForm(nullptr);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}

// --- update check

void Updater::update()
{
    // The run waits in local event loops, where a timer or a click could
    // start it a second time over the half-done first run.
    if (m_updating) {
        qWarning() << objectName() << "Azuriranje je vec u toku";
        return;
    }
    m_updating = true;
    UpdateRun(this).run();
    m_updating = false;
}

// --- migrations

void Updater::updateDbVersion()
{
    SchemaUpgrade(this).run();
}

void Updater::loadMigrations()
{
    qDebug() << objectName() << "Ucitavanje verzija iz baze";
    const QList<MigrationTable::Row> rows = MigrationTable::rows();
    m_migrations.clear();
    for (const MigrationTable::Row &row : rows) {
        m_migrations.insert(row.version, int(row.applyTime != 0 ? 1 : 0));
        if (row.applyTime == 0)
            qCritical() << objectName() << "Verzija nije primijenjena " << row.version;
        emit dbVersionChanged(dbVersion());
    }
}

bool Updater::isApplied(QString version)
{
    if (m_migrations.isEmpty())
        loadMigrations();
    return m_migrations.contains(version);
}

bool Updater::patchDatabase(QString v, QString sql, QString delimiter)
{
    m_lastPatch = SqlScriptRun();
    if (m_migrations.contains(v)) {
        qWarning() << objectName() << "Verzina je vec primijenjena" << v;
        m_lastPatch.outcome = SqlScriptRun::WentThrough;
        return true;
    }
    if (sql.isEmpty()) {
        const QString path = MigrationTable::patchPath(v);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            sql = QString::fromUtf8(file.readAll());
        else
            qCritical() << objectName() << "Nije pronadjen update fajl " << path;
    }
    m_lastPatch = runPatch(sql, delimiter);
    if (!m_lastPatch.wentThrough()) {
        // Not recorded: the next start runs it again from its start.
        setLastError(QStringLiteral("Zakrpa baze %1 nije primijenjena: %2").arg(v, m_lastPatch.reason));
        return false;
    }
    // A patch that went through counts as applied, failed statements and
    // all: its statements before and after a failure are done, and run
    // again they would add their rows a second time.
    if (m_lastPatch.failed > 0)
        setLastError(QStringLiteral("Zakrpa baze %1 primijenjena uz greske: %2").arg(v, m_lastPatch.summary()));
    return recordVersion(v);
}

SqlScriptRun Updater::runPatch(const QString &sql, const QString &delimiter)
{
    // SQLite changes its tables inside a transaction, so a patch that fails
    // half way (say, between copying a rebuilt table and dropping the old
    // one) stops there and is taken back whole, losing no rows. MariaDB
    // commits every table change at once: its patches go on past a failed
    // statement, and are written so that one cut off with its session runs
    // again from its start. So does one whose statement gave up on a table
    // that another session held: recorded, it would never run again.
    QSqlDatabase db = Baza::instance()->database();
    if (db.driverName() != QLatin1String("QSQLITE"))
        return Baza::instance()->runScript(sql, delimiter, SqlScriptRun::GoOnUnlessLocked);
    SqlTransaction transaction(db);
    if (!transaction.isActive()) {
        SqlScriptRun notRun;
        notRun.reason = QStringLiteral("transakcija nije zapoceta: ") + transaction.error();
        return notRun;
    }
    // Stops at its first failure: a step that went through has none.
    SqlScriptRun run = Baza::instance()->runScript(sql, delimiter, SqlScriptRun::Stop);
    if (!run.wentThrough())
        return run; // the transaction takes it all back
    if (!transaction.commit()) {
        run.outcome = SqlScriptRun::Stopped;
        run.reason = QStringLiteral("zakrpa nije potvrdjena: ") + transaction.error();
    }
    return run;
}

void Updater::setDbVersion(QString v)
{
    recordVersion(v);
}

bool Updater::recordVersion(const QString &v)
{
    qInfo() << objectName() << "Postavljanje db verzije " << v;
    QString error;
    if (!MigrationTable::record(v, &error)) {
        qCritical() << objectName() << "Verzija nije upisana u tabelu migration" << v << error;
        return false;
    }
    m_migrations.insert(v, 1);
    emit dbVersionChanged(v);
    return true;
}

void Updater::resetDbVersion()
{
    m_migrations.clear();
    emit dbVersionChanged(dbVersion());
}

void Updater::migrateStore(int oldId, int newId)
{
    // Called from the synchronisation job on a pool thread: the map and the
    // signals belong to the updater's thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, "migrateStore", Qt::QueuedConnection, Q_ARG(int, oldId), Q_ARG(int, newId));
        return;
    }
    const bool ok = moveStore(oldId, newId);
    qDebug() << "MigrateStore success " << ok;
}

bool Updater::moveStore(int oldId, int newId)
{
    const QString version = QString::fromLatin1(storeMoveVersion);
    if (m_migrations.contains(version)) {
        qWarning() << objectName() << "Verzina je vec primijenjena" << version;
        return true;
    }
    QSqlDatabase db = Baza::instance()->database();
    SqlTransaction transaction(db);
    const bool inTransaction = transaction.isActive();
    auto exec = [&db](const QString &text, const QVariantList &values) {
        QSqlQuery query = sqlQuery(db);
        query.prepare(text);
        for (const QVariant &v : values)
            query.addBindValue(v);
        if (execQuery(query))
            return true;
        qCritical() << "MigrateStore" << text << query.lastError().text();
        return false;
    };
    // The stock comes again with the next synchronisation; the store setting
    // takes effect at the next start.
    const bool ok = exec(QStringLiteral("DELETE FROM item_stock WHERE id > 0"), {})
        && exec(QStringLiteral("UPDATE object_property SET value = ? WHERE value = ? AND name = 'storeId'"),
                {QString::number(newId), QString::number(oldId)})
        && exec(QStringLiteral("UPDATE subject SET id = ? WHERE id = ?"), {newId, oldId});
    if (!ok)
        return false; // the transaction takes it all back
    if (inTransaction && !transaction.commit()) {
        qCritical() << objectName() << "MigrateStore" << transaction.error();
        return false;
    }
    return recordVersion(version);
}
