/*
 * Reads the report table in id order into the rows of a CachedModel and offers them through a
 * shared instance; views get no data from it.
 */
#include "ReportModel.h"

ReportModel::ReportModel(QObject *parent)
    : CachedModel<Report>(parent)
{
    setObjectName(QStringLiteral("ReportModel"));
}

ReportModel::~ReportModel() = default;

ReportModel *ReportModel::instance()
{
    return shared<ReportModel>();
}

void ReportModel::load()
{
    if (!loadRows(QStringLiteral("SELECT * FROM report order by id ASC"), "Učitavanje izvjestaja...",
                  "Greska ucitavanja izvjestaja iz baze"))
        return;
    // Rows are objects too: they preview in the GUI, whichever thread read
    // them.
    for (Record *row : qAsConst(rows)) {
        auto *report = static_cast<Report *>(row);
        // A QObject can be moved away only from the thread it lives in, so the thread that read
        // the rows has to do this itself.
        if (report->thread() != thread())
            report->moveToThread(thread());
    }
}

int ReportModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant ReportModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
