#pragma once

#include "Interfaces.h"
#include "Object.h"
#include "SqlScriptRun.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

class ActiveIcon;

// What the installation is and how it stays current: the program's and the
// database's versions, the device description that travels with every
// request to the central server, the applied migrations with the schema
// upgrade that runs when the updater is constructed, and the update check.
// One process-wide instance; the component row "/updater" normally makes it.
class Updater : public Object, public ToolBarInterface
{
    Q_OBJECT
    Q_INTERFACES(ToolBarInterface)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(QString dbVersion READ dbVersion WRITE setDbVersion NOTIFY dbVersionChanged)
    Q_PROPERTY(QString appVersion READ appVersion WRITE setAppVersion NOTIFY appVersionChanged)
    Q_PROPERTY(QString scenario READ scenario WRITE setScenario NOTIFY scenarioChanged)
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY uuidChanged)

public:
    Q_INVOKABLE explicit Updater(QObject *parent = nullptr);
    ~Updater() override;

    // The process-wide updater, constructed (with the schema upgrade) on first use.
    static Updater *instance();
    // Never creates one: callers on pool threads ask this first.
    static bool hasInstance();

    // The build's version and the version of the last built-in upgrade step.
    static constexpr const char *buildVersion = "20220330203500";
    static constexpr const char *latestDbVersion = "20230210090000";
    // Reserved for the one-time store move; sorts before every real version.
    static constexpr const char *storeMoveVersion = "20000000000000";
    static constexpr const char *defaultUrl = "https://pelkari.me/update.php";

    QString url() const { return m_url; }
    QString version() const;
    QString dbVersion() const;
    QString appVersion() const { return m_appVersion; }
    QString scenario() const { return m_scenario; }
    QString uuid() const { return m_uuid; }

    // The applied migrations by version; the value only tells a version read
    // without an apply time (0) from one recorded since.
    QMap<QString, int> migrations() const { return m_migrations; }
    ActiveIcon *statusIcon() const { return m_icon; }
    bool isUpdating() const { return m_updating; }
    // How the last patch that ran went: its failed statements, or why it
    // stopped and was not recorded.
    SqlScriptRun lastPatch() const { return m_lastPatch; }

    QToolBar *createToolBar() override;

signals:
    void urlChanged(QString url);
    void versionChanged(QString version);
    void scenarioChanged(QString scenario);
    void uuidChanged(QString uuid);
    void dbVersionChanged(QString dbVersion);
    void appVersionChanged(QString appVersion);
    void countryChanged();

public slots:
    void update();
    void setUrl(QString url);
    void setScenario(QString scenario);
    QJsonObject jsonObjectInit();
    void setUuid(QString uuid);
    void updateDbVersion();
    bool isApplied(QString version);
    void loadMigrations();
    void setAppVersion(QString appVersion);
    bool patchDatabase(QString v, QString sql = QString(), QString delimiter = QStringLiteral(";"));
    void setDbVersion(QString v);
    void resetDbVersion();
    void migrateStore(int oldId, int newId);
    bool canApply(QString v);
    QString appVersionString();
    void about();
    void settings();

private:
    // Writes the version's row; true when the row is there afterwards.
    bool recordVersion(const QString &v);
    // Runs a patch's statements; on SQLite as one transaction.
    SqlScriptRun runPatch(const QString &sql, const QString &delimiter);
    bool moveStore(int oldId, int newId);

    QMap<QString, int> m_migrations;
    QString m_url;
    ActiveIcon *m_icon = nullptr;
    QString m_scenario;
    QString m_uuid;
    QString m_appVersion;
    bool m_updating = false;
    SqlScriptRun m_lastPatch;
};
