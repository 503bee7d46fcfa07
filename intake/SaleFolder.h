#pragma once

#include <QFileInfoList>
#include <QString>
#include <QStringList>

// The two folders of the sale-file intake and the marks that say what
// became of a file, each a rename made durable before the next step: a
// file handed to the printer is renamed "<name>.u_toku" in the source
// folder (no longer a candidate), then moved to the destination folder as
// "<name>" once printed or "<name>.greska" once refused. A mark left over
// from a stop in between is moved there as "<name>.neizvjesno": nobody
// knows whether it printed, so it is neither printed again nor dropped.
// A name already taken in the destination gets a number added.
class SaleFolder
{
public:
    SaleFolder(const QString &source, const QString &destination);

    QString source() const { return m_source; }
    QString destination() const { return m_destination; }

    // Sale files waiting: "*.csv", "*.xml", "*.txt", files only (no links,
    // no hidden ones), the one modified last first, equal times by name.
    QFileInfoList candidates() const;
    // Files marked under way by an earlier run.
    QStringList leftovers() const;

    // Each returns the file's new path; empty (with the reason in *error)
    // when the rename failed and the file is where it was.
    QString markUnderWay(const QString &path, QString *error) const;
    QString markPrinted(const QString &underWay, QString *error) const;
    QString markFailed(const QString &path, QString *error) const;
    QString markUncertain(const QString &underWay, QString *error) const;

    static const QString underWaySuffix;
    static const QString failedSuffix;
    static const QString uncertainSuffix;

private:
    QString moveToDestination(const QString &path, QString name, QString *error) const;
    // The rename reaches the disk before anything that relies on it.
    static void syncFolder(const QString &folder);

    QString m_source;
    QString m_destination;
};
