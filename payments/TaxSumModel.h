#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlQueryModel>

// Sales of a period and a store per tax rate and tax exemption: the base
// and the tax carried, over the lines of completed sale documents. Exempt
// lines fall under rate 0 with their exemption code.
class TaxSumModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit TaxSumModel(QObject *parent = nullptr);

public slots:
    // start is inclusive, stop exclusive; a null date-time drops that bound.
    // homeId 0 counts every store.
    void load(const QDateTime &start, const QDateTime &stop, int homeId);

private:
    QSqlQuery m_query;
};
