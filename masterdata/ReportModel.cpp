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
    loadRows(QStringLiteral("SELECT * FROM report order by id ASC"), "Učitavanje izvjestaja...",
             "Greska ucitavanja izvjestaja iz baze");
}

int ReportModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant ReportModel::data(const QModelIndex &, int) const
{
    return QVariant();
}
