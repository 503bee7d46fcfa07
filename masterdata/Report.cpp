/*
 * Keeps one row of the report table, whose path is cut into folder and file name for
 * ResourceBrowser. A preview puts the template on disk, loads that disk copy into a local
 * ReportEngine, sets the variable id and then opens the window.
 */
#include "Report.h"

#include "MasterDataResources.h"

#include "ReportEngine.h"
#include "ResourceBrowser.h"

#include <QDir>

Report::Report(QObject *parent)
    : QObject(parent)
{
    MasterDataResources::ensure();
    m_tableName = QStringLiteral("report");
}

Report::~Report() = default;

QString Report::path() const
{
    return value(QStringLiteral("path")).toString();
}

void Report::setPath(const QString &path)
{
    setValue(QStringLiteral("path"), path);
}

// "/a/b.lrxml" gives "/a/" and "b.lrxml". Without a slash lastIndexOf answers -1, so the folder is
// empty and the whole path is the file name.
void Report::splitPath(const QString &path, QString *folder, QString *fileName)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    *folder = path.left(slash + 1);
    *fileName = path.mid(slash + 1);
}

void Report::deploy()
{
    QString folder, fileName;
    splitPath(path(), &folder, &fileName);
    // The disk copy goes first, because deployFile leaves an existing one in place.
    if (ResourceBrowser::isDeployed(folder, fileName))
        ResourceBrowser::removeDeployed(folder, fileName);
    ResourceBrowser::deployFile(folder, fileName);
}

bool Report::preview(int documentId)
{
    QString folder, fileName;
    splitPath(path(), &folder, &fileName);
    // An existing disk copy (perhaps changed for this installation) stays.
    ResourceBrowser::deployFile(folder, fileName);
    // The resource browser refuses a path that leaves the working folder;
    // such a row then has no file here either.
    ReportEngine engine(this);
    // currentPath() normally ends without a slash, so the folder has to begin with one.
    if (!ResourceBrowser::isDeployed(folder, fileName)
        || !engine.loadFromFile(QDir::currentPath() + folder + fileName, false)) {
        setLastError(engine.lastError());
        qCritical() << "greska ucitavanja definicije izvjestaja" << fileName;
        return false;
    }
    engine.setReportVariable(QStringLiteral("id"), documentId);
    if (!engine.previewReport(8)) {
        setLastError(engine.lastError());
        return false;
    }
    return true;
}
