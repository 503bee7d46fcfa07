#include "SchemaUpgrade.h"

#include "Baza.h"
#include "LegacyConfigMove.h"
#include "Record.h"
#include "ScreenNotices.h"
#include "StoredTimeUpgrade.h"
#include "Updater.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace {
const QString noticeSource = QStringLiteral("Ažuriranje baze");
} // namespace

SchemaUpgrade::SchemaUpgrade(Updater *updater, const QList<SchemaStep> &steps)
    : m_updater(updater)
    , m_steps(steps)
{
}

bool SchemaUpgrade::run()
{
    const QString name = m_updater->objectName();
    if (m_updater->dbVersion() == QLatin1String(Updater::latestDbVersion)) {
        qDebug() << name << "Verzija baze azurna" << m_updater->dbVersion();
        return true;
    }
    const bool sqlite = Baza::dbType == QLatin1String("QSQLITE");
    bool ok = true;
    QStringList notices;
    for (const SchemaStep &step : qAsConst(m_steps)) {
        if (!m_updater->canApply(step.version))
            continue;
        const QString &text = sqlite && !step.sqlite.isEmpty() ? step.sqlite : step.sql;
        // The local action logs its own failure.
        QString reason = QStringLiteral("priprema koraka nije uspjela");
        ok = runLocal(step);
        if (ok) {
            ok = m_updater->patchDatabase(step.version, text, QStringLiteral(";"));
            reason = m_updater->lastPatch().reason;
            if (ok && m_updater->lastPatch().failed > 0)
                notices << QStringLiteral("korak %1 primijenjen uz greške (%2)")
                               .arg(step.version, m_updater->lastPatch().summary());
        }
        if (!ok) {
            // A later step recorded now would leave this one behind the
            // newest version for good.
            qCritical().noquote() << name << "Korak azuriranja baze nije uspio, ponovice se pri sledecem pokretanju"
                                  << step.version << reason;
            notices << QStringLiteral("korak %1 nije primijenjen, ponoviće se pri sledećem pokretanju: %2")
                           .arg(step.version, reason);
            break;
        }
    }
    // The log alone would leave a till on a half-upgraded database without
    // anyone knowing: the start says it on the screen too.
    ScreenNotices::post(noticeSource, notices.join(QStringLiteral("; ")));
    // A server gone under a step leaves nothing to read the tables from:
    // the driver is not asked on a closed connection, the versions read
    // last stay, and the start-up finds the connection closed.
    if (!Baza::instance()->database().isOpen()) {
        qCritical().noquote() << name << "Greska azuriranja baze, veza sa bazom je prekinuta:" << Baza::instance()->lastError();
        return false;
    }
    // Steps may have changed tables under the record layer's feet.
    Record::clearColumnCache();
    Record::loadSchema();
    if (ok)
        qInfo() << name << "Baza ažurirana na verziju " << m_updater->dbVersion();
    else
        qCritical() << name << "Greska zuriranja baze";
    m_updater->loadMigrations();
    return ok;
}

bool SchemaUpgrade::runLocal(const SchemaStep &step)
{
    switch (step.local) {
    case SchemaStep::None:
        return true;
    case SchemaStep::DeleteReports:
        deleteReports({QStringLiteral("invoice.lrxml"), QStringLiteral("return.lrxml"), QStringLiteral("invoice-tax-free.lrxml")}, false);
        return true;
    case SchemaStep::DeleteReportsNewer:
        deleteReports({QStringLiteral("invoice.lrxml"), QStringLiteral("trial.lrxml"), QStringLiteral("return.lrxml"),
                       QStringLiteral("warranty.lrxml"), QStringLiteral("invoice-tax-free.lrxml")},
                      true);
        return true;
    case SchemaStep::MoveLegacyConfig:
        return LegacyConfigMove(m_updater->objectName()).run();
    case SchemaStep::StoredTimeForm:
        return StoredTimeUpgrade(step.version, m_updater->objectName()).run();
    }
    return true;
}

void SchemaUpgrade::deleteReports(const QStringList &names, bool reportResults)
{
    qDebug() << m_updater->objectName() << "Brisanje izvjestaja, nove verzije ce se generisati po potrebi...";
    const QString folder = QDir::currentPath() + QStringLiteral("/data/report/");
    QList<bool> removed;
    for (const QString &report : names)
        removed.append(QFile::remove(folder + report));
    if (reportResults) {
        QDebug line = qWarning();
        line << "Brisanje izvještaja ";
        for (bool r : qAsConst(removed))
            line << r;
    }
}
